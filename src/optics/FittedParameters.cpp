#include "FittedParameters.h"

#include <cmath>

namespace aberly {

FittedParameters FittedParameters::of(const CtfPhase& fit, int defocusSign) {
    // Aberly's χ is (2π/λ)(C3λ⁴k⁴/4 − Δf(θ)λ²k²/2) and its CTF sin(χ − ψ) with
    // ψ = φ + asin W: the fit's −sin χ exactly, with the same Δf(θ) written as
    // Δf + (A/2)·cos 2(θ − θA). Defocus 1 is kept the larger so that A is 0 or more; the other
    // choice turns the azimuth by 90 degrees.
    double d1 = fit.defocus1, d2 = fit.defocus2, azimuth = fit.azimuth;
    if (d2 > d1) {
        std::swap(d1, d2);
        azimuth += M_PI / 2;
    }
    // The sign convention says how the mean defocus is written; the astigmatic term is the same
    // lens either way, so θA is the azimuth in both conventions.
    double degrees = std::fmod(azimuth * 180 / M_PI, 180.0);
    if (degrees < 0)
        degrees += 180;
    FittedParameters p;
    const double mean = 0.5 * (d1 + d2);
    p.defocus = defocusSign == 1 ? -mean : mean;
    p.astigmatism = d1 - d2;
    p.astigmatismAngle = degrees;
    p.phaseShift = fit.phaseShift * 180 / M_PI;
    p.amplitudeContrast = fit.amplitudeContrast;
    return p;
}

} // namespace aberly
