/*
 * Copies a parameter form into a graph's record and back. Capture reads the unit fields through
 * fieldNumber in the record's units. The first capture, with rec.captured false, takes the form's
 * units and then fixes them, the caption and the flag, so later captures convert into those.
 * Restore writes each unit field through writeField from the record's units, and both directions
 * hand the extended model to their own helper.
 */
#include "ParameterTransfer.h"

#include "FieldNumbers.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <cmath>
#include <limits>

namespace aberly {

// NaN gives 0; otherwise the value is rounded to nearest and clamped, so 3e10 gives 2147483647 and
// negative infinity gives the int32 minimum.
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

void captureForm(ParameterForm& form, OpticsModel& rec) {
    // The first capture takes the window's units; later ones convert into the plot's.
    const UnitSetting units = rec.captured ? rec.units : form.units();
    // Runs first and derives its units from rec.captured, which is still unchanged here, so both
    // halves use the same setting.
    captureExtendedModel(form, rec);
    rec.title = form.txtTitle;
    rec.c3Mm = form.txtSph.value();
    rec.c5Mm = form.txtFifthSphAbe.value();
    rec.defocus = fieldNumber(form, UnitField::Defocus, units);
    rec.defocusSpread = fieldNumber(form, UnitField::DefocusSpread, units);
    rec.beamConvergence = fieldNumber(form, UnitField::Beam, units);
    rec.frequencyRange = fieldNumber(form, UnitField::Range, units);
    rec.voltageKv = form.txtAcc.value();
    rec.voltageText = form.txtAcc.text();
    // The wavelength of the voltage at full precision; the label shows it rounded.
    rec.wavelength = wavelengthForVoltage(rec.voltageKv, units.angstrom);
    rec.plotHeight = toInt32(form.txtHeight.value());
    rec.plotWidth = toInt32(form.txtWidth.value());
    rec.showSin = form.chkSin;
    rec.showCos = form.chkCos;
    rec.showEnvelopes = form.chkEnv;
    rec.withEf = form.chkEf;
    rec.withEs = form.chkEs;
    // Later captures stop here, leaving the caption, the units and the form's envelope box as they
    // are; a disabled box is cleared in the form as well as in the record.
    if (rec.captured)
        return;
    if (!form.chkEnvEnabled) {
        form.chkEnv = false;
        rec.showEnvelopes = false;
    }
    rec.fileName = cutCTF(form.windowTitle);
    rec.units = units;
    // Setting this flag is what makes every later capture convert into rec.units.
    rec.captured = true;
}

void restoreForm(const OpticsModel& rec, ParameterForm& form) {
    form.txtTitle = rec.title;
    form.txtSph = FormValue::number(rec.c3Mm);
    form.txtFifthSphAbe = FormValue::number(rec.c5Mm);
    form.txtAcc = FormValue::number(rec.voltageKv);
    form.txtHeight = FormValue::number(double(rec.plotHeight));
    form.txtWidth = FormValue::number(double(rec.plotWidth));
    form.chkSin = rec.showSin;
    form.chkCos = rec.showCos;
    form.chkEf = rec.withEf;
    form.chkEs = rec.withEs;
    form.chkEnv = rec.showEnvelopes;

    // Written in the window's units with the plot's numbers kept behind the texts, so that a
    // Redraw captures exactly what the plot holds.
    const double wavelength = wavelengthForVoltage(rec.voltageKv, true);
    // The wavelength given to writeField is in Angstrom whatever rec.units is.
    writeField(form, UnitField::Defocus, rec.defocus, rec.units, wavelength);
    // A spread computed from Cc shows as the number in use, to its meaningful figures.
    const double spread = defocusSpreadInUse(rec);
    // A non-finite spread, from Cc or otherwise, is never written: the field then gets the
    // record's stored defocusSpread.
    if (rec.focusSpread.fromCc && std::isfinite(spread))
        writeComputedField(form, UnitField::DefocusSpread, spread, rec.units, wavelength);
    else
        writeField(form, UnitField::DefocusSpread,
                   std::isfinite(spread) ? spread : rec.defocusSpread, rec.units, wavelength);
    writeField(form, UnitField::Range, rec.frequencyRange, rec.units, wavelength);
    writeField(form, UnitField::Beam, rec.beamConvergence, rec.units, wavelength);
    form.lblWaveLength = WaveLength(rec.voltageKv, form.units().angstrom);
    // The window title is left alone: it names the file that Save writes, which may have
    // changed since this graph was drawn.
    restoreExtendedModel(rec, form);
}

// Equal units return v unchanged; otherwise Angstrom to nm divides and nm to Angstrom multiplies,
// by 100 for power 2 and by 10 for any other power: 250 Angstrom^2 is 2.5 nm^2.
double convertLengthPower(double v, bool fromAngstrom, bool toAngstrom, int power) {
    if (fromAngstrom == toAngstrom)
        return v;
    const double factor = power == 2 ? 100.0 : 10.0;
    return fromAngstrom ? v / factor : v * factor;
}

void captureExtendedModel(const ParameterForm& form, OpticsModel& rec) {
    const UnitSetting units = rec.captured ? rec.units : form.units();
    rec.amplitudeContrast = form.txtAmpContrast.value();
    rec.phaseShiftDeg = form.txtPhaseShift.value();
    rec.bFactor = fieldNumber(form, UnitField::BFactor, units);
    rec.astigmatism = fieldNumber(form, UnitField::Astigmatism, units);
    rec.astigmatismAzimuthDeg = form.txtAstigAngle.value();
    rec.withEB = form.chkEB;
    // The corrector rows and the focus-spread setting are copied without unit conversion.
    rec.corrector = form.corrector;
    rec.focusSpread = form.focusSpread;
    rec.haiderNotation = form.haiderNotation;
}

void restoreExtendedModel(const OpticsModel& rec, ParameterForm& form) {
    form.txtAmpContrast = FormValue::number(rec.amplitudeContrast);
    form.txtPhaseShift = FormValue::number(rec.phaseShiftDeg);
    const double wavelength = wavelengthForVoltage(rec.voltageKv, true);
    writeField(form, UnitField::BFactor, rec.bFactor, rec.units, wavelength);
    writeField(form, UnitField::Astigmatism, rec.astigmatism, rec.units, wavelength);
    form.txtAstigAngle = FormValue::number(rec.astigmatismAzimuthDeg);
    form.chkEB = rec.withEB;
    form.corrector = rec.corrector;
    form.focusSpread = rec.focusSpread;
}

} // namespace aberly
