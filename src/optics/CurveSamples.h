#pragma once
// The samples of a plot: the spatial frequencies 0, step, 2 step ... of the sampling step and
// every curve there (sin and cos undamped, each envelope whatever the model shows), with the
// curve inputs they were computed from. The picture, the vector files, the CSV file and the
// cursor readout all read these.

#include "CurveInputs.h"

#include <cstdint>
#include <vector>

namespace aberly {

struct CurveSamples {
    CurveInputs inputs; // what the curves were computed from
    float step = 0;     // the single-precision frequency step
    int32_t count = 0;  // N: the arrays hold N + 1 entries
    std::vector<double> k;
    std::vector<double> sin;
    std::vector<double> cos;
    std::vector<double> ef; // temporal envelope Ef(k_i)
    std::vector<double> es; // spatial envelope Es(k_i)
    std::vector<double> eb; // B-factor envelope EB(k_i)
};

} // namespace aberly
