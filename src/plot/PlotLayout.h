#pragma once
// The layout step: sizes a plot from the requested plot size and the screen into a frame, and
// maps plot, title, legend and caption coordinates of a frame to pixels of the picture.

#include "OpticsModel.h"
#include "PlotFrame.h"

#include <QImage>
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

// The frame of a plot of m: its requested plot size clamped to the screen and to the minimum of
// 200 x 150 (what was clamped goes to correction, when given), the layout metrics and the scale.
PlotFrame layOutPlot(const OpticsModel& m, QSize screen, SizeCorrection* correction = nullptr);

// A white picture of the given size, or a null picture when there is not enough memory for it.
QImage blankPicture(QSize size);

// The number of caption rows (six, and one for each extended-model value in use) and the
// distance between them.
int captionRowCount(const OpticsModel& m);
int captionRowStep(const PlotFrame& f);

// The graph window's content size for the current layout; taller than the plot needs only when
// extended-model caption rows would otherwise run off the bottom, wider only when a caption row
// would otherwise run off the right edge.
QSize windowContentSize(const OpticsModel& m, const PlotFrame& f);

// The width the samples of a plot are spread over: the picture's width without any widening
// for a long caption, so that a caption never changes the curves' samples.
int sampleWidth(const PlotFrame& f);

// The smallest plot (width, height) there is.
constexpr QSize kSmallestPlot(200, 150);

// The largest plot (width, height) whose window content (title band, plot, legend, caption and
// step buttons) fits into area; never less than the smallest plot of 200 x 150.
QSize largestPlotSize(QSize area);

// The step rows beside the caption: each is centred on the caption row of the value it steps,
// at the caption's row distance, and no taller than that distance; above the first lies the
// panel's "Step" heading, which the legend keeps clear of.
int captionRowMiddle(const PlotFrame& f, int row);
int stepRowHeight(const PlotFrame& f);
int stepHeadingTop(const PlotFrame& f);

// Top-left corner of the step-button panel: at the least this far right, with the heading at
// its top.
QPoint stepPanelPosition(const PlotFrame& f);

// Pixel of the picture for a coordinate of the plot area, title band, legend and caption block.
int plotAreaX(const PlotFrame& f, float x);
int plotAreaY(const PlotFrame& f, float y);
int T_AreaX(const PlotFrame& f, float x);
int T_AreaY(const PlotFrame& f, float y);
int L_AreaX(const PlotFrame& f, float x);
int L_AreaY(const PlotFrame& f, float y);
int Data_AreaX(const PlotFrame& f, float x);
int Data_AreaY(const PlotFrame& f, float y);

// Converts a pixel position to int, truncating; values that are not finite or lie far outside
// any picture are clamped so that they stay drawable.
int toPixel(double v);

} // namespace aberly
