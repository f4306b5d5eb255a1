// The drawing sequence: grid, labels, legend, caption, curves in their styles, title and the
// out-of-memory path, checked on rendered pictures.
#include "AberrationLine.h"
#include "CtfCurves.h"
#include "DefaultSet.h"
#include "PlotInfo.h"
#include "PlotRenderer.h"
#include "TextFormat.h"
#include "ThonPicture.h"

#include <QFontMetrics>
#include <QtTest>

using namespace aberly;

Q_DECLARE_METATYPE(aberly::Aberration)

namespace {

// The pixel coordinates in these tests assume this default layout: a 760-by-345 picture and a plot
// area from 30 to 530 across and 30 to 330 down.
PlotParameters fixedSet() {
    return defaultSet();
}

// Both checks compare exactly, so an antialiased pixel is neither white nor black.
bool isWhite(QRgb c) {
    return c == qRgb(255, 255, 255);
}
bool isBlack(QRgb c) {
    return c == qRgb(0, 0, 0);
}

// Dark pixels' bounding box inside r.
QRect inkBox(const QImage& img, const QRect& r) {
    // Pixels with a grey level under 128 count as ink. The box starts empty and stays empty when
    // no ink is found.
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestPlotRenderer : public QObject {
    Q_OBJECT
private slots:
    void gridLinesAtQuarters();
    void frequencyLabelsEndAtTheirGridLine();
    void curveOfWidthThreeUnderTheGrid();
    void curvePixelAtComputedPosition();
    void legendLabels_data();
    void legendLabels();
    void legendRowsAndSamples_data();
    void legendRowsAndSamples();
    void captionRows_data();
    void captionRows();
    void aRowAtMagnitudeZeroIsNotInUse_data();
    void aRowAtMagnitudeZeroIsNotInUse();
    void captionWritesTheParameterWindowsNotation_data();
    void captionWritesTheParameterWindowsNotation();
    void captionSaysTheDirection();
    void windowTitle();
    void firstDrawingCopiesStyles();
    void intToColor_data();
    void intToColor();
    void cutEx_data();
    void cutEx();
    void outOfMemoryStopsAndRecovers();
    void unsampledPlotStillDrawsFrame();
    void titleStaysOverThePlot_data();
    void titleStaysOverThePlot();
};

void TestPlotRenderer::gridLinesAtQuarters() {
    PlotParameters p = fixedSet();
    const DrawOutcome out = drawGraph(p, Drawing::First, defaultDrawInputs());
    QVERIFY(!out.outOfMemory && out.sampled);
    const QImage& img = out.picture;
    QCOMPARE(img.size(), QSize(760, 345));
    // Columns 125 pixels apart quarter the 500-pixel width, and rows 75 apart quarter the
    // 300-pixel height. The middle row, 180, is the zero line.
    for (int x : {30, 155, 280, 405, 530})
        for (int y = 30; y <= 330; ++y)
            QVERIFY2(isBlack(img.pixel(x, y)),
                     qPrintable(QStringLiteral("column %1 row %2").arg(x).arg(y)));
    for (int y : {30, 105, 180, 255, 330})
        for (int x = 30; x <= 530; ++x)
            QVERIFY2(isBlack(img.pixel(x, y)),
                     qPrintable(QStringLiteral("row %1 col %2").arg(y).arg(x)));
    // Nothing but labels left of the plot area's label column and below the bottom margin.
    QVERIFY(isWhite(img.pixel(2, 200)));
    QVERIFY(isWhite(img.pixel(300, 340)));
}

void TestPlotRenderer::frequencyLabelsEndAtTheirGridLine() {
    PlotParameters p = fixedSet();
    const QImage pPicture = drawGraph(p, Drawing::First, defaultDrawInputs()).picture;
    const QImage& img = pPicture;
    // 0.375 rounds to "0.38" at two significant figures.
    QCOMPARE(FormatSignificantFigures(0.5 * 6 / 8, 2), QStringLiteral("0.38"));
    // "0.5" ends at column 530 and stands on the zero line (baseline row 180).
    const QRect label = inkBox(img, QRect(480, 160, 50, 20)); // rows 160 ... 179
    QVERIFY(!label.isEmpty());
    // The label must end within ten columns before the grid line at 530 and within five rows above
    // the baseline at 180.
    QVERIFY(label.right() <= 529);
    QVERIFY(label.right() >= 520);
    QVERIFY(label.bottom() <= 179);
    QVERIFY(label.bottom() >= 175);
    // CTF labels end at the left edge of the plot area; "1" stands above the top grid line.
    const QRect one = inkBox(img, QRect(0, 15, 30, 15));
    QVERIFY(!one.isEmpty());
    QVERIFY(one.right() <= 29);
    QVERIFY(one.bottom() <= 29);
}

void TestPlotRenderer::curveOfWidthThreeUnderTheGrid() {
    PlotParameters p = fixedSet();
    // With no C3 and no defocus the phase CTF is zero everywhere, so the curve lies exactly on the
    // zero line at row 180.
    p.c3Mm = 0;
    p.defocus = 0; // chi = 0: the phase CTF is the zero line
    LineStyles styles;
    // Colour number 255 is pure red, as the intToColor rows show.
    styles[Series::Sin].color = 255;
    styles[Series::Sin].width = 2;
    const QImage pPicture = drawGraph(p, Drawing::First, defaultDrawInputs(styles)).picture;
    const QImage& img = pPicture;
    // The row just above the zero line must be pure red, which means the wide curve spreads over
    // its neighbours.
    QCOMPARE(img.pixel(100, 179), qRgb(255, 0, 0));
    QVERIFY(isBlack(img.pixel(100, 180))); // the grid line lies over the curve
    // White at rows 176 and 183 bounds the curve to rows 177 to 182.
    QVERIFY(isWhite(img.pixel(100, 176)));
    QVERIFY(isWhite(img.pixel(100, 183)));
    int reddish = 0;
    for (int y = 176; y <= 183; ++y) {
        const QColor c = img.pixelColor(100, y);
        // A red channel exceeding green by more than 60 also catches antialiased red pixels.
        if (c.red() > c.green() + 60)
            ++reddish;
    }
    QVERIFY(reddish >= 2 && reddish <= 3); // three pixels wide, one of them under the grid
    // Width code 0: one pixel, which antialiasing may spread over two rows at most.
    styles[Series::Sin].width = 0;
    PlotParameters thin = fixedSet();
    thin.c3Mm = 0;
    thin.defocus = 0;
    const QImage thinPicture = drawGraph(thin, Drawing::First, defaultDrawInputs(styles)).picture;
    int thinRows = 0;
    // Row 180 is skipped because the grid line is black there whatever the curve does.
    for (int y = 176; y <= 183; ++y)
        if (!isWhite(thinPicture.pixel(100, y)) && y != 180)
            ++thinRows;
    QVERIFY(thinRows <= 1);
}

void TestPlotRenderer::curvePixelAtComputedPosition() {
    PlotParameters p = fixedSet();
    LineStyles styles;
    // The blue channel sits in the third byte of the colour number.
    styles[Series::Sin].color = 16711680; // blue
    const QImage pPicture = drawGraph(p, Drawing::First, defaultDrawInputs(styles)).picture;
    // Sample 450 lies between grid columns; its pixel is the map of (k magX, center - v magY).
    const size_t i = 450;
    const int x = plotAreaX(p.frame, float(p.samples.k[i] * p.frame.pixelsPerK));
    // Screen y grows downward, so the value is negated before the axis row is added.
    const int y = plotAreaY(
        p.frame, float(-(seriesValues(p, p.samples, Series::Sin)[i] * p.frame.pixelsPerValue) +
                       p.frame.axisY));
    QVERIFY(x > 280 && x < 405);
    bool found = false;
    // Rows y-1 to y+1 are searched to allow for rounding and antialiasing.
    for (int dy = -1; dy <= 1 && !found; ++dy) {
        const QColor c = pPicture.pixelColor(x, y + dy);
        found = c.blue() > 200 && c.red() < 200 && c.blue() > c.red() + 40;
    }
    QVERIFY2(found, qPrintable(QStringLiteral("no blue near %1,%2").arg(x).arg(y)));
}

void TestPlotRenderer::legendLabels_data() {
    // Each row's flag value is built from these bits; 31 sets all five.
    QTest::addColumn<int>("flags"); // sin cos env ef es as bits 1 2 4 8 16
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("all") << 31 << QStringList{"sin*Ef*Es", "cos*Ef*Es", "Ef*Es"};
    // With sin off its label is empty. With envelopes shown and only Es chosen, cos and the
    // envelope name Es alone.
    QTest::newRow("cos with Es") << (2 | 4 | 16) << QStringList{"", "cos*Es", "Es"};
    // Ef chosen while envelopes are not shown leaves the sin and cos labels bare and the envelope
    // label empty.
    QTest::newRow("Ef without env") << (1 | 2 | 8) << QStringList{"sin", "cos", ""};
    // Envelopes are shown, but with neither Ef nor Es chosen there is nothing to name.
    QTest::newRow("env alone") << (1 | 4) << QStringList{"sin", "", ""};
    QTest::newRow("Ef only") << (4 | 8) << QStringList{"", "", "Ef"};
}

void TestPlotRenderer::legendLabels() {
    QFETCH(int, flags);
    QFETCH(QStringList, labels);
    // A default-constructed set is enough, because only these five flags affect the labels.
    PlotParameters p;
    p.showSin = flags & 1;
    p.showCos = flags & 2;
    p.showEnvelopes = flags & 4;
    p.withEf = flags & 8;
    p.withEs = flags & 16;
    QCOMPARE(legendLabel(p, Series::Sin), labels[0]);
    QCOMPARE(legendLabel(p, Series::Cos), labels[1]);
    QCOMPARE(legendLabel(p, Series::Envelope), labels[2]);
}

void TestPlotRenderer::legendRowsAndSamples_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("seg");
    QTest::addColumn<int>("step");
    // In the large plot, sample lines are 30 pixels long and rows 20 apart. Below that height the
    // rows close to 15 apart, and below that width the lines shorten to 15 pixels.
    QTest::newRow("large") << 500 << 300 << 30 << 20;
    QTest::newRow("199 high") << 500 << 199 << 30 << 15;
    QTest::newRow("249 wide") << 249 << 300 << 15 << 20;
}

void TestPlotRenderer::legendRowsAndSamples() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, seg);
    QFETCH(int, step);
    PlotParameters p = fixedSet();
    p.plotWidth = w;
    p.plotHeight = h;
    // Three curves shown give three own legend rows to check.
    p.showCos = p.showEnvelopes = p.withEf = true;
    const QImage pPicture = drawGraph(p, Drawing::First, defaultDrawInputs()).picture;
    const int x0 = L_AreaX(p.frame, 0);
    // Rows 0, 1, 2: black, blue and red sample lines, one pixel high, seg pixels long.
    const QRgb colours[] = {qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)};
    for (int r = 0; r < 3; ++r) {
        const int y = L_AreaY(p.frame, float(r * step));
        // Both ends, x0 and x0 + seg, are coloured, so the line covers seg + 1 pixels.
        QCOMPARE(pPicture.pixel(x0, y), colours[r]);
        QCOMPARE(pPicture.pixel(x0 + seg, y), colours[r]);
        // White above and below the line's middle means the sample line is one pixel high.
        QVERIFY(isWhite(pPicture.pixel(x0 + seg / 2, y - 1)));
        QVERIFY(isWhite(pPicture.pixel(x0 + seg / 2, y + 1)));
    }
}

void TestPlotRenderer::captionRows_data() {
    QTest::addColumn<bool>("angstrom");
    QTest::addColumn<bool>("mrad");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("Angstrom") << true << false
                              << QStringList{"Cs=1.2 mm", "C5=0 mm",    "Z=500 A",
                                             "DZ=30 A",   "DQ=0.01 /A", "A.V=200 kV"};
    // Only the unit flags change, so the numbers stay the same and only the unit words change: nm
    // for lengths and mrad for the convergence.
    QTest::newRow("nm with mrad") << false << true
                                  << QStringList{"Cs=1.2 mm", "C5=0 mm",      "Z=500 nm",
                                                 "DZ=30 nm",  "DQ=0.01 mrad", "A.V=200 kV"};
}

void TestPlotRenderer::captionRows() {
    QFETCH(bool, angstrom);
    QFETCH(bool, mrad);
    QFETCH(QStringList, rows);
    PlotParameters p = fixedSet();
    p.units.angstrom = angstrom;
    p.units.mrad = mrad;
    for (int r = 0; r < 6; ++r)
        QCOMPARE(captionRow(p, r), rows[r]);
    QCOMPARE(aberly::captionRows(p), rows); // the one caption the picture and the files show
}

void TestPlotRenderer::aRowAtMagnitudeZeroIsNotInUse_data() {
    QTest::addColumn<Aberration>("row");
    QTest::addColumn<double>("azimuth");
    // Each row clears one magnitude while leaving a nonzero azimuth, which must not bring the row
    // into use.
    QTest::newRow("C21 cleared, azimuth 15") << Aberration::C21 << 15.0;
    QTest::newRow("C34 cleared, azimuth -45") << Aberration::C34 << -45.0;
    QTest::newRow("C56 cleared, azimuth 30") << Aberration::C56 << 30.0;
    QTest::newRow("astigmatism cleared, azimuth 30") << Aberration::A1 << 30.0;
}

void TestPlotRenderer::aRowAtMagnitudeZeroIsNotInUse() {
    QFETCH(Aberration, row);
    QFETCH(double, azimuth);
    PlotParameters without = fixedSet();
    without.showEnvelopes = without.withEf = without.withEs = true;
    PlotParameters with = without;
    // Astigmatism is cleared by changing only its azimuth on the default lens. The other rows get
    // magnitude 0 with the azimuth.
    if (row == Aberration::A1)
        with.astigmatismAzimuthDeg = azimuth;
    else
        with.corrector[row] = {0, azimuth};
    QVERIFY(!with.corrector.inUse(row));
    // The caption, --info and the file's sixth line are those of the lens without it.
    QCOMPARE(aberly::captionRows(with), aberly::captionRows(without));
    QCOMPARE(plotInfoText(with, defaultDrawInputs()), plotInfoText(without, defaultDrawInputs()));
    QVERIFY(!usesAberrationLine(with.corrector, with.focusSpread));
    QCOMPARE(aberrationLineText(with.corrector, with.focusSpread),
             aberrationLineText(without.corrector, without.focusSpread));
    // The phase function takes no order for it: chi, bit for bit; the 2D view's note is silent.
    const PhaseFunction a = phaseFunction(curveInputs(with), 0);
    const PhaseFunction b = phaseFunction(curveInputs(without), 0);
    // At (0.6k, 0.8k) the length is k, since 0.36 + 0.64 = 1, and the direction is off the axes,
    // where an azimuth would show. The comparison is exact.
    for (double k : {0.05, 0.2, 0.45})
        QVERIFY(a.chi(k * 0.6, k * 0.8) == b.chi(k * 0.6, k * 0.8));
    QCOMPARE(thonOddAberrationNote(thonInputs(with, 0)), QString());
    // And the picture is the same, byte for byte.
    const DrawOutcome drawnWith = drawGraph(with, Drawing::First, defaultDrawInputs());
    const DrawOutcome drawnWithout = drawGraph(without, Drawing::First, defaultDrawInputs());
    // Without this check, two null pictures would compare equal.
    QVERIFY(!drawnWith.picture.isNull());
    QCOMPARE(drawnWith.picture, drawnWithout.picture);
}

void TestPlotRenderer::captionWritesTheParameterWindowsNotation_data() {
    QTest::addColumn<bool>("haider");
    QTest::addColumn<bool>("angstrom");
    QTest::addColumn<QStringList>("rows");
    // C21 = 3 B2, C32 = 4 S3, C52 = 6 S5; C23 = A2 and C56 = A5 keep their magnitudes.
    QTest::newRow("Krivanek") << false << true
                              << QStringList{"C21=120 nm @ 15 deg", "C23=35 nm @ 80 deg",
                                             "C32=2 um @ 0 deg", "C52=1.8 mm @ 10 deg"};
    QTest::newRow("Haider") << true << true
                            << QStringList{"B2=40 nm @ 15 deg", "A2=35 nm @ 80 deg",
                                           "S3=0.5 um @ 0 deg", "S5=0.3 mm @ 10 deg"};
    QTest::newRow("Haider, nm graph") << true << false
                                      << QStringList{"B2=40 nm @ 15 deg", "A2=35 nm @ 80 deg",
                                                     "S3=0.5 um @ 0 deg", "S5=0.3 mm @ 10 deg"};
}

void TestPlotRenderer::captionWritesTheParameterWindowsNotation() {
    QFETCH(bool, haider);
    QFETCH(bool, angstrom);
    QFETCH(QStringList, rows);
    PlotParameters p = fixedSet();
    p.units.angstrom = angstrom;
    p.haiderNotation = haider;
    // The magnitudes are given in Angstrom. For example, 1200 A is 120 nm, and as B2 it is a third
    // of that, 40 nm. 2e4 A is 2 um, and S3 is a quarter, 0.5 um.
    p.corrector[Aberration::C21] = {1200, 15};
    p.corrector[Aberration::C23] = {350, 80};
    p.corrector[Aberration::C32] = {2e4, 0};
    // 1.8e7 A is 1.8 mm, and S5 is a sixth of it, 0.3 mm.
    p.corrector[Aberration::C52] = {1.8e7, 10};
    // The first six rows are the basic lens rows, so the corrector rows start at index 6.
    QCOMPARE(aberly::captionRows(p).mid(6), rows);
    // C32 is the third corrector row set here, after C21 and C23, so its row is 6 + 2.
    QCOMPARE(correctorCaptionRow(p, Aberration::C32), 8);
}

void TestPlotRenderer::captionSaysTheDirection() {
    PlotParameters p = fixedSet();
    const QStringList mean = aberly::captionRows(p);
    const QImage meanPicture = drawGraph(p, Drawing::First, defaultDrawInputs()).picture;
    p.curvesAlongAzimuth = true;
    p.curveAzimuthDeg = 17;
    // The direction row is appended after the mean's rows, so none of them moves.
    QCOMPARE(aberly::captionRows(p), mean + QStringList{"along 17 deg"});
    p.curveAzimuthDeg = -22.5;
    QCOMPARE(aberly::captionRows(p).last(), QStringLiteral("along -22.5 deg"));
    // Drawn below the other rows, where the mean's picture has none.
    const QImage picture = drawGraph(p, Drawing::First, defaultDrawInputs()).picture;
    // The seventh caption row, index 6, lies on the 20-pixel row pitch below the data area's
    // origin.
    const int y = Data_AreaY(p.frame, float(6 * 20));
    const QRect row(Data_AreaX(p.frame, 0), y - 10, 60, 12);
    // The picture must contain the box so inkBox reads only real pixels.
    QVERIFY(picture.rect().contains(row));
    QVERIFY(inkBox(picture, row).width() > 30);
    // The mean's picture may not reach this row at all. If it does, the box must be blank there.
    QVERIFY(!meanPicture.rect().contains(row) || inkBox(meanPicture, row).isEmpty());
    // Back to the mean: the caption it always had.
    p.curvesAlongAzimuth = false;
    QCOMPARE(aberly::captionRows(p), mean);
}

void TestPlotRenderer::windowTitle() {
    PlotParameters p = fixedSet();
    // The title joins the file name, the defocus and the length unit: Default with 500 in Angstrom
    // gives "Default_500A".
    QCOMPARE(drawGraph(p, Drawing::First, defaultDrawInputs()).windowTitle,
             QStringLiteral("Default_500A"));
    p.fileName = QStringLiteral("sample");
    p.defocus = -1;
    p.units.angstrom = false;
    // The defocus keeps its sign, and nm is written out in full.
    QCOMPARE(plotWindowTitle(p), QStringLiteral("sample_-1nm"));
}

void TestPlotRenderer::firstDrawingCopiesStyles() {
    PlotParameters p = fixedSet();
    LineStyles current;
    current[Series::Cos].width = 2;
    // The first drawing copies the styles passed in into p.styles.
    drawGraph(p, Drawing::First, defaultDrawInputs(current));
    QVERIFY(p.styles == current);
    // A later drawing ignores the styles passed in and keeps those stored in p.
    drawGraph(p, Drawing::Again,
              defaultDrawInputs(LineStyles::builtInDefaults())); // later drawings keep their own
    QVERIFY(p.styles == current);
}

void TestPlotRenderer::intToColor_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QColor>("colour");
    // Red comes from the lowest byte, green from the next and blue from the third, so 5649426
    // splits into 18, 52 and 86.
    QTest::newRow("red") << 255 << QColor(255, 0, 0);
    QTest::newRow("green") << 65280 << QColor(0, 255, 0);
    QTest::newRow("blue") << 16711680 << QColor(0, 0, 255);
    QTest::newRow("white") << 16777215 << QColor(255, 255, 255);
    QTest::newRow("mixed") << 5649426 << QColor(18, 52, 86);
    QTest::newRow("beyond 24 bits stays a colour") << 99999999 << QColor(255, 224, 255);
    QTest::newRow("negative is black") << -5 << QColor(0, 0, 0);
}

void TestPlotRenderer::intToColor() {
    QFETCH(int, n);
    QTEST(IntToColor(n), "colour");
}

void TestPlotRenderer::cutEx_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Everything from the last dot on is removed, so a leading dot leaves nothing and a name with
    // no dot is unchanged.
    QTest::newRow("two dots") << "a.b.c"
                              << "a.b";
    QTest::newRow("trailing dot") << "name."
                                  << "name";
    QTest::newRow("hidden") << ".hidden"
                            << "";
    QTest::newRow("plain") << "plain"
                           << "plain";
}

void TestPlotRenderer::cutEx() {
    QFETCH(QString, text);
    QTEST(CutEx(text), "expected");
}

void TestPlotRenderer::outOfMemoryStopsAndRecovers() {
    PlotParameters p = fixedSet();
    DrawInputs in = defaultDrawInputs();
    // The oversized screen and plot make the picture too large to allocate.
    in.screen = QSize(40000, 40000);
    p.plotWidth = 30000;
    p.plotHeight = 30000;
    const DrawOutcome out = drawGraph(p, Drawing::First, in);
    QVERIFY(out.outOfMemory);
    // The failure is recorded both in the outcome and in p, and no title is produced.
    QVERIFY(p.outOfmemory);
    QVERIFY(out.windowTitle.isEmpty());
    p.outOfmemory = false; // what Draw and Redraw do before drawing again
    p.plotWidth = 500;
    p.plotHeight = 300;
    // After the flag is cleared and a normal size is set, a repeat drawing succeeds and gives the
    // usual title.
    const DrawOutcome again = drawGraph(p, Drawing::Again, in);
    QVERIFY(!again.outOfMemory);
    QCOMPARE(again.windowTitle, QStringLiteral("Default_500A"));
}

void TestPlotRenderer::unsampledPlotStillDrawsFrame() {
    PlotParameters p = fixedSet();
    // A zero range leaves nothing to sample, so sampling fails.
    p.frequencyRange = 0;
    const DrawOutcome out = drawGraph(p, Drawing::First, defaultDrawInputs());
    QVERIFY(!out.sampled);
    QVERIFY(!out.outOfMemory);
    // Column 155 is the first quarter grid line, drawn even with no samples.
    QVERIFY(isBlack(out.picture.pixel(155, 100))); // the grid is there, no curve
}

void TestPlotRenderer::titleStaysOverThePlot_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("plotWidth");
    QTest::addColumn<bool>("cut");
    const QString longTitle =
        QStringLiteral("Objective lens of the 300 kV microscope, session of the 12th, grid 4");
    QTest::newRow("short title") << QStringLiteral("CTF") << 500 << false;
    QTest::newRow("long title, wide plot") << longTitle << 1200 << false;
    // The long title exceeds a 200-pixel plot and must be cut. At 1200 pixels it fits whole.
    QTest::newRow("long title, smallest plot") << longTitle << 200 << true;
    // A single word has no space to break at, so only cutting can keep it over the plot.
    QTest::newRow("one long word, small plot") << QString(60, QLatin1Char('W')) << 240 << true;
}

void TestPlotRenderer::titleStaysOverThePlot() {
    // The title is centred over the plot; one wider than the plot is cut to its width instead of
    // running off the picture and into the legend.
    QFETCH(QString, title);
    QFETCH(int, plotWidth);
    QFETCH(bool, cut);
    PlotParameters p = fixedSet();
    p.title = title;
    p.plotWidth = plotWidth;
    // A height of 400 gives a top margin where only the title is drawn.
    p.plotHeight = 400; // margins wide enough that the title band holds nothing else
    const DrawOutcome pDrawn = drawGraph(p, Drawing::First, defaultDrawInputs());
    QVERIFY(!pDrawn.outOfMemory);
    const QImage& img = pDrawn.picture;
    // The band from the top of the picture to just above the highest axis label.
    const int bandBottom = plotAreaY(p.frame, 0) - QFontMetrics(plotFont()).ascent() - 1;
    QVERIFY(bandBottom > T_AreaY(p.frame, 0));
    const QRect ink = inkBox(img, QRect(0, 0, img.width(), bandBottom));
    QVERIFY(!ink.isEmpty());
    const int left = plotAreaX(p.frame, 0);
    // titleWidth sets the span the title may use. The last column inside that span is one before
    // its end.
    const int right = plotAreaX(p.frame, float(p.frame.titleWidth)) - 1;
    QVERIFY2(ink.left() >= left && ink.right() <= right,
             qPrintable(QStringLiteral("title ink %1 .. %2, plot %3 .. %4")
                            .arg(ink.left())
                            .arg(ink.right())
                            .arg(left)
                            .arg(right)));
    // The midpoints of the ink and of the plot span may differ by at most 4 pixels.
    QVERIFY(qAbs((ink.left() + ink.right()) / 2 - (left + right) / 2) <= 4);
    // A title that fits is drawn whole: about as wide as the text.
    const int width = QFontMetrics(plotFont()).horizontalAdvance(title);
    if (!cut)
        QVERIFY(ink.width() >= width - 4);
    else
        QVERIFY(ink.width() > p.frame.titleWidth / 2); // cut, not dropped
}

QTEST_MAIN(TestPlotRenderer)
#include "tst_plotrenderer.moc"
