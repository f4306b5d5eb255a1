#pragma once
// A graph's record: its optics model, the samples of its last sampling, the frame of its last
// layout and its line styles. The picture belongs to whoever shows it.

#include "CurveSamples.h"
#include "LineStyles.h"
#include "OpticsModel.h"
#include "PlotFrame.h"

namespace aberly {

struct PlotParameters : OpticsModel {
    CurveSamples samples;
    PlotFrame frame;
    LineStyles styles;
    bool outOfmemory = false; // the last drawing could not make its picture
};

} // namespace aberly
