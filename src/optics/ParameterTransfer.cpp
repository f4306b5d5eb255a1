#include "ParameterTransfer.h"

#include "FieldNumbers.h"
#include "TextFormat.h"
#include "Wavelength.h"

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

void captureForm(ParameterForm& form, PlotParameters& rec) {
    // The first capture takes the window's units; later ones convert into the plot's.
    const UnitSetting units = rec.isReDraw ? rec.units : form.units();
    captureExtendedModel(form, rec);
    rec.graphTitle = form.txtTitle;
    rec.Sph_aber_coeff = form.txtSph.value();
    rec.Sph_aber_coeff5 = form.txtFifthSphAbe.value();
    rec.Def_value = fieldNumber(form, UnitField::Defocus, units);
    rec.Def_spread = fieldNumber(form, UnitField::DefocusSpread, units);
    rec.Beam_conv = fieldNumber(form, UnitField::Beam, units);
    rec.Cal_range = fieldNumber(form, UnitField::Range, units);
    rec.Acc_volt = form.txtAcc.value();
    // The wavelength of the voltage at full precision; the label shows it rounded.
    rec.WaveLength = wavelengthForVoltage(rec.Acc_volt, units.angstrom);
    rec.WHeight = toInt32(form.txtHeight.value());
    rec.WWidth = toInt32(form.txtWidth.value());
    rec.chkSin = form.chkSin;
    rec.chkCos = form.chkCos;
    rec.chkEnv = form.chkEnv;
    rec.chkEf = form.chkEf;
    rec.chkEs = form.chkEs;
    if (rec.isReDraw)
        return;
    if (!form.chkEnvEnabled) {
        form.chkEnv = false;
        rec.chkEnv = false;
    }
    rec.frmCaption = cutCTF(form.windowTitle);
    rec.units = units;
    rec.isReDraw = true;
}

void restoreForm(const PlotParameters& rec, ParameterForm& form) {
    form.txtTitle = rec.graphTitle;
    form.txtSph = FormValue::number(rec.Sph_aber_coeff);
    form.txtFifthSphAbe = FormValue::number(rec.Sph_aber_coeff5);
    form.txtAcc = FormValue::number(rec.Acc_volt);
    form.txtHeight = FormValue::number(double(rec.WHeight));
    form.txtWidth = FormValue::number(double(rec.WWidth));
    form.chkSin = rec.chkSin;
    form.chkCos = rec.chkCos;
    form.chkEf = rec.chkEf;
    form.chkEs = rec.chkEs;
    form.chkEnv = rec.chkEnv;

    // Written in the window's units with the plot's numbers kept behind the texts, so that a
    // Redraw captures exactly what the plot holds.
    const double wavelength = wavelengthForVoltage(rec.Acc_volt, true);
    writeField(form, UnitField::Defocus, rec.Def_value, rec.units, wavelength);
    // A spread computed from Cc shows as the number in use.
    const double spread = defocusSpreadInUse(rec);
    writeField(form, UnitField::DefocusSpread, std::isfinite(spread) ? spread : rec.Def_spread,
               rec.units, wavelength);
    writeField(form, UnitField::Range, rec.Cal_range, rec.units, wavelength);
    writeField(form, UnitField::Beam, rec.Beam_conv, rec.units, wavelength);
    form.lblWaveLength = WaveLength(rec.Acc_volt, form.units().angstrom);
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
    const UnitSetting units = rec.isReDraw ? rec.units : form.units();
    rec.Amp_contrast = form.txtAmpContrast.value();
    rec.Phase_shift = form.txtPhaseShift.value();
    rec.B_factor = fieldNumber(form, UnitField::BFactor, units);
    rec.Astig_amp = fieldNumber(form, UnitField::Astigmatism, units);
    rec.Astig_angle = form.txtAstigAngle.value();
    rec.chkEB = form.chkEB;
    rec.corrector = form.corrector;
    rec.focusSpread = form.focusSpread;
}

void restoreExtendedModel(const PlotParameters& rec, ParameterForm& form) {
    form.txtAmpContrast = FormValue::number(rec.Amp_contrast);
    form.txtPhaseShift = FormValue::number(rec.Phase_shift);
    const double wavelength = wavelengthForVoltage(rec.Acc_volt, true);
    writeField(form, UnitField::BFactor, rec.B_factor, rec.units, wavelength);
    writeField(form, UnitField::Astigmatism, rec.Astig_amp, rec.units, wavelength);
    form.txtAstigAngle = FormValue::number(rec.Astig_angle);
    form.chkEB = rec.chkEB;
    form.corrector = rec.corrector;
    form.focusSpread = rec.focusSpread;
}

} // namespace aberly
