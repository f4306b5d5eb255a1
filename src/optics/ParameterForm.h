#pragma once
// The parameter window's state as plain values: the fields' numbers (each with the spelling it
// was given in), check boxes, the unit setting, window title and sign convention. The transfer, the
// file reader/writer and the unit switching work on this; the window copies it to and from its
// controls.

#include "CorrectorAberrations.h"
#include "FormValue.h"
#include "UnitSetting.h"

#include <QString>

namespace aberly {

// The fields whose number depends on the unit setting: the lengths, the calculation range (a
// reciprocal length), the beam convergence (a reciprocal length or an angle) and the B-factor
// (an area).
enum class UnitField { Defocus, DefocusSpread, Range, Beam, Astigmatism, BFactor };
constexpr int kUnitFieldCount = 6;

struct ParameterForm {
    QString windowTitle = QStringLiteral("Untit");
    QString txtTitle;
    FormValue txtSph;
    FormValue txtFifthSphAbe = FormValue::spelled(0, QStringLiteral("0"));
    FormValue txtDefocV;
    FormValue txtDefocS;
    FormValue txtBeam;
    FormValue txtAcc;
    QString lblWaveLength;
    FormValue txtAper;
    FormValue txtHeight;
    FormValue txtWidth;
    bool chkSin = false;
    bool chkCos = false;
    bool chkEnv = false;
    bool chkEf = false;
    bool chkEs = false;
    bool chkEnvEnabled = false;

    // The units the fields are given in; the window's unit labels are written from it.
    UnitSetting unitSetting{true, false};

    int defocusSign = 0;

    // The extended model: amplitude contrast W, phase shift (deg), B-factor (length^2),
    // astigmatism amplitude (length) and azimuth (deg), and the B-factor envelope box.
    FormValue txtAmpContrast = FormValue::spelled(0, QStringLiteral("0"));
    FormValue txtPhaseShift = FormValue::spelled(0, QStringLiteral("0"));
    FormValue txtBfactor = FormValue::spelled(0, QStringLiteral("0"));
    FormValue txtAstigAmp = FormValue::spelled(0, QStringLiteral("0"));
    FormValue txtAstigAngle = FormValue::spelled(0, QStringLiteral("0"));
    bool chkEB = false;

    // The corrected-lens rows (Angstrom and degrees, whatever the unit setting) and whether the
    // defocus spread is computed from Cc: numbers, not texts.
    CorrectorAberrations corrector;
    FocusSpreadSetting focusSpread;
    // The notation the corrected lens's magnitude fields show (Haider's, else Krivanek's); a
    // graph drawn from the form writes its caption in it.
    bool haiderNotation = false;

    // The value of a unit field.
    FormValue& value(UnitField field);
    const FormValue& value(UnitField field) const;

    // The electron wavelength of the voltage at full precision, in Angstrom (or in the length
    // unit of the unit setting); 0 when the voltage gives none. The wavelength label only shows it.
    double wavelengthAngstrom() const;
    double wavelength() const;

    UnitSetting units() const { return unitSetting; }
    void setUnits(UnitSetting u) { unitSetting = u; }
};

} // namespace aberly
