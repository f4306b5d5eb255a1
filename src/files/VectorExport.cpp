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

// Lays out and samples a copy; the picture itself is not needed for a vector drawing.
PlotParameters prepared(const PlotParameters& source, const DrawInputs& in) {
    PlotParameters p = source;
    layOutPlot(p, in.screen);
    p.buffer = QImage();
    sampleCurves(p, sampleWidth(p));
    return p;
}

// Runs draw on a memory device, then writes what it drew to path in one piece.
QString writeDrawing(const QString& path, const std::function<void(QIODevice*)>& draw) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    draw(&buffer);
    return writeFileSafely(path, bytes);
}

} // namespace

QString writeSvg(const PlotParameters& source, const DrawInputs& in, const QString& path) {
    PlotParameters p = prepared(source, in);
    const QSize size = windowContentSize(p);
    return writeDrawing(path, [&](QIODevice* out) {
        QSvgGenerator svg;
        svg.setOutputDevice(out);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(plotWindowTitle(p));
        svg.setDescription(QStringLiteral("Contrast transfer function plot made by Aberly"));
        QPainter g(&svg);
        g.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        paintPlot(g, p, in);
    });
}

QString writePdf(const PlotParameters& source, const DrawInputs& in, const QString& path) {
    PlotParameters p = prepared(source, in);
    const QSize size = windowContentSize(p);
    return writeDrawing(path, [&](QIODevice* out) {
        QPdfWriter pdf(out);
        pdf.setResolution(96); // the plot keeps its on-screen size on the page
        pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96, size.height() * 72.0 / 96),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(plotWindowTitle(p));
        pdf.setCreator(QStringLiteral("Aberly"));
        QPainter g(&pdf);
        paintPlot(g, p, in);
    });
}

} // namespace aberly
