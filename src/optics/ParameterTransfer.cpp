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
        CTFPreferences c;
        c.Unit = units.angstrom ? 1 : 0;
        c.BeamConvergenceInMrad = units.mrad;
        c.setDefocus(rec.Def_value);
        c.setDefocusSpread(rec.Def_spread);
        c.setAperture(rec.Cal_range);
        c.setWavelength(rec.WaveLength);
        c.setBeamConvergence(rec.Beam_conv);
        c.Unit = rec.optAng ? 1 : 0;
        c.BeamConvergenceInMrad = rec.chkmrad;
        rec.Def_value = c.Defocus();
        rec.Def_spread = c.DefocusSpread();
        rec.Cal_range = c.Aperture();
        rec.WaveLength = c.Wavelength();
        rec.Beam_conv = c.BeamConvergence();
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

    CTFPreferences c;
    c.Unit = rec.optAng ? 1 : 0;
    c.BeamConvergenceInMrad = rec.chkmrad;
    c.setDefocus(rec.Def_value);
    c.setDefocusSpread(rec.Def_spread);
    c.setAperture(rec.Cal_range);
    c.setWavelength(rec.WaveLength);
    c.setBeamConvergence(rec.Beam_conv);
    c.Unit = units.angstrom ? 1 : 0;
    c.BeamConvergenceInMrad = units.mrad;

    form.txtDefocV = FormatSignificantFigures(c.Defocus(), 8);
    form.txtDefocS = Str(c.DefocusSpread());
    form.txtAper = Str(c.Aperture());
    form.lblWaveLength = Str(c.Wavelength());
    form.txtBeam = Str(c.BeamConvergence());
    form.windowTitle = rec.frmCaption + QStringLiteral("-CTF");
}
