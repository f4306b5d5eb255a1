/*
 * Writes a loaded plot to a file whose extension picks the output. SVG and PDF go to the vector
 * writers, and other writable picture extensions are painted into an image for writePicture. The
 * record is copied and prepared once before painting, so the caller's LoadedPlot stays as it was
 * loaded.
 */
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

// QFileInfo's suffix is the text after the last dot of the file's name, so "run.tar.PNG" is
// checked as "png".
bool isPlotFileName(const QString& path) {
    const QString ext = extensionOf(path);
    return ext == QLatin1String("svg") || ext == QLatin1String("pdf") ||
           canWritePicture(GetPictureFormatsWithExtension(QLatin1Char('.') + ext));
}

PlotFileResult writePlotFile(const LoadedPlot& plot, const QString& path) {
    PlotFileResult result;
    result.unknownType = !isPlotFileName(path);
    const QString ext = extensionOf(path);
    const int code = GetPictureFormatsWithExtension(QLatin1Char('.') + ext);
    const bool vector = ext == QLatin1String("svg") || ext == QLatin1String("pdf");
    if (!vector && !canWritePicture(code)) {
        result.error = unwritableNameMessage({QStringLiteral(".svg"), QStringLiteral(".pdf")});
        return result;
    }
    // Compute once, then paint into the file's kind of drawing.
    PlotParameters p = plot.p;
    preparePlot(p, Drawing::First, plot.in);
    if (ext == QLatin1String("svg")) {
        result.error = writeSvg(p, plot.in.overlays, path);
    } else if (ext == QLatin1String("pdf")) {
        result.error = writePdf(p, plot.in.overlays, path);
    } else {
        const QImage picture = plotPicture(p, plot.in.overlays);
        // A null image from plotPicture is reported as out of memory, apart from any write error.
        result.outOfMemory = picture.isNull();
        if (result.outOfMemory)
            result.error = QCoreApplication::translate("PlotOutput", "Out of memory.");
        else
            result.error = writePicture(picture, path, code);
    }
    return result;
}

} // namespace aberly
