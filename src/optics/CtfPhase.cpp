#include "CtfPhase.h"

#include "PhaseFunction.h"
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
    // This phase is the negated aberration phase (underfocus positive, CTF = -sin) plus the
    // constant part; defocus 1 and 2 are the mean defocus and the astigmatism A = Δf1 − Δf2 at
    // the azimuth of defocus 1.
    const AberrationSet set = AberrationSet::fromPlotValues(cs, 0, 0.5 * (defocus1 + defocus2), 0,
                                                            defocus1 - defocus2, azimuth);
    return constantPhase() - PhaseFunction(lambda, set).chi(kx, ky);
}

double CtfPhase::ctf(double kx, double ky) const {
    return -std::sin(chi(kx, ky));
}

} // namespace aberly
