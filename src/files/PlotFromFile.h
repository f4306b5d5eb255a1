#pragma once
// A parameter file made into a plot record exactly as the parameter window would draw it,
// without any window: the size limits of a given screen, the file's units, line styles and
// defocus sign.

#include "ParameterDocument.h"
#include "PlotRenderer.h"

#include <QSize>
#include <QString>

namespace aberly {

struct LoadedPlot {
    QString file;
    PlotParameters p; // captured, ready for preparePlot or drawGraph(p, Drawing::First, in)
    DrawInputs in;
    QString error; // "FILE: why it can't be drawn", empty on success
};

LoadedPlot plotFromCtfFile(const QString& path, QSize screen);
// The same for a file's text; name stands for the file in the caption and in messages.
LoadedPlot plotFromCtfText(const QString& text, const QString& name, QSize screen);

// The same for a parameter file's contents already read into a form and its display settings;
// an empty name (a set from no file) leaves the messages without one.
LoadedPlot plotFromForm(ParameterForm form, const DisplaySettings& settings, const QString& name,
                        QSize screen);

} // namespace aberly
