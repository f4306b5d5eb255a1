#pragma once
// What the cursor points at in a drawn plot: the spatial frequency, the resolution it stands
// for and the values of the drawn series there.

#include "PlotOverlay.h"
#include "PlotParameters.h"

#include <QPoint>
#include <QString>

namespace aberly {

// The spatial frequency at a picture column (plot-area columns only; NaN elsewhere).
double frequencyAtColumn(const PlotFrame& f, int x);

// Lines of text for the cursor at a picture position inside the plot area of a drawn record,
// from the frame and samples its picture was painted from; empty outside it.
QString curveReadout(const PlotParameters& p, QPoint position);

// The same with a line for each overlay that has a value at that sample.
QString curveReadout(const PlotParameters& p, QPoint position,
                     const std::vector<PlotOverlay>& overlays);

} // namespace aberly
