#pragma once
// The samples of a plot as comma-separated values: "k,sin,cos,Ef,Es" (and ",EB" for the extended
// model; "k along 17 deg" for curves along a direction), a column per overlaid graph, and one row
// per sample.

#include "PlotRenderer.h"

#include <QString>

namespace aberly {

// Prepares a copy of the record exactly as a drawing does (preparePlot: same frame, same k
// values, N + 1 samples, every curve) into sampled. False when the values give no samples.
bool samplePlot(const PlotParameters& p, const DrawInputs& in, PlotParameters& sampled);

// The samples of a prepared record, the ones its picture is painted from, as CSV text: sin and
// cos undamped, Ef and Es whatever the check boxes say, the sign convention of its sampling
// applied, numbers in their shortest round-trip text. A plot that uses the extended model gains
// an EB column after Es (1 where B = 0). Empty when the record holds no samples. Then each graph
// overlay: its phase CTF as drawn (envelopes applied) at the same k, headed by its legend label.
QString samplesCsv(const PlotParameters& drawn, const std::vector<PlotOverlay>& overlays);

// Writes samplesCsv to path completely or not at all; returns an empty text or a message.
QString writeCsv(const PlotParameters& drawn, const std::vector<PlotOverlay>& overlays,
                 const QString& path);

} // namespace aberly
