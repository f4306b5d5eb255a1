/*
 * Computes the defocus spread from chromatic aberration: the relative widths of the energy spread,
 * the high-voltage ripple and the objective current ripple are combined in quadrature and scaled
 * by Cc in Angstrom. Each width is turned into a standard deviation first when it is given as a
 * FWHM. The inputs are validated before anything else, and a bad set gives NaN.
 */
#include "FocusSpread.h"

#include "PhysicalConstants.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace aberly {

namespace {

// Cc is given in mm, and 1 mm is 1e7 Angstrom.
constexpr double kAngstromPerMm = 1e7;

// FWHM / sigma of a Gaussian: 2 sqrt(2 ln 2).
double fwhmPerSigma() {
    // About 2.3548, so a FWHM of 1 eV is a sigma of about 0.4247 eV.
    return 2.0 * std::sqrt(2.0 * std::log(2.0));
}

QString badValue(const char* name, double value) {
    return QCoreApplication::translate("FocusSpread",
                                       "%1 must be a finite number, 0 or more, not %2")
        .arg(QLatin1String(name))
        .arg(value);
}

} // namespace

double focusSpreadKappa(double kilovolts) {
    // r is eU/m0c^2; at 300 kV, r is about 0.587 and kappa about 1.587 / 1.2935, or 1.227.
    const double r = kilovolts / kElectronRestEnergyKev;
    return (1.0 + r) / (1.0 + r / 2.0);
}

QString focusSpreadInputError(const FocusSpreadInputs& in) {
    const struct {
        const char* name;
        double value;
    } values[] = {{"Cc", in.ccMm},
                  {"the energy spread", in.energyEv},
                  {"the high-voltage ripple", in.voltageRel},
                  {"the objective current ripple", in.currentRel}};
    // The voltage must be above 0 because the energy term divides by it; the other values may be
    // 0.
    if (!(std::isfinite(in.kilovolts) && in.kilovolts > 0))
        return QCoreApplication::translate("FocusSpread",
                                           "the voltage must be a finite number above 0, not %1")
            .arg(in.kilovolts);
    // The first bad value in the listed order is reported; NaN fails isfinite and a negative value
    // fails the >= 0 test.
    for (const auto& v : values)
        if (!(std::isfinite(v.value) && v.value >= 0))
            return badValue(v.name, v.value);
    return {};
}

double focusSpreadSigma(const FocusSpreadInputs& in) {
    if (!focusSpreadInputError(in).isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    const double toSigma = in.fwhm ? 1.0 / fwhmPerSigma() : 1.0;
    const double kappa = focusSpreadKappa(in.kilovolts);
    // The energy term is relative, eV over the voltage in volts: 0.7 eV at 300 kV gives about
    // 2.3e-6 before kappa.
    const double energy = kappa * in.energyEv * toSigma / (in.kilovolts * 1e3);
    const double voltage = kappa * in.voltageRel * toSigma;
    // The current ripple enters doubled and takes no relativistic factor.
    const double current = 2.0 * in.currentRel * toSigma;
    return in.ccMm * kAngstromPerMm *
           std::sqrt(energy * energy + voltage * voltage + current * current);
}

double defocusSpreadFromCc(const FocusSpreadInputs& in) {
    // The factor sqrt(2) turns sigma into the 1/e half-width that Ef uses; a NaN from bad inputs
    // passes through.
    return std::sqrt(2.0) * focusSpreadSigma(in);
}

} // namespace aberly
