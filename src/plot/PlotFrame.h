#pragma once
// The frame of a laid-out plot: the pixel metrics of its plot area, title band, legend and
// caption block, and the scale from frequencies and curve values to plot-area pixels.

#include <cstdint>

namespace aberly {

struct PlotFrame {
    int32_t width = 0; // the plot area, pixels
    int32_t height = 0;
    int32_t margin = 0;        // 5 % of the height: the title band and the room around the plot
    int32_t captionOffset = 0; // from the top of the legend to the caption's first row
    int32_t legendWidth = 0;
    int32_t titleWidth = 0;
    double pixelsPerK = 0;     // plot-area pixels per unit of spatial frequency
    double pixelsPerValue = 0; // plot-area pixels per unit of curve value
    double axisY = 0;          // the plot-area row of the value 0
};

} // namespace aberly
