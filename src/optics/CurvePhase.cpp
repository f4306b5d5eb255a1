/*
 * Wraps the signed phase function for 1D curves. With curvesAlongAzimuth set, it evaluates chi and
 * Es along the curve azimuth, whose cosine and sine are computed once; otherwise it uses only the
 * round terms.
 */
#include "CurvePhase.h"

#include "CtfCurves.h"

#include <cmath>

namespace aberly {

CurvePhase::CurvePhase(const CurveInputs& p, int defocusSign)
    : f_(phaseFunction(p, defocusSign)), along_(p.curvesAlongAzimuth), q_(p.q) {
    const double theta = p.curveAzimuthDeg * M_PI / 180;
    cos_ = std::cos(theta);
    sin_ = std::sin(theta);
}

double CurvePhase::chi(double k) const {
    return along_ ? f_.chiEven(k * cos_, k * sin_) : f_.chiRound(k);
}

double CurvePhase::spatialEnvelope(double k) const {
    return along_ ? f_.spatialEnvelope(k * cos_, k * sin_, q_) : f_.spatialEnvelopeRound(k, q_);
}

} // namespace aberly
