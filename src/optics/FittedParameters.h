#pragma once
// The one place a fitted CTF meets Aberly's own parameters: defocus 1 and 2 and the azimuth of
// a fit become the parameter window's mean defocus (in its sign convention), astigmatism
// A = Δf1 − Δf2 with its azimuth θA, and the phase shift φ in degrees.

#include "CtfPhase.h"

namespace aberly {

struct FittedParameters {
    double defocus = 0;           // mean defocus, Å; negated under the "minus" sign convention
    double astigmatism = 0;       // A = Δf1 − Δf2, Å, 0 or more
    double astigmatismAngle = 0;  // θA, degrees, 0 ... < 180
    double phaseShift = 0;        // φ, degrees
    double amplitudeContrast = 0; // W, a fraction

    // defocusSign as the preferences keep it: 0 "plus" (underfocus positive), 1 "minus".
    static FittedParameters of(const CtfPhase& fit, int defocusSign);
};

} // namespace aberly
