#include "PlotOutput.h"

#include "PictureExport.h"
#include "VectorExport.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace aberly {

namespace {

QString extensionOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

} // namespace

bool isPlotFileName(const QString& path) {
    const QString ext = extensionOf(path);
    return ext == QLatin1String("svg") || ext == QLatin1String("pdf") ||
           canWritePicture(GetPictureFormatsWithExtension(QLatin1Char('.') + ext));
}

PlotFileResult writePlotFile(const LoadedPlot& plot, const QString& path) {
    PlotFileResult result;
    result.unknownType = !isPlotFileName(path);
    const QString ext = extensionOf(path);
    if (ext == QLatin1String("svg")) {
        result.error = writeSvg(plot.p, plot.in, path);
    } else if (ext == QLatin1String("pdf")) {
        result.error = writePdf(plot.p, plot.in, path);
    } else {
        const int code = GetPictureFormatsWithExtension(QLatin1Char('.') + ext);
        if (!canWritePicture(code)) {
            result.error = unwritableNameMessage({QStringLiteral(".svg"), QStringLiteral(".pdf")});
            return result;
        }
        PlotParameters p = plot.p;
        const DrawOutcome drawn = drawGraph(p, Drawing::First, plot.in);
        result.outOfMemory = drawn.outOfMemory;
        if (drawn.outOfMemory)
            result.error = QCoreApplication::translate("PlotOutput", "Out of memory.");
        else
            result.error = writePicture(p.buffer, path, code);
    }
    return result;
}

} // namespace aberly
