#include "ParameterForm.h"

namespace aberly {

UnitSetting ParameterForm::units() const {
    UnitSetting u;
    u.angstrom = lblDefocVU == QLatin1String("Angstrom");
    u.mrad = lblBeamU == QLatin1String("mrad");
    return u;
}

void ParameterForm::setUnitLabels(UnitSetting u) {
    const QString length = u.angstrom ? QStringLiteral("Angstrom") : QStringLiteral("nm");
    const QString perLength = u.angstrom ? QStringLiteral("/Angstrom") : QStringLiteral("/nm");
    lblDefocVU = length;
    lblDefocSU = length;
    lblWaveLengthU = length;
    lblAperU = perLength;
    lblBeamU = u.mrad ? QStringLiteral("mrad") : perLength;
    lblAstigAmpU = length;
    lblBfactorU = length + QChar(0x00B2);
}

} // namespace aberly
