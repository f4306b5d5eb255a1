#pragma once
// The curves at many frequencies at once with SIMD (Highway, chosen for the processor at run
// time), for callers that give their own frequencies by the million: the same formula as the
// plot's curves with the powers of k multiplied out, so a value may differ from the plot's
// sample at the same k in its last digits.

#include "CtfCurves.h"

#include <cstddef>

namespace aberly {

// Every curve at the n frequencies k, from the curve inputs p,
// on every core. Frequencies whose phase the SIMD path can't carry exactly enough (beyond 10^9
// radians) take curvesAt's plain formula.
void curvesAtFast(const CurveInputs& p, int defocusSign, const double* k, size_t n,
                  const CurveOutputs& out);

} // namespace aberly
