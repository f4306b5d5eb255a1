#pragma once
// The plot as a vector drawing (SVG, PDF), drawn by the same routine as the picture.

#include "PlotRenderer.h"

#include <QString>

namespace aberly {

// Each lays out and samples a copy of the record as a drawing would, then writes the file
// completely or not at all. Returns an empty text on success, else a message.
QString writeSvg(const PlotParameters& p, const DrawInputs& in, const QString& path);
QString writePdf(const PlotParameters& p, const DrawInputs& in, const QString& path);

} // namespace aberly
