#pragma once
// The plot as a vector drawing (SVG, PDF), drawn by the same routine as the picture.

#include "PlotRenderer.h"

#include <QString>

namespace aberly {

// Each paints a prepared record (preparePlot: its frame and samples) with its overlays, as the
// picture is painted, and writes the file completely or not at all. Returns an empty text on
// success, else a message.
QString writeSvg(const PlotParameters& drawn, const std::vector<PlotOverlay>& overlays,
                 const QString& path);
QString writePdf(const PlotParameters& drawn, const std::vector<PlotOverlay>& overlays,
                 const QString& path);

} // namespace aberly
