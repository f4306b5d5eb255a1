#include "VectorExport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

// Lays out and samples a copy; the picture itself is not needed for a vector drawing.
PlotParameters prepared(const PlotParameters& source, const DrawInputs& in, QString& error) {
    PlotParameters p = source;
    Resizeform(p, in.screen);
    p.buffer = QImage();
    dataHandle(p, windowContentSize(p).width());
    if (p.plotW <= 0)
        error = QStringLiteral("The plot has no size.");
    return p;
}

QString saveBytes(const QByteArray& bytes, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("\"%1\" can't be written: %2")
            .arg(QFileInfo(path).fileName(), file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("\"%1\" could not be saved: %2")
            .arg(QFileInfo(path).fileName(), file.errorString());
    return QString();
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
    g.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    paintPlot(g, p, in);
    g.end();
    return saveBytes(bytes, path);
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
    pdf.setResolution(96);
    pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96, size.height() * 72.0 / 96),
                              QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(plotWindowTitle(p));
    pdf.setCreator(QStringLiteral("Aberly"));
    QPainter g(&pdf);
    paintPlot(g, p, in);
    g.end();
    return saveBytes(bytes, path);
}
