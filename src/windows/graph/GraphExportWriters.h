#pragma once
// The writers a graph's Save offers besides pictures: SVG and PDF drawings and the CSV samples.

#include "ExportPicture.h"

#include <QHash>

namespace aberly {

class GraphWindow;

QHash<QString, ExtraWriter> graphExtraWriters(const GraphWindow& graph);

} // namespace aberly
