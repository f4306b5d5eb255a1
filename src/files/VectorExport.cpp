/*
 * Paints a prepared plot as SVG or PDF at its window content size, through paintPlot as the
 * picture is painted. Both formats are drawn into a memory buffer first, and the file is then
 * written in one piece through writeFileSafely.
 */
#include "VectorExport.h"

#include "SafeWrite.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <functional>

namespace aberly {

namespace {

// Runs draw on a memory device, then writes what it drew to path in one piece.
QString writeDrawing(const QString& path, const std::function<void(QIODevice*)>& draw) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The painter and the generator live inside draw and are destroyed when it returns, which
    // finishes the drawing before its bytes are written.
    draw(&buffer);
    return writeFileSafely(path, bytes);
}

} // namespace

QString writeSvg(const PlotParameters& p, const std::vector<PlotOverlay>& overlays,
                 const QString& path) {
    const QSize size = windowContentSize(p, p.frame);
    return writeDrawing(path, [&](QIODevice* out) {
        QSvgGenerator svg;
        svg.setOutputDevice(out);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(plotWindowTitle(p));
        svg.setDescription(QStringLiteral("Contrast transfer function plot made by Aberly"));
        QPainter g(&svg);
        // The SVG gets a white background painted first; the PDF page is left as it is.
        g.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        paintPlot(g, p, overlays);
    });
}

QString writePdf(const PlotParameters& p, const std::vector<PlotOverlay>& overlays,
                 const QString& path) {
    const QSize size = windowContentSize(p, p.frame);
    return writeDrawing(path, [&](QIODevice* out) {
        QPdfWriter pdf(out);
        pdf.setResolution(96); // the plot keeps its on-screen size on the page
        // At 96 dots per inch a pixel is 72/96 of a point, so a 960 × 720 plot gives a 720 × 540
        // point page with no margins.
        pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96, size.height() * 72.0 / 96),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(plotWindowTitle(p));
        pdf.setCreator(QStringLiteral("Aberly"));
        QPainter g(&pdf);
        paintPlot(g, p, overlays);
    });
}

} // namespace aberly
