#include "ParameterTransfer.h"

#include "CTFPreferences.h"
#include "TextFormat.h"

#include <cmath>
#include <limits>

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
// wavelength is stored before the beam convergence, which is converted through it.
UnitValues convertUnits(const UnitValues& v, UnitSetting from, UnitSetting to) {
    CTFPreferences c;
    c.Unit = from.angstrom ? 1 : 0;
    c.BeamConvergenceInMrad = from.mrad;
    c.setDefocus(v.defocus);
    c.setDefocusSpread(v.spread);
    c.setAperture(v.aperture);
    c.setWavelength(v.wavelength);
    c.setBeamConvergence(v.beam);
    c.Unit = to.angstrom ? 1 : 0;
    c.BeamConvergenceInMrad = to.mrad;
    return UnitValues{c.Defocus(), c.DefocusSpread(), c.Aperture(), c.Wavelength(),
                      c.BeamConvergence()};
}

UnitSetting unitsOf(const PlotParameters& rec) {
    return UnitSetting{rec.optAng, rec.chkmrad};
}

UnitValues valuesOf(const PlotParameters& rec) {
    return UnitValues{rec.Def_value, rec.Def_spread, rec.Cal_range, rec.WaveLength, rec.Beam_conv};
}

} // namespace

void tmpSave(ParameterForm& form, PlotParameters& rec) {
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
    rec.optAng = units.angstrom;
    rec.optNm = !units.angstrom;
    rec.chkmrad = units.mrad;
    rec.isReDraw = true;
}

void tmpLoad(const PlotParameters& rec, ParameterForm& form) {
    const UnitSetting units = form.units();
    form.txtTitle = rec.graphTitle;
    form.txtSph = Str(rec.Sph_aber_coeff);
    form.txtFifthSphAbe = Str(rec.Sph_aber_coeff5);
    form.txtAcc = Str(rec.Acc_volt);
    form.txtHeight = Str(double(rec.WHeight));
    form.txtWidth = Str(double(rec.WWidth));
    form.chkSin = rec.chkSin;
    form.chkCos = rec.chkCos;
    form.chkEf = rec.chkEf;
    form.chkEs = rec.chkEs;
    form.chkEnv = rec.chkEnv;

    const UnitValues v = convertUnits(valuesOf(rec), unitsOf(rec), units);
    form.txtDefocV = FormatSignificantFigures(v.defocus, 8);
    form.txtDefocS = Str(v.spread);
    form.txtAper = Str(v.aperture);
    form.lblWaveLength = Str(v.wavelength);
    form.txtBeam = Str(v.beam);
    // The window title is left alone: it names the file that Save writes, which may have
    // changed since this graph was drawn.
}
