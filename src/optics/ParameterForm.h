#pragma once
// The parameter window's state as plain values: field texts as typed, check boxes, unit labels,
// window title and sign convention. The transfer, the file reader/writer and the unit switching
// work on this; the window copies it to and from its controls.

#include "UnitSetting.h"

#include <QString>

namespace aberly {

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

    QString lblDefocVU = QStringLiteral("Angstrom");
    QString lblDefocSU = QStringLiteral("Angstrom");
    QString lblBeamU = QStringLiteral("/Angstrom");
    QString lblAperU = QStringLiteral("/Angstrom");
    QString lblWaveLengthU = QStringLiteral("Angstrom");

    int defocusSign = 0;

    // The extended model: amplitude contrast W, phase shift (deg), B-factor (length^2),
    // astigmatism amplitude (length) and azimuth (deg), and the B-factor envelope box.
    QString txtAmpContrast = QStringLiteral("0");
    QString txtPhaseShift = QStringLiteral("0");
    QString txtBfactor = QStringLiteral("0");
    QString txtAstigAmp = QStringLiteral("0");
    QString txtAstigAngle = QStringLiteral("0");
    bool chkEB = false;
    QString lblBfactorU = QStringLiteral("Angstrom\u00B2");
    QString lblAstigAmpU = QStringLiteral("Angstrom");

    // The unit setting the labels name.
    UnitSetting units() const;
    // Rewrites the five unit labels for a unit setting.
    void setUnitLabels(UnitSetting u);
};

} // namespace aberly
