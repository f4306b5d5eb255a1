#include "CurvePhase.h"

#include "CtfCurves.h"

#include <cmath>

namespace aberly {

CurvePhase::CurvePhase(const PlotParameters& p, int defocusSign)
    : f_(phaseFunction(p, defocusSign)), along_(p.curvesAlongAzimuth), q_(p.q) {
    const double theta = p.curveAzimuthDeg * M_PI / 180;
    cos_ = std::cos(theta);
    sin_ = std::sin(theta);
    for (const AberrationRow& row : aberrationTable()) {
        if (row.symmetry % 2 == 1 && f_.aberrations()[row.id].magnitude != 0)
            odd_ = true;
    }
}

double CurvePhase::chi(double k) const {
    if (!along_)
        return f_.chiRound(k);
    const double kx = k * cos_, ky = k * sin_;
    return odd_ ? 0.5 * (f_.chi(kx, ky) + f_.chi(-kx, -ky)) : f_.chi(kx, ky);
}

double CurvePhase::spatialEnvelope(double k) const {
    if (!along_)
        return f_.spatialEnvelopeRound(k, q_);
    const PhaseFunction::Slope s = f_.slope(k * cos_, k * sin_);
    const double h = q_ / 2;
    return std::exp(-(h * h) * (s.radial * s.radial + s.azimuthal * s.azimuthal));
}

} // namespace aberly
