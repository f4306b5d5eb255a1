// Overlays drawn into a plot: another graph's phase CTF on this plot's axis and in its units,
// measured points clipped to the plot, legend rows, the cursor readout and the CSV columns.
#include "CsvExport.h"
#include "CtfCurves.h"
#include "CurveReadout.h"
#include "DefaultSet.h"
#include "OwnSeries.h"
#include "PlotOverlay.h"
#include "PlotRenderer.h"
#include "TextFormat.h"
#include "VectorExport.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <cmath>

using namespace aberly;

namespace {

// Starts from the default lens with envelopes shown and both Ef and Es applied, so the plot's own
// legend has two rows (sin*Ef*Es and Ef*Es), which the legend checks below count on.
PlotParameters angstromSet() {
    PlotParameters p = defaultSet();
    p.showEnvelopes = true;
    p.withEf = true;
    p.withEs = true;
    return p;
}

// The same lens in nm (beam convergence as a reciprocal length, so it scales too).
PlotParameters nmTwin(PlotParameters p) {
    p.units.angstrom = false;
    // Lengths shrink by ten from Angstrom to nm, so a defocus of 500 A becomes 50 nm.
    p.defocus /= 10;
    p.defocusSpread /= 10;
    p.beamConvergence *= 10;
    p.wavelength /= 10;
    // The range is a reciprocal length and grows by ten: 0.5 /A becomes 5 /nm.
    p.frequencyRange *= 10;
    return p;
}

// Lays out and samples p as a drawing does.
void sampled(PlotParameters& p) {
    // The 1920 by 1080 screen only bounds the layout. A failing QVERIFY here returns from this
    // helper alone, so the caller goes on with the failure already recorded.
    p.frame = layOutPlot(p, QSize(1920, 1080));
    QVERIFY(sampleCurves(p, windowContentSize(p, p.frame).width(), 0, p.samples));
}

// The curve inputs its drawing would compute, as an overlay source has them.
CurveInputs converted(const PlotParameters& p) {
    // Forwards to curveInputs, giving graph overlays and expected values the same inputs the
    // source's drawing computes.
    return curveInputs(p);
}

// Graph overlays carry a label of "#2 " plus the source's window title, which the readout and CSV
// checks look for. The source's inputs are shared as const, so they are not recomputed from later
// changes to the source.
PlotOverlay graphOverlay(const PlotParameters& source, int style = 0, int sign = 0) {
    PlotOverlay o;
    o.kind = PlotOverlay::Kind::Graph;
    o.label = QStringLiteral("#2 ") + plotWindowTitle(source);
    o.graph = std::make_shared<const CurveInputs>(converted(source));
    o.defocusSign = sign;
    o.style = style;
    return o;
}

// The series is shared by pointer and its vectors are moved in. The fixed label "measured.txt" is
// what the readout check searches for.
PlotOverlay dataOverlay(std::vector<double> k, std::vector<double> v, int style = 1,
                        MeasuredSeries::KUnit unit = MeasuredSeries::KUnit::PlotUnit) {
    auto series = std::make_shared<MeasuredSeries>();
    series->unit = unit;
    series->k = std::move(k);
    series->v = std::move(v);
    PlotOverlay o;
    o.kind = PlotOverlay::Kind::Data;
    o.label = QStringLiteral("measured.txt");
    o.data = series;
    o.style = style;
    return o;
}

// Compares by the sum of absolute channel differences, ignoring alpha. A tolerance of 0 asks for
// the exact RGB, and (250, 0, 0) is 5 away from red.
bool near(QRgb a, QColor b, int tolerance) {
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) +
               std::abs(qBlue(a) - b.blue()) <=
           tolerance;
}

// Pixels of picture near colour c inside r.
int countNear(const QImage& img, const QRect& r, QColor c, int tolerance = 60) {
    int n = 0;
    // Clipping to the picture lets callers pass rectangles that run past it, such as the
    // 1000-pixel-high strips from outsidePlotArea, without reading pixels out of range.
    const QRect inside = r & img.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += near(img.pixel(x, y), c, tolerance);
    return n;
}

// Pixels inside r with a colour of their own: text and grid are black, the overlays are not.
int countColoured(const QImage& img, const QRect& r) {
    int n = 0;
    const QRect inside = r & img.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            // A pixel counts when its largest and smallest channels differ by more than 24. Black,
            // white and grey antialiasing have equal channels and never count, while (200, 200,
            // 230) does.
            n += std::max({qRed(c), qGreen(c), qBlue(c)}) -
                     std::min({qRed(c), qGreen(c), qBlue(c)}) >
                 24;
        }
    return n;
}

// The parts of the picture left of, above and below the plot area, up to the legend column.
QList<QRect> outsidePlotArea(const PlotParameters& p) {
    // These are the pixel rows and columns of the plot area's top, bottom and right edges, mapped
    // from the laid-out frame.
    const int top = plotAreaY(p.frame, 0);
    const int bottom = plotAreaY(p.frame, float(p.frame.height));
    const int right = plotAreaX(p.frame, float(p.frame.width));
    // Above, below and to the left of the plot. The one- or two-pixel gaps keep the frame lines
    // out of the strips, and right + 6 stops short of the legend column, where overlay samples are
    // meant to be coloured.
    return {QRect(0, 0, right + 6, top - 1), QRect(0, bottom + 2, right + 6, 1000),
            QRect(0, 0, plotAreaX(p.frame, 0) - 1, 1000)};
}

// The picture is filled white before rendering, so anything the SVG leaves blank counts as neither
// ink nor colour.
QImage svgPicture(const QString& path, QSize size) {
    QSvgRenderer svg(path);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    svg.render(&g);
    return img;
}

} // namespace

// Needed for QTest::addColumn<PlotParameters> and QFETCH on whole parameter sets.
Q_DECLARE_METATYPE(PlotParameters)

class TestPlotOverlay : public QObject {
    Q_OBJECT
private slots:
    void samplesEqualTheSourcesOwn_data();
    void samplesEqualTheSourcesOwn();
    void convertedIntoTheReceivingUnit_data();
    void convertedIntoTheReceivingUnit();
    void measuredPointsInPlotUnits_data();
    void measuredPointsInPlotUnits();
    void drawnInTheirStylesAndClipped();
    void vectorDrawingIsClippedToo();
    void closedSourceLeavesOnlyANote();
    void legendRowsStayAboveTheCaption();
    void readoutListsOverlays();
    void csvAddsAColumnPerGraph();
};

// The rows cover each envelope combination, C5 with overfocus (negative defocus), the opposite
// defocus sign, and a source in nm with the convergence in mrad.
void TestPlotOverlay::samplesEqualTheSourcesOwn_data() {
    QTest::addColumn<PlotParameters>("source");
    QTest::addColumn<int>("sign");
    const PlotParameters a = angstromSet();
    QTest::newRow("both envelopes") << a << 0;
    PlotParameters p = a;
    p.withEs = false;
    QTest::newRow("Ef only") << p << 0;
    p = a;
    p.showEnvelopes = false;
    QTest::newRow("envelopes chosen, not applied") << p << 0;
    p = a;
    p.c5Mm = 50;
    p.defocus = -300;
    QTest::newRow("C5, overfocus") << p << 0;
    QTest::newRow("sign minus") << a << 1;
    p = nmTwin(a);
    p.units.mrad = true;
    // With mrad the convergence is given directly as 0.4 rather than scaled from the Angstrom
    // value.
    p.beamConvergence = 0.4;
    QTest::newRow("nm, mrad") << p << 1;
}

void TestPlotOverlay::samplesEqualTheSourcesOwn() {
    QFETCH(PlotParameters, source);
    QFETCH(int, sign);
    // A receiving plot of another lens on the same axis: its k are the source's own.
    PlotParameters receiving = source;
    // The receiving plot differs in defocus, voltage and wavelength but keeps the range and units,
    // so its k grid should match, as the comparison two lines down confirms before anything relies
    // on it.
    receiving.defocus = 900;
    receiving.voltageKv = 300;
    receiving.wavelength = source.wavelength * 0.78;
    sampled(receiving);
    PlotParameters own = source;
    sampled(own);
    QCOMPARE(receiving.samples.k, own.samples.k);
    // This is the curve the source draws for this defocus sign, and the overlay must reproduce it
    // exactly: QCOMPARE on double vectors allows no rounding.
    const std::vector<double> drawn = ownPhaseSeries(own, sign);
    QCOMPARE(overlayGraphSamples(*overlaySource(own), sign, receiving.samples.k,
                                 receiving.units.angstrom),
             drawn);
    // Inputs captured again after the drawing (a unit conversion may round them) don't move
    // the overlay off the curve the source shows.
    PlotParameters recaptured = own;
    // Tiny changes to convergence and defocus stand in for re-captured, rounded inputs, and the
    // expected overlay stays the drawn one.
    recaptured.beamConvergence *= 1.001;
    recaptured.defocus += 0.01;
    QCOMPARE(overlayGraphSamples(*overlaySource(recaptured), sign, receiving.samples.k,
                                 receiving.units.angstrom),
             drawn);
    // A source showing the amplitude CTF only still lends its phase CTF.
    PlotParameters cosOnly = own;
    // With the phase curve hidden and only cos shown, the overlay still has to give the sine
    // curve.
    cosOnly.showSin = false;
    cosOnly.showCos = true;
    QCOMPARE(overlayGraphSamples(*overlaySource(cosOnly), sign, receiving.samples.k,
                                 receiving.units.angstrom),
             drawn);
}

// Both directions are checked, so the conversion is tested into nm and back into Angstrom.
void TestPlotOverlay::convertedIntoTheReceivingUnit_data() {
    QTest::addColumn<PlotParameters>("source");
    QTest::addColumn<PlotParameters>("receiving");
    const PlotParameters a = angstromSet();
    QTest::newRow("Angstrom graph into an nm graph") << a << nmTwin(a);
    QTest::newRow("nm graph into an Angstrom graph") << nmTwin(a) << a;
}

void TestPlotOverlay::convertedIntoTheReceivingUnit() {
    QFETCH(PlotParameters, source);
    QFETCH(PlotParameters, receiving);
    // The receiving plot shows the same lens in its own unit, so its own phase CTF is what the
    // converted overlay must give, to rounding.
    sampled(receiving);
    const std::vector<double> expected = ownPhaseSeries(receiving, 0);
    const std::vector<double> overlay =
        overlayGraphSamples(converted(source), 0, receiving.samples.k, receiving.units.angstrom);
    // The sizes are compared first so the loop below indexes both vectors within range.
    QCOMPARE(overlay.size(), expected.size());
    double worst = 0;
    for (size_t i = 0; i < overlay.size(); ++i)
        worst = std::max(worst, std::fabs(overlay[i] - expected[i]));
    QVERIFY2(worst < 1e-9, qPrintable(QString::number(worst)));
    // Without this, two all-zero series would pass the 1e-9 comparison trivially.
    QVERIFY(std::fabs(expected[expected.size() / 2]) > 0.01); // a curve, not zeros
}

void TestPlotOverlay::measuredPointsInPlotUnits_data() {
    QTest::addColumn<bool>("plotInAngstrom");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("normalise");
    QTest::addColumn<QVector<double>>("k");
    QTest::addColumn<QVector<double>>("v");
    // Data: k 0.1, 0.2, 0.9 with values 2, -4, 100.
    const QVector<double> raw{2, -4, 100};
    QTest::newRow("plot's unit") << true << int(MeasuredSeries::KUnit::PlotUnit) << false
                                 << QVector<double>{0.1, 0.2, 0.9} << raw;
    // PerNm data on an Angstrom plot have k divided by ten, so 0.1 /nm lands at 0.01 /A; without
    // normalising, the values pass through unchanged.
    QTest::newRow("1/nm into Angstrom") << true << int(MeasuredSeries::KUnit::PerNm) << false
                                        << QVector<double>{0.01, 0.02, 0.09} << raw;
    // PerAngstrom data on an nm plot have k multiplied by ten, so 0.9 /A lands at 9 /nm.
    QTest::newRow("1/A into nm") << false << int(MeasuredSeries::KUnit::PerAngstrom) << false
                                 << QVector<double>{1, 2, 9} << raw;
    // The normalised rows keep all three points. In the plotted range only 2 and -4 lie at or
    // below 0.5, so the divisor is 4 and 100 becomes 25. After conversion to nm all k lie within
    // 10, so the divisor is 100.
    QTest::newRow("1/A into Angstrom") << true << int(MeasuredSeries::KUnit::PerAngstrom) << false
                                       << QVector<double>{0.1, 0.2, 0.9} << raw;
    // Range 0 ... 0.5: the largest |value| in it is 4; 100 lies beyond the plot.
    QTest::newRow("normalised in the plotted range")
        << true << int(MeasuredSeries::KUnit::PlotUnit) << true << QVector<double>{0.1, 0.2, 0.9}
        << QVector<double>{0.5, -1, 25};
    // The nm plot reaches 10 /nm, so all three points count.
    QTest::newRow("normalised after conversion")
        << false << int(MeasuredSeries::KUnit::PerAngstrom) << true << QVector<double>{1, 2, 9}
        << QVector<double>{0.02, -0.04, 1};
}

// The input points are always k 0.1, 0.2, 0.9 with values 2, -4, 100. The unit column only says
// what unit those k are in.
void TestPlotOverlay::measuredPointsInPlotUnits() {
    QFETCH(bool, plotInAngstrom);
    QFETCH(int, unit);
    QFETCH(bool, normalise);
    PlotParameters p = plotInAngstrom ? angstromSet() : nmTwin(angstromSet());
    // The range sets which points count toward the normalising maximum, not which points are
    // returned.
    p.frequencyRange = plotInAngstrom ? 0.5 : 10;
    sampled(p);
    PlotOverlay o = dataOverlay({0.1, 0.2, 0.9}, {2, -4, 100}, 0, MeasuredSeries::KUnit(unit));
    o.normalise = normalise;
    std::vector<double> gotK;
    std::vector<double> gotV;
    measuredPointsInPlot(o, p, gotK, gotV);
    QFETCH(QVector<double>, k);
    QFETCH(QVector<double>, v);
    // Comparing the counts first keeps the element loop within both vectors.
    QCOMPARE(int(gotK.size()), k.size());
    QCOMPARE(int(gotV.size()), v.size());
    for (int i = 0; i < k.size(); ++i) {
        // qFuzzyCompare cannot compare against exactly zero. None of the expected values here is
        // zero, so a row with a zero would need another check.
        QVERIFY(qFuzzyCompare(gotK[size_t(i)], k[i]));
        QVERIFY(qFuzzyCompare(gotV[size_t(i)], v[i]));
    }
}

void TestPlotOverlay::drawnInTheirStylesAndClipped() {
    PlotParameters p = angstromSet();
    PlotParameters other = angstromSet();
    // A different defocus keeps the overlay curve apart from the plot's own.
    other.defocus = 900;
    DrawInputs in = defaultDrawInputs();
    in.overlays.push_back(graphOverlay(other, 0));
    // Measured points: one far above the plot and one beyond its frequency range.
    in.overlays.push_back(dataOverlay({0.05, 0.1, 0.15, 0.2, 0.7}, {0.2, 40, -0.5, 0.3, 0.1}, 1));
    // drawGraph lays out p.frame as it draws, and the plot-area rectangle below is taken from that
    // layout.
    const DrawOutcome out = drawGraph(p, Drawing::First, in);
    QVERIFY(!out.outOfMemory);
    const QImage& img = out.picture;
    // One is added to the width and height so the last grid column and row fall inside the
    // rectangle.
    const QRect plotArea(plotAreaX(p.frame, 0), plotAreaY(p.frame, 0), p.frame.width + 1,
                         p.frame.height + 1);
    const QColor graphColour = overlayStyle(0).color;
    const QColor dataColour = overlayStyle(1).color;
    QVERIFY(countNear(img, plotArea, graphColour) > 200);
    QVERIFY(countNear(img, plotArea, dataColour) > 20);
    // The value 40 and the point at k 0.7 must not leave any colour outside the plot, which means
    // both are clipped rather than drawn at the edge.
    for (const QRect& r : outsidePlotArea(p))
        QCOMPARE(countColoured(img, r), 0);
    // Legend rows after the plot's own two, their samples in the overlay colours.
    const int row = ownLegendRows(p);
    QCOMPARE(row, 2); // sin*Ef*Es and Ef*Es
    // Legend rows are 20 pixels apart, and the overlays follow the two own rows, so the graph is
    // on row 2 and the data on row 3.
    const int y0 = L_AreaY(p.frame, float(row * 20));
    const int y1 = L_AreaY(p.frame, float((row + 1) * 20));
    const int x0 = L_AreaX(p.frame, 0);
    // The 31-by-3 strip spans the start of the sample line and one row on either side. With
    // tolerance 0 only the exact style colour counts.
    QVERIFY(countNear(img, QRect(x0, y0 - 1, 31, 3), graphColour, 0) > 10);
    QVERIFY(countNear(img, QRect(x0, y1 - 1, 31, 3), dataColour, 0) > 10);
    // The data colour must be absent from the graph's row, so the two overlay rows are neither
    // swapped nor merged.
    QCOMPARE(countNear(img, QRect(x0, y0 - 1, 31, 3), dataColour, 0), 0);
}

void TestPlotOverlay::vectorDrawingIsClippedToo() {
    PlotParameters p = angstromSet();
    DrawInputs in = defaultDrawInputs();
    // The points at -0.1 and 0.6 lie outside the k range, and 30, -30 and 9 lie outside the value
    // range, so only clipping keeps them off the margins.
    in.overlays.push_back(dataOverlay({-0.1, 0.1, 0.2, 0.3, 0.6}, {0, 30, -30, 0.5, 9}, 0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plot.svg"));
    PlotParameters laidOut = p;
    // Lays out and samples without a raster drawing, which is all writeSvg needs.
    QVERIFY(preparePlot(laidOut, Drawing::First, in));
    // An empty returned string is what a successful write is expected to give.
    QCOMPARE(writeSvg(laidOut, in.overlays, path), QString());
    // The SVG is rendered at the window's content size, so its pixel coordinates line up with
    // laidOut.frame.
    const QImage img = svgPicture(path, windowContentSize(laidOut, laidOut.frame));
    const QColor colour = overlayStyle(0).color;
    const QRect plotArea(plotAreaX(laidOut.frame, 0), plotAreaY(laidOut.frame, 0),
                         laidOut.frame.width + 1, laidOut.frame.height + 1);
    QVERIFY(countNear(img, plotArea, colour) > 50);
    for (const QRect& r : outsidePlotArea(laidOut))
        QCOMPARE(countColoured(img, r), 0);
}

void TestPlotOverlay::closedSourceLeavesOnlyANote() {
    PlotParameters plain = angstromSet();
    // The same parameters drawn without overlays serve as a baseline, so the two pictures share
    // one layout and size for the pixel-by-pixel comparison.
    const QImage plainPicture = drawGraph(plain, Drawing::First, defaultDrawInputs()).picture;
    PlotParameters noted = angstromSet();
    DrawInputs in = defaultDrawInputs();
    PlotOverlay closed;
    closed.kind = PlotOverlay::Kind::Closed;
    // A closed source keeps only its label, with no graph or data behind it.
    closed.label = QStringLiteral("#2 Default_900A: closed");
    in.overlays.push_back(closed);
    const QImage notedPicture = drawGraph(noted, Drawing::First, in).picture;
    // Only the legend column differs: no curve, no sample line, just the words.
    const int legendLeft = L_AreaX(noted.frame, 0);
    QRect changed;
    // Builds the bounding box of every differing pixel by uniting one-pixel rectangles.
    for (int y = 0; y < plainPicture.height(); ++y)
        for (int x = 0; x < plainPicture.width(); ++x)
            if (plainPicture.pixel(x, y) != notedPicture.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    QVERIFY(!changed.isEmpty());
    // Changes must start right of where a legend sample line would be drawn.
    QVERIFY(changed.left() > legendLeft + 15); // right of where a sample line would be
    // Nothing changes above half a row before the first overlay row, so the plot, grid and own
    // legend rows are untouched.
    QVERIFY(changed.top() > L_AreaY(noted.frame, float(ownLegendRows(noted) * 20 - 10)));
    // With tolerance 30, no trace of the first overlay style's colour appears anywhere in the
    // picture.
    QCOMPARE(countNear(notedPicture, notedPicture.rect(), overlayStyle(0).color, 30), 0);
}

void TestPlotOverlay::legendRowsStayAboveTheCaption() {
    // A height of 150 gives a short plot whose legend would reach the caption sooner. A height of
    // 300 checks a roomier layout.
    for (int height : {150, 300}) {
        PlotParameters plain = angstromSet();
        plain.plotHeight = height;
        // Showing cos adds an own legend row, so the overlay rows start lower.
        plain.showCos = true;
        const QImage plainPicture = drawGraph(plain, Drawing::First, defaultDrawInputs()).picture;
        PlotParameters crowded = plain;
        DrawInputs in = defaultDrawInputs();
        // Twelve closed overlays with long labels add rows of text only. Enough of them would run
        // past the caption if the rows were not stopped above it.
        for (int i = 0; i < 12; ++i) {
            PlotOverlay o;
            o.kind = PlotOverlay::Kind::Closed;
            o.label = QStringLiteral("#%1 a long title that runs on and on and on").arg(i + 2);
            in.overlays.push_back(o);
        }
        const QImage crowdedPicture = drawGraph(crowded, Drawing::First, in).picture;
        // The caption block, from just above its first line down, is untouched.
        const QFontMetrics fm(plotFont());
        // The rectangle starts one font ascent above the caption's first baseline and is clipped
        // to the picture on the next line.
        const QRect caption(L_AreaX(plain.frame, 0), Data_AreaY(plain.frame, 0) - fm.ascent(), 1000,
                            1000);
        const QRect r = caption & plainPicture.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                QCOMPARE(crowdedPicture.pixel(x, y), plainPicture.pixel(x, y));
    }
}

void TestPlotOverlay::readoutListsOverlays() {
    PlotParameters p = angstromSet();
    PlotParameters other = angstromSet();
    other.defocus = 900;
    // The data run from 1 at k 0.2 to 0 at k 0.3.
    std::vector<PlotOverlay> overlays{graphOverlay(other), dataOverlay({0.2, 0.3}, {1.0, 0.0}, 1)};
    // The drawing is discarded. It is made for the layout and samples it leaves in p, which
    // curveReadout and the sample index below use.
    drawGraph(p, Drawing::First, defaultDrawInputs());
    // Column 280 is k = 0.25: the data there lie half way between 1 and 0.
    const QString text = curveReadout(p, QPoint(280, 100), overlays);
    // Column 280 is 250 of the plot's 500 pixels from its left edge at 30, which is half of the
    // range 0 to 0.5, so k is 0.25. The nearest sample index is k divided by the step.
    const size_t i = size_t(std::lround(0.25 / double(p.samples.step)));
    const double expected =
        overlayGraphSamples(converted(other), 0, {p.samples.k[i]}, true).front();
    QVERIFY2(text.contains(
                 QStringLiteral("#2 Default_900A = %1").arg(FormatSignificantFigures(expected, 4))),
             qPrintable(text));
    // Between 1 at 0.2 and 0 at 0.3, linear interpolation gives 0.5 at 0.25.
    QVERIFY2(text.contains(QLatin1String("measured.txt = 0.5")), qPrintable(text));
    // The overlay lines are appended after the plot's own readout, which must stay unchanged at
    // its start.
    QVERIFY(text.startsWith(curveReadout(p, QPoint(280, 100))));
    // Outside the data's range the data say nothing.
    QVERIFY(!curveReadout(p, QPoint(400, 100), overlays).contains(QLatin1String("measured")));
}

void TestPlotOverlay::csvAddsAColumnPerGraph() {
    PlotParameters p = angstromSet();
    PlotParameters other = nmTwin(angstromSet());
    // The source is in nm, so its column also exercises the conversion into this Angstrom plot.
    other.defocus = 70;
    DrawInputs in = defaultDrawInputs();
    PlotOverlay a = graphOverlay(other, 0, 0);
    // The expected header shows '#' turned into "graph" and the comma and quotes turned into
    // underscores, so the label cannot split the CSV field.
    a.label = QStringLiteral("#2 odd, \"named\"");
    PlotOverlay closed;
    closed.kind = PlotOverlay::Kind::Closed;
    closed.label = QStringLiteral("#3 gone: closed");
    // Of the four overlays only the two graphs add columns, so the data and closed entries add
    // nothing and the header has seven fields.
    in.overlays = {a, dataOverlay({0.1}, {1}, 1), closed, graphOverlay(angstromSet(), 3)};
    PlotParameters laidOut = p;
    QVERIFY(preparePlot(laidOut, Drawing::First, in));
    const QStringList lines =
        samplesCsv(laidOut, in.overlays).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(),
             QStringLiteral("k,sin,cos,Ef,Es,graph2 odd_ _named_,graph2 Default_500A"));
    // There is one header line plus samples for indices 0 through count inclusive, which makes
    // count + 2 lines.
    QCOMPARE(lines.size(), laidOut.samples.count + 2);
    const std::vector<double> first =
        overlayGraphSamples(converted(other), 0, laidOut.samples.k, true);
    const std::vector<double> second =
        overlayGraphSamples(converted(angstromSet()), 0, laidOut.samples.k, true);
    // The index count reaches the last line, which checks that the final sample is written too.
    for (int i : {0, 1, 250, laidOut.samples.count}) {
        const QStringList fields = lines[i + 1].split(QLatin1Char(','));
        QCOMPARE(fields.size(), 7);
        // The fields must match Str's formatting exactly, so the CSV number format is tested along
        // with the values.
        QCOMPARE(fields[5], Str(first[size_t(i)]));
        QCOMPARE(fields[6], Str(second[size_t(i)]));
    }
}

QTEST_MAIN(TestPlotOverlay)
#include "tst_plotoverlay.moc"
