#include "CtfPhase.h"

#include "Wavelength.h"

#include <cmath>

namespace aberly {

CtfPhase CtfPhase::forMicroscope(double kilovolts, double csMillimetres, double amplitudeContrast) {
    CtfPhase c;
    c.lambda = electronWavelength(kilovolts, true);
    c.cs = csMillimetres * 1e7;
    c.amplitudeContrast = amplitudeContrast;
    return c;
}

double CtfPhase::defocusAt(double theta) const {
    return 0.5 * (defocus1 + defocus2 + (defocus1 - defocus2) * std::cos(2 * (theta - azimuth)));
}

double CtfPhase::constantPhase() const {
    const double w = amplitudeContrast;
    return phaseShift + std::atan(w / std::sqrt(1 - w * w));
}

double CtfPhase::chi(double kx, double ky) const {
    const double k2 = kx * kx + ky * ky;
    const double theta = k2 > 0 ? std::atan2(ky, kx) : 0.0;
    return M_PI * lambda * k2 * defocusAt(theta) -
           0.5 * M_PI * cs * lambda * lambda * lambda * k2 * k2 + constantPhase();
}

double CtfPhase::ctf(double kx, double ky) const {
    return -std::sin(chi(kx, ky));
}

} // namespace aberly
