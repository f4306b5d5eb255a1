#pragma once
// The writers a graph's Save offers besides pictures: SVG and PDF drawings and the CSV samples.

#include "ExportPicture.h"

#include <QHash>

namespace aberly {

class frmOrigin;

QHash<QString, ExtraWriter> graphExtraWriters(const frmOrigin& graph);

} // namespace aberly
