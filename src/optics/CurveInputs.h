#pragma once
// The values the curve formulas read, worked out from an optics model by the sampling step: the
// model itself and its numbers in the formulas' own terms (lengths in the model's unit).

#include "OpticsModel.h"

namespace aberly {

struct CurveInputs : OpticsModel {
    double lamda = 0;    // wavelength
    double cs = 0;       // C3 in the length unit
    double cs5 = 0;      // C5 in the length unit
    double z = 0;        // defocus, before the sign setting
    double del = 0;      // defocus spread in use
    double q = 0;        // beam convergence as a reciprocal length
    double CalRange = 0; // the largest frequency sampled
    double pai = 0;      // pi
};

// The curve inputs of a model.
CurveInputs curveInputs(const OpticsModel& m);

} // namespace aberly
