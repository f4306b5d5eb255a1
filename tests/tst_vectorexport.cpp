// SVG and PDF drawings of a plot hold what its picture shows: grid, curves and texts in their
// places and colours, on a small set of parameter files. The drawing and sample writers replace
// a file in one piece.
#include "CsvExport.h"
#include "ImageCompare.h"
#include "PlotFromFile.h"
#include "TestData.h"
#include "VectorExport.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <unistd.h>

using namespace aberly;

namespace {

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Default.CTF with other curve flags (columns 97-101) and, when given, another options line.
QString defaultWith(const QString& flags, const QString& options = QString()) {
    QStringList lines = fileText(fixture("Default.CTF")).split(QLatin1Char('\n'));
    lines[1].replace(96, 5, flags);
    if (!options.isEmpty())
        lines[2] = options;
    return lines.join(QLatin1Char('\n'));
}

// The plot's own colours: black for grid and texts, then the curves'.
QList<QRgb> drawnColours(const PlotParameters& p) {
    QList<QRgb> colours{qRgb(0, 0, 0)};
    for (Series s : kAllSeries) {
        const QRgb rgb = IntToColor(p.styles[s].color).rgb();
        if (ImageCompare::stronglyInked(rgb) && !colours.contains(rgb))
            colours << rgb;
    }
    return colours;
}

QImage renderSvg(const QString& path, QSize size) {
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return QImage();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    svg.render(&g, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace

class TestVectorExport : public QObject {
    Q_OBJECT
private slots:
    void drawingsMatchThePicture_data();
    void drawingsMatchThePicture();
    void replacingWritesANewFile_data();
    void replacingWritesANewFile();

private:
    QTemporaryDir m_dir;
};

void TestVectorExport::drawingsMatchThePicture_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Default.CTF") << fileText(fixture("Default.CTF"));
    QTest::newRow("nm, mrad, sign minus") << fileText(fixture("nm_mrad_minus.CTF"));
    QTest::newRow("only cos") << defaultWith(QStringLiteral("01000"));
    QTest::newRow("envelopes alone, wide lines") << defaultWith(
        QStringLiteral("00111"), QStringLiteral("00222 1193046 6636321   32768 Options"));
    QTest::newRow("sin and cos times envelope") << defaultWith(
        QStringLiteral("11111"), QStringLiteral("00120 1193046   65280 6636321 Options"));
}

void TestVectorExport::drawingsMatchThePicture() {
    QFETCH(QString, text);
    const LoadedPlot plot = plotFromCtfText(text, QStringLiteral("fixture.CTF"), QSize(1920, 1080));
    QVERIFY2(plot.error.isEmpty(), qPrintable(plot.error));
    PlotParameters p = plot.p;
    const DrawOutcome drawn = drawGraph(p, Drawing::First, plot.in);
    QVERIFY(!drawn.outOfMemory);
    const QImage picture = drawn.picture;
    const QList<QRgb> colours = drawnColours(p);

    // Both drawings paint the frame and samples the picture was painted from.
    const QString svgPath = m_dir.filePath(QStringLiteral("plot.svg"));
    QCOMPARE(writeSvg(p, plot.in.overlays, svgPath), QString());
    const QString svgDiff =
        ImageCompare::sameDrawing(picture, renderSvg(svgPath, picture.size()), colours);

    const QString pdfPath = m_dir.filePath(QStringLiteral("plot.pdf"));
    QCOMPARE(writePdf(p, plot.in.overlays, pdfPath), QString());
    QString error;
    const QImage page = ImageCompare::renderPdf(pdfPath, &error);
    QVERIFY2(!page.isNull(), qPrintable(error)); // no skipping: the tests depend on pdftoppm
    const QString pdfDiff = ImageCompare::sameDrawing(picture, page, colours);
    QVERIFY2(svgDiff.isEmpty() && pdfDiff.isEmpty(),
             qPrintable(QStringLiteral("SVG: %1 PDF: %2").arg(svgDiff, pdfDiff)));
}

void TestVectorExport::replacingWritesANewFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("SVG") << "replaced.svg";
    QTest::newRow("PDF") << "replaced.pdf";
    QTest::newRow("CSV") << "replaced.csv";
}

void TestVectorExport::replacingWritesANewFile() {
    // Written into the old file, a save that failed part way would leave it damaged; written
    // beside it and put in its place, another name of the old file keeps the old bytes.
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    const QString second = path + QStringLiteral(".second");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
    const LoadedPlot plot = plotFromCtfFile(fixture("Default.CTF"), QSize(1920, 1080));
    PlotParameters p = plot.p;
    QVERIFY(preparePlot(p, Drawing::First, plot.in));
    const std::vector<PlotOverlay>& overlays = plot.in.overlays;
    const QString error = name.endsWith(QLatin1String(".svg"))   ? writeSvg(p, overlays, path)
                          : name.endsWith(QLatin1String(".pdf")) ? writePdf(p, overlays, path)
                                                                 : writeCsv(p, overlays, path);
    QCOMPARE(error, QString());
    QVERIFY(QFileInfo(path).size() > 100);
    QCOMPARE(fileText(second), QStringLiteral("old"));
}

QTEST_MAIN(TestVectorExport)
#include "tst_vectorexport.moc"
