// The layout step: size limits, layout metrics, window content size and the coordinate maps.
#include "PlotLayout.h"
#include "PlotParameters.h"

#include <QtTest>

using namespace aberly;

class TestPlotLayout : public QObject {
    Q_OBJECT
private slots:
    void layoutMetrics_data();
    void layoutMetrics();
    void sizeCorrections_data();
    void sizeCorrections();
    void mapsPlaceAreas();
    void largestPlotFitsItsArea_data();
    void largestPlotFitsItsArea();
};

// Each row gives a plot size and the expected layout. In every row the caption offset is half the
// height, the content width is w + lW + 160, and the content height is h + 3 * yMarg. The 249 and
// 250 rows show the legend column growing from 90 to 100, so the content width jumps by 11 for one
// pixel.
void TestPlotLayout::layoutMetrics_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("yMarg");
    QTest::addColumn<int>("lH");
    QTest::addColumn<int>("lW");
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QPoint>("panel");
    // The step panel's heading lies 20 pixels above the first step row, which is centred on
    // the first caption row (baseline 180 at 500 x 300, 96 at 240 x 160).
    QTest::newRow("500 x 300") << 500 << 300 << 15 << 150 << 100 << QSize(760, 345)
                               << QPoint(650, 146);
    QTest::newRow("240 x 160") << 240 << 160 << 8 << 80 << 90 << QSize(490, 184) << QPoint(390, 65);
    QTest::newRow("249 wide") << 249 << 300 << 15 << 150 << 90 << QSize(499, 345)
                              << QPoint(399, 146);
    QTest::newRow("250 wide") << 250 << 300 << 15 << 150 << 100 << QSize(510, 345)
                              << QPoint(400, 146);
}

void TestPlotLayout::layoutMetrics() {
    QFETCH(int, w);
    QFETCH(int, h);
    PlotParameters p;
    p.plotWidth = w;
    p.plotHeight = h;
    SizeCorrection c;
    // A 1920 x 1080 screen leaves these sizes within the limits, which the next check confirms.
    p.frame = layOutPlot(p, QSize(1920, 1080), &c);
    QVERIFY(!c.widthChanged && !c.heightChanged);
    QTEST(p.frame.margin, "yMarg");
    QTEST(p.frame.captionOffset, "lH");
    QTEST(p.frame.legendWidth, "lW");
    QCOMPARE(p.frame.titleWidth, w);
    QTEST(windowContentSize(p, p.frame), "content");
    QTEST(stepPanelPosition(p.frame), "panel");
    // A blank picture of the content size must come back with that size and be white at its
    // top-left pixel.
    const QImage picture = blankPicture(windowContentSize(p, p.frame));
    QCOMPARE(picture.size(), windowContentSize(p, p.frame));
    QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::white));
}

void TestPlotLayout::sizeCorrections_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("wChanged");
    QTest::addColumn<bool>("hChanged");
    QTest::addColumn<int>("newW");
    QTest::addColumn<int>("newH");
    // On a 1440 x 900 screen, widths beyond it become 1440, heights beyond it become 900, and
    // negative sizes come back as 200 x 150.
    const QSize screen(1440, 900);
    QTest::newRow("within limits") << 500 << 300 << screen << false << false << 500 << 300;
    QTest::newRow("width 200 is raised") << 200 << 300 << screen << true << false << 200 << 300;
    QTest::newRow("small both") << 100 << 150 << screen << true << true << 200 << 150;
    QTest::newRow("wider than screen") << 5000 << 300 << screen << true << false << 1440 << 300;
    QTest::newRow("taller than screen") << 500 << 2000 << screen << false << true << 500 << 900;
    QTest::newRow("negative") << -5 << -5 << screen << true << true << 200 << 150;
}

void TestPlotLayout::sizeCorrections() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QSize, screen);
    PlotParameters p;
    p.plotWidth = w;
    p.plotHeight = h;
    SizeCorrection c;
    p.frame = layOutPlot(p, screen, &c);
    QTEST(c.widthChanged, "wChanged");
    QTEST(c.heightChanged, "hChanged");
    QTEST(c.width, "newW");
    QTEST(c.height, "newH");
    // The frame carries the corrected size, not the requested one.
    QCOMPARE(p.frame.width, c.width);
    QCOMPARE(p.frame.height, c.height);
}

void TestPlotLayout::mapsPlaceAreas() {
    PlotParameters p;
    p.plotWidth = 500;
    p.plotHeight = 300;
    p.frame = layOutPlot(p, QSize(1920, 1080));
    // At 500 x 300 the plot area starts at 30 on both axes and spans exactly the plot size, so x
    // 500 maps to 530 and y 300 to 330.
    QCOMPARE(plotAreaX(p.frame, 0), 30);
    QCOMPARE(plotAreaX(p.frame, 500), 530);
    QCOMPARE(plotAreaY(p.frame, 0), 30);    // value 1
    QCOMPARE(plotAreaY(p.frame, 300), 330); // value -1
    QCOMPARE(T_AreaY(p.frame, 0), 20);
    // The legend area starts at x 540, 10 pixels right of the plot area's right edge and level
    // with its top. The data area starts 150 lower, at y 180.
    QCOMPARE(QPoint(L_AreaX(p.frame, 0), L_AreaY(p.frame, 0)), QPoint(540, 30));
    QCOMPARE(QPoint(Data_AreaX(p.frame, 0), Data_AreaY(p.frame, 0)), QPoint(540, 180));
    // The result is capped at 1000000 rather than overflowing an int.
    QCOMPARE(plotAreaY(p.frame, 1e30f), 1000000); // far off the picture, still a drawable pixel
}

// Each area is the space a window's content may fill.
void TestPlotLayout::largestPlotFitsItsArea_data() {
    QTest::addColumn<QSize>("area");
    QTest::newRow("1920 x 1080 screen, window at 7, 80 with a menu bar") << QSize(1913, 978);
    QTest::newRow("3840 x 2160") << QSize(3840, 2160);
    QTest::newRow("800 x 600") << QSize(793, 499);
    QTest::newRow("narrow: legend column of 90") << QSize(498, 400);
    QTest::newRow("odd heights") << QSize(1000, 1001);
}

void TestPlotLayout::largestPlotFitsItsArea() {
    // The largest plot's window content fits the area; a plot one pixel wider or taller would
    // not.
    QFETCH(QSize, area);
    // Laid out on a 100000 square screen, so no size correction changes the plot being measured.
    const auto content = [](QSize plot) {
        PlotParameters p;
        p.plotWidth = plot.width();
        p.plotHeight = plot.height();
        p.frame = layOutPlot(p, QSize(100000, 100000));
        return windowContentSize(p, p.frame);
    };
    const QSize largest = largestPlotSize(area);
    const QSize fitted = content(largest);
    QVERIFY2(fitted.width() <= area.width() && fitted.height() <= area.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(fitted.width()).arg(fitted.height())));
    // Growing by one pixel in either direction must overflow, which shows largestPlotSize returns
    // the maximum, not merely a size that fits.
    QVERIFY(content(largest + QSize(1, 0)).width() > area.width());
    QVERIFY(content(largest + QSize(0, 1)).height() > area.height());
    // Never below the smallest plot, even where that does not fit.
    QCOMPARE(largestPlotSize(QSize(300, 100)), QSize(200, 150));
}

// QTEST_GUILESS_MAIN creates only a core application object, as no widgets are used here.
QTEST_GUILESS_MAIN(TestPlotLayout)
#include "tst_plotlayout.moc"
