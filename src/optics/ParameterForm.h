#pragma once
// The parameter window's state as plain values: field texts as typed, check boxes, the unit
// setting, window title and sign convention. The transfer, the file reader/writer and the unit
// switching work on this; the window copies it to and from its controls.

#include "CorrectorAberrations.h"
#include "UnitSetting.h"

#include <QString>

#include <array>

namespace aberly {

// The fields whose number depends on the unit setting: the lengths, the calculation range (a
// reciprocal length), the beam convergence (a reciprocal length or an angle) and the B-factor
// (an area).
enum class UnitField { Defocus, DefocusSpread, Range, Beam, Astigmatism, BFactor };
constexpr int kUnitFieldCount = 6;

// The exact number behind a field that Aberly wrote (a unit change, a graph's values written
// back): its twelve columns may hold the number only rounded, so the number is kept beside the
// text, in the units it was given in. It stands for the field while the field shows that text.
struct KeptNumber {
    QString text;          // what was written; any other text is the user's own number
    double value = 0;      // the number, in `units`
    UnitSetting units;     // the setting `value` is given in
    double wavelength = 0; // Angstrom; what an angle in mrad was converted with
};

struct ParameterForm {
    QString windowTitle = QStringLiteral("Untit");
    QString txtTitle;
    QString txtSph;
    QString txtFifthSphAbe = QStringLiteral("0");
    QString txtDefocV;
    QString txtDefocS;
    QString txtBeam;
    QString txtAcc;
    QString lblWaveLength;
    QString txtAper;
    QString txtHeight;
    QString txtWidth;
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
    QString txtAmpContrast = QStringLiteral("0");
    QString txtPhaseShift = QStringLiteral("0");
    QString txtBfactor = QStringLiteral("0");
    QString txtAstigAmp = QStringLiteral("0");
    QString txtAstigAngle = QStringLiteral("0");
    bool chkEB = false;

    // The corrected-lens rows (Angstrom and degrees, whatever the unit setting) and whether the
    // defocus spread is computed from Cc: numbers, not texts.
    CorrectorAberrations corrector;
    FocusSpreadSetting focusSpread;

    // The exact numbers behind the unit fields (see KeptNumber), by UnitField.
    std::array<KeptNumber, kUnitFieldCount> kept;

    // The text of a unit field.
    QString& text(UnitField field);
    const QString& text(UnitField field) const;

    // The electron wavelength of the voltage at full precision, in Angstrom (or in the length
    // unit of the unit setting); 0 when the voltage gives none. The wavelength label only shows it.
    double wavelengthAngstrom() const;
    double wavelength() const;

    UnitSetting units() const { return unitSetting; }
    void setUnits(UnitSetting u) { unitSetting = u; }
};

} // namespace aberly
