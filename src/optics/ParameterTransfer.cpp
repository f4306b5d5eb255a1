#include "ParameterTransfer.h"

#include "CTFPreferences.h"
#include "TextFormat.h"

#include <cmath>
#include <limits>

namespace aberly {

int32_t toInt32(double v) {
    if (std::isnan(v))
        return 0;
    const double r = std::round(v);
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

namespace {

// The five values that depend on the unit setting.
struct UnitValues {
    double defocus, spread, aperture, wavelength, beam;
};

// Converts between two unit settings through CTFPreferences, in its calling order: the
// wavelength is stored before the beam convergence, which is converted through it when one of
// the settings gives it in mrad.
UnitValues convertUnits(const UnitValues& v, UnitSetting from, UnitSetting to) {
    if (from.angstrom == to.angstrom && from.mrad == to.mrad)
        return v; // nothing to convert, so nothing is rounded either
    CTFPreferences c;
    c.Unit = from.length();
    c.BeamConvergenceInMrad = from.mrad;
    c.setDefocus(v.defocus);
    c.setDefocusSpread(v.spread);
    c.setAperture(v.aperture);
    c.setWavelength(v.wavelength);
    c.setBeamConvergence(v.beam);
    c.Unit = to.length();
    c.BeamConvergenceInMrad = to.mrad;
    return UnitValues{c.Defocus(), c.DefocusSpread(), c.Aperture(), c.Wavelength(),
                      c.BeamConvergence()};
}

UnitSetting unitsOf(const PlotParameters& rec) {
    return rec.units;
}

UnitValues valuesOf(const PlotParameters& rec) {
    return UnitValues{rec.Def_value, rec.Def_spread, rec.Cal_range, rec.WaveLength, rec.Beam_conv};
}

} // namespace

void tmpSave(ParameterForm& form, PlotParameters& rec) {
    captureExtendedModel(form, rec);
    const UnitSetting units = form.units();
    rec.graphTitle = form.txtTitle;
    rec.Sph_aber_coeff = Val(form.txtSph);
    rec.Sph_aber_coeff5 = Val(form.txtFifthSphAbe);
    rec.Def_value = Val(form.txtDefocV);
    rec.Def_spread = Val(form.txtDefocS);
    rec.Beam_conv = Val(form.txtBeam);
    rec.Cal_range = Val(form.txtAper);
    rec.Acc_volt = Val(form.txtAcc);
    rec.WaveLength = Val(form.lblWaveLength);
    rec.WHeight = toInt32(Val(form.txtHeight));
    rec.WWidth = toInt32(Val(form.txtWidth));
    rec.chkSin = form.chkSin;
    rec.chkCos = form.chkCos;
    rec.chkEnv = form.chkEnv;
    rec.chkEf = form.chkEf;
    rec.chkEs = form.chkEs;

    if (rec.isReDraw) {
        const UnitValues v = convertUnits(valuesOf(rec), units, unitsOf(rec));
        rec.Def_value = v.defocus;
        rec.Def_spread = v.spread;
        rec.Cal_range = v.aperture;
        rec.WaveLength = v.wavelength;
        rec.Beam_conv = v.beam;
        return;
    }
    if (!form.chkEnvEnabled) {
        form.chkEnv = false;
        rec.chkEnv = false;
    }
    rec.frmCaption = cutCTF(form.windowTitle);
    rec.units = units;
    rec.isReDraw = true;
}

void tmpLoad(const PlotParameters& rec, ParameterForm& form) {
    const UnitSetting units = form.units();
    form.txtTitle = rec.graphTitle;
    form.txtSph = NumberText(rec.Sph_aber_coeff);
    form.txtFifthSphAbe = NumberText(rec.Sph_aber_coeff5);
    form.txtAcc = NumberText(rec.Acc_volt);
    form.txtHeight = NumberText(double(rec.WHeight));
    form.txtWidth = NumberText(double(rec.WWidth));
    form.chkSin = rec.chkSin;
    form.chkCos = rec.chkCos;
    form.chkEf = rec.chkEf;
    form.chkEs = rec.chkEs;
    form.chkEnv = rec.chkEnv;

    const UnitValues v = convertUnits(valuesOf(rec), unitsOf(rec), units);
    form.txtDefocV = NumberText(v.defocus);
    form.txtDefocS = NumberText(v.spread);
    form.txtAper = NumberText(v.aperture);
    form.lblWaveLength = NumberText(v.wavelength);
    form.txtBeam = NumberText(v.beam);
    // The window title is left alone: it names the file that Save writes, which may have
    // changed since this graph was drawn.
    restoreExtendedModel(rec, form);
}

double convertLengthPower(double v, bool fromAngstrom, bool toAngstrom, int power) {
    if (fromAngstrom == toAngstrom)
        return v;
    const double factor = power == 2 ? 100.0 : 10.0;
    return fromAngstrom ? v / factor : v * factor;
}

void captureExtendedModel(const ParameterForm& form, PlotParameters& rec) {
    rec.Amp_contrast = Val(form.txtAmpContrast);
    rec.Phase_shift = Val(form.txtPhaseShift);
    rec.B_factor = Val(form.txtBfactor);
    rec.Astig_amp = Val(form.txtAstigAmp);
    rec.Astig_angle = Val(form.txtAstigAngle);
    rec.chkEB = form.chkEB;
    if (!rec.isReDraw)
        return; // the first capture takes the form's units
    const bool formAngstrom = form.units().angstrom;
    rec.B_factor = convertLengthPower(rec.B_factor, formAngstrom, rec.units.angstrom, 2);
    rec.Astig_amp = convertLengthPower(rec.Astig_amp, formAngstrom, rec.units.angstrom, 1);
}

void restoreExtendedModel(const PlotParameters& rec, ParameterForm& form) {
    const bool formAngstrom = form.units().angstrom;
    form.txtAmpContrast = NumberText(rec.Amp_contrast);
    form.txtPhaseShift = NumberText(rec.Phase_shift);
    form.txtBfactor =
        NumberText(convertLengthPower(rec.B_factor, rec.units.angstrom, formAngstrom, 2));
    form.txtAstigAmp =
        NumberText(convertLengthPower(rec.Astig_amp, rec.units.angstrom, formAngstrom, 1));
    form.txtAstigAngle = NumberText(rec.Astig_angle);
    form.chkEB = rec.chkEB;
}

} // namespace aberly
