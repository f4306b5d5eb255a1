#pragma once
// What the cursor points at in a drawn plot: the spatial frequency, the resolution it stands
// for and the values of the drawn series there.

#include "PlotOverlay.h"
#include "PlotParameters.h"

#include <QPoint>
#include <QString>

namespace aberly {

// The spatial frequency at a picture column (plot-area columns only; NaN elsewhere).
double frequencyAtColumn(const PlotParameters& p, int x);

// Lines of text for the cursor at a picture position inside the plot area, empty outside it.
QString curveReadout(const PlotParameters& p, QPoint position);

// The same with a line for each overlay that has a value at that sample.
QString curveReadout(const PlotParameters& p, QPoint position,
                     const std::vector<PlotOverlay>& overlays);

} // namespace aberly
