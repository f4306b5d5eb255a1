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

namespace {

// This phase is the negated aberration phase (underfocus positive, CTF = -sin) plus the
// constant part; defocus 1 and 2 are the mean defocus and the astigmatism A = Δf1 − Δf2 at the
// azimuth of defocus 1.
PhaseFunction aberrationPhase(const CtfPhase& c) {
    return PhaseFunction(c.lambda,
                         AberrationSet::fromPlotValues(c.cs, 0, 0.5 * (c.defocus1 + c.defocus2), 0,
                                                       c.defocus1 - c.defocus2, c.azimuth));
}

} // namespace

double CtfPhase::chi(double kx, double ky) const {
    return constantPhase() - aberrationPhase(*this).chi(kx, ky);
}

CtfPhase::Polynomial CtfPhase::polynomial() const {
    // c[a][b] of kx^a ky^b: the quadratic form c20 kx² + c11 kx ky + c02 ky², and k⁴ c40.
    const PhaseFunction::PlanePolynomial p = aberrationPhase(*this).planePolynomial(false);
    Polynomial q;
    q.a2 = -0.5 * (p.c[2][0] + p.c[0][2]);
    q.ax = -0.5 * (p.c[2][0] - p.c[0][2]);
    q.ay = -0.5 * p.c[1][1];
    q.b4 = p.c[4][0];
    return q;
}

double CtfPhase::ctf(double kx, double ky) const {
    return -std::sin(chi(kx, ky));
}

} // namespace aberly
