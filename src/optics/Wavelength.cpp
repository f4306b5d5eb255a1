/*
 * Computes the relativistic electron wavelength for a voltage in kV, tells whether that voltage
 * gives one, and writes it as label text. The text is formatted to six decimals first, and the
 * decimals are then chosen from its leading digits.
 */
#include "Wavelength.h"

#include "PhysicalConstants.h"
#include "TextFormat.h"

#include <QCoreApplication>

#include <cmath>

namespace aberly {

double electronWavelength(double kilovolts, bool angstrom) {
    // lambda = h / sqrt(2 m0 e U (1 + e U / (2 m0 c^2))), in m, then in Angstrom.
    const double h = kPlanckJs, m0 = kElectronMassKg, e = kElementaryChargeC, c = kLightSpeedMs;
    const double u = kilovolts * 1e3; // V
    // At 0 kV the root is 0 and h / 0 is infinite; a negative voltage gives the root of a negative
    // number, NaN. givesWavelength rejects both.
    const double inAngstrom = h / std::sqrt(2 * m0 * e * u * (1 + e * u / (2 * m0 * c * c))) * 1e10;
    return angstrom ? inAngstrom : inAngstrom / 10;
}

bool givesWavelength(double kilovolts) {
    const double l = electronWavelength(kilovolts, true);
    return std::isfinite(l) && l > 0;
}

double wavelengthForVoltage(double kilovolts, bool angstrom) {
    return givesWavelength(kilovolts) ? electronWavelength(kilovolts, angstrom) : 0.0;
}

QString undefinedWavelengthText() {
    return QCoreApplication::translate("Wavelength", "undefined");
}

QString WaveLength(double kilovolts, bool angstrom) {
    const double l = electronWavelength(kilovolts, angstrom);
    if (!std::isfinite(l) || l <= 0)
        return undefinedWavelengthText();

    QString t = FormatEx(Format(l, QStringLiteral("#0.000000")));
    // Past the end the lambda gives a null QChar, which never equals '0'.
    const auto charAt = [&t](int i) { return i < t.size() ? t[i] : QChar(); };
    QString mask;
    // At 200 kV, t is "0.025079": places 0 and 2 are '0' and place 3 is not, so five decimals give
    // "0.02508".
    if (charAt(0) != QLatin1Char('0'))
        mask = QStringLiteral("#.000");
    else if (charAt(2) != QLatin1Char('0'))
        mask = QStringLiteral("0.0000");
    else if (charAt(3) != QLatin1Char('0'))
        mask = QStringLiteral("0.00000");
    else
        mask = QStringLiteral("0.000000");
    // The six-decimal text is rounded, not l itself.
    t = Format(Val(t), mask);
    return FormatEx(t);
}

} // namespace aberly
