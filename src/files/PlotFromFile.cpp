#include "PlotFromFile.h"

#include "CtfCurves.h"
#include "ParameterTransfer.h"
#include "TextFormat.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace aberly {

namespace {

int32_t limited(const FormValue& value, int minimum, int maximum) {
    double v = value.value();
    if (v < minimum)
        v = minimum;
    if (v > maximum)
        v = maximum;
    return toInt32(v);
}

// Why a set can't be drawn, after the name of its file; a set without one (made in a script,
// never read or written) is not given a file's name.
QString cantBeDrawn(const QString& path, const QString& why) {
    if (path.isEmpty())
        return QCoreApplication::translate("PlotFromFile", "can't be drawn: %1").arg(why);
    return QCoreApplication::translate("PlotFromFile", "%1: can't be drawn: %2").arg(path, why);
}

} // namespace

LoadedPlot plotFromCtfFile(const QString& path, QSize screen) {
    ParameterDocument document;
    QString error;
    if (!document.readFile(path, error)) {
        LoadedPlot out;
        out.file = path;
        out.error = error;
        return out;
    }
    return plotFromForm(document.form(), document.settings(), path, screen);
}

LoadedPlot plotFromCtfText(const QString& text, const QString& path, QSize screen) {
    ParameterDocument document;
    if (const QString why = document.readText(text); !why.isEmpty()) {
        LoadedPlot out;
        out.file = path;
        out.error = QStringLiteral("%1: %2").arg(path, why);
        return out;
    }
    return plotFromForm(document.form(), document.settings(), path, screen);
}

LoadedPlot plotFromForm(ParameterForm form, const DisplaySettings& settings, const QString& path,
                        QSize screen) {
    LoadedPlot out;
    out.file = path;
    form.windowTitle = QFileInfo(path).fileName() + QStringLiteral("-CTF");
    if (const QString why = ParameterDocument::formRefusal(form); !why.isEmpty()) {
        out.error = cantBeDrawn(path, why);
        return out;
    }
    // The size checks of the parameter window, the whole screen taken as the window's room.
    const QSize largest = largestPlotSize(screen);
    form.txtHeight =
        FormValue::number(limited(form.txtHeight, kSmallestPlot.height(), largest.height()));
    form.txtWidth =
        FormValue::number(limited(form.txtWidth, kSmallestPlot.width(), largest.width()));
    form.chkEnvEnabled = form.chkEf || form.chkEs || form.chkEB;

    captureForm(form, out.p);
    if (QString why = ParameterDocument::valuesRefusal(out.p); !why.isEmpty()) {
        why[0] = why[0].toLower();
        why.chop(1); // the final period, as the other reasons have none
        out.error = cantBeDrawn(path, why);
        return out;
    }
    out.in.screen = screen;
    out.in.defocusSign = form.defocusSign;
    out.in.currentStyles = settings.styles;
    out.p.styles = settings.styles; // what the first drawing copies; vector output needs it too

    PlotParameters trial = out.p;
    if (!preparePlot(trial, Drawing::First, out.in))
        out.error = cantBeDrawn(
            path,
            QCoreApplication::translate("PlotFromFile", "the calculation range gives no samples"));
    return out;
}

} // namespace aberly
