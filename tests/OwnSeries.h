#pragma once
// The series a plot draws itself, as the renderer computes it, for comparing with what an
// overlay or a window shows.

#include "CtfCurves.h"
#include "PlotParameters.h"

#include <vector>

namespace aberly {

// The phase-CTF series a plot draws itself.
inline std::vector<double> ownPhaseSeries(PlotParameters p, int sign) {
    std::vector<double> out;
    drawSelectedCurves(p, sign, [&](Series s) {
        if (s == Series::Sin)
            out = p.value;
    });
    return out;
}

} // namespace aberly
