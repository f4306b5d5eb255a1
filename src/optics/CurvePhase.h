#pragma once
// chi and the spatial envelope Es as a graph's 1D curves take them: the round rows (the
// azimuthal mean), or along the graph's direction. There chi is its part that is even in k,
// (chi(k) + chi(-k)) / 2, which is what a weak phase object's diffractogram shows: the rows of
// odd symmetry (C21, C23, C41, C43, C45) drop out of it. Es takes the whole gradient of chi
// there, its azimuthal part included: exp(-(q/2)^2 |grad chi|^2).

#include "CurveInputs.h"
#include "PhaseFunction.h"

namespace aberly {

class CurvePhase {
public:
    // From the curve inputs p, the sign setting applied.
    CurvePhase(const CurveInputs& p, int defocusSign);

    double chi(double k) const;
    double spatialEnvelope(double k) const;

private:
    PhaseFunction f_;
    bool along_;
    double q_;
    double cos_ = 1, sin_ = 0;
};

} // namespace aberly
