#pragma once
// The series a plot draws itself, as the renderer computes it, for comparing with what an
// overlay or a window shows.

#include "CtfCurves.h"
#include "PlotParameters.h"

#include <vector>

namespace aberly {

// The phase-CTF series a sampled plot draws itself, its samples computed with sign.
inline std::vector<double> ownPhaseSeries(PlotParameters p, int sign) {
    computeAllCurves(p.samples, sign);
    return seriesValues(p, p.samples, Series::Sin);
}

} // namespace aberly
