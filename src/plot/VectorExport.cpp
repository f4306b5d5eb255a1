/*
 * Writes the plot as SVG or PDF. prepared lays out a copy of the parameters for the screen, drops
 * its raster buffer and samples the data at the content width. Each writer then paints through
 * paintPlot into an in-memory buffer and returns what writeFileSafely returns for those bytes.
 */
#include "VectorExport.h"

#include "SafeWrite.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace {

// Lays out and samples a copy; the picture itself is not needed for a vector drawing.
PlotParameters prepared(const PlotParameters& source, const DrawInputs& in, QString& error) {
    PlotParameters p = source;
    Resizeform(p, in.screen);
    p.buffer = QImage();
    dataHandle(p, windowContentSize(p).width());
    // A layout with no plot width stops both writers before anything is painted.
    if (p.plotW <= 0)
        error = QStringLiteral("The plot has no size.");
    return p;
}

} // namespace

QString writeSvg(const PlotParameters& source, const DrawInputs& in, const QString& path) {
    QString error;
    PlotParameters p = prepared(source, in, error);
    if (!error.isEmpty())
        return error;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    const QSize size = windowContentSize(p);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(plotWindowTitle(p));
    svg.setDescription(QStringLiteral("Contrast transfer function plot made by Aberly"));
    QPainter g(&svg);
    // The SVG gets an explicit white ground, since paintPlot is drawn over it.
    g.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    paintPlot(g, p, in);
    g.end();
    return writeFileSafely(path, bytes);
}

QString writePdf(const PlotParameters& source, const DrawInputs& in, const QString& path) {
    QString error;
    PlotParameters p = prepared(source, in, error);
    if (!error.isEmpty())
        return error;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = windowContentSize(p);
    QPdfWriter pdf(&buffer);
    // At 96 dpi with the page given in points as pixels times 72 / 96, one layout pixel is one
    // device unit: a width of 960 gives 720 points, which is 10 inches or 960 units.
    pdf.setResolution(96);
    pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96, size.height() * 72.0 / 96),
                              QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(plotWindowTitle(p));
    pdf.setCreator(QStringLiteral("Aberly"));
    QPainter g(&pdf);
    paintPlot(g, p, in);
    g.end();
    return writeFileSafely(path, bytes);
}
