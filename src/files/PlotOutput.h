#pragma once
// A plot as Draw makes it, written to a picture or vector drawing file chosen by the name's
// extension: what the command line's --render and the Python module's render write.

#include "PlotFromFile.h"

#include <QString>

namespace aberly {

struct PlotFileResult {
    QString error;            // a message for the user; empty on success
    bool unknownType = false; // the extension names no picture or drawing Aberly writes
    bool outOfMemory = false; // the picture could not be made
};

// Whether the name ends in an extension Aberly writes a plot as (.png .jpg .jpeg .tif .tiff
// .bmp .gif .svg .pdf, in any letter case).
bool isPlotFileName(const QString& path);

// Draws the loaded plot and writes it to path completely or not at all.
PlotFileResult writePlotFile(const LoadedPlot& plot, const QString& path);

} // namespace aberly
