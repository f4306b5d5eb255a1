#pragma once
// Sizes a plot picture from the requested plot size and the screen, and maps plot, title,
// legend and caption coordinates to pixels of the picture.

#include "PlotParameters.h"

#include <QPoint>
#include <QSize>

namespace aberly {

// What the layout step had to correct in the requested size; the parameter window writes the
// corrected values back into its size fields.
struct SizeCorrection {
    bool widthChanged = false;
    bool heightChanged = false;
    int32_t width = 0;
    int32_t height = 0;
};

// The layout step: clamps WWidth/WHeight to the screen and to the minimum of 200 x 150, sets the
// layout metrics and makes `buffer` a new white picture of the window's content size (a null
// picture when there is not enough memory for it).
SizeCorrection layOutPlot(PlotParameters& p, QSize screen);

// The number of caption rows (six, and one for each extended-model value in use) and the
// distance between them.
int captionRowCount(const PlotParameters& p);
int captionRowStep(const PlotParameters& p);

// The graph window's content size for the current layout; taller than the plot needs only when
// extended-model caption rows would otherwise run off the bottom, wider only when a caption row
// would otherwise run off the right edge.
QSize windowContentSize(const PlotParameters& p);

// The width the samples of a plot are spread over: the picture's width without any widening
// for a long caption, so that a caption never changes the curves' samples.
int sampleWidth(const PlotParameters& p);

// The smallest plot (width, height) there is.
constexpr QSize kSmallestPlot(200, 150);

// The largest plot (width, height) whose window content (title band, plot, legend, caption and
// step buttons) fits into area; never less than the smallest plot of 200 x 150.
QSize largestPlotSize(QSize area);

// The step rows beside the caption: each is centred on the caption row of the value it steps,
// at the caption's row distance, and no taller than that distance; above the first lies the
// panel's "Step" heading, which the legend keeps clear of.
int captionRowMiddle(const PlotParameters& p, int row);
int stepRowHeight(const PlotParameters& p);
int stepHeadingTop(const PlotParameters& p);

// Top-left corner of the step-button panel: at the least this far right, with the heading at
// its top.
QPoint stepPanelPosition(const PlotParameters& p);

// Pixel of the picture for a coordinate of the plot area, title band, legend and caption block.
int plotAreaX(const PlotParameters& p, float x);
int plotAreaY(const PlotParameters& p, float y);
int T_AreaX(const PlotParameters& p, float x);
int T_AreaY(const PlotParameters& p, float y);
int L_AreaX(const PlotParameters& p, float x);
int L_AreaY(const PlotParameters& p, float y);
int Data_AreaX(const PlotParameters& p, float x);
int Data_AreaY(const PlotParameters& p, float y);

// Converts a pixel position to int, truncating; values that are not finite or lie far outside
// any picture are clamped so that they stay drawable.
int toPixel(double v);

} // namespace aberly
