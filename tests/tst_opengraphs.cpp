// The open graphs document on its own: graphs added, changed and removed with the signals that
// say so, later graphs renumbered with their overlays, files and changes, and the overlays of a
// graph following the graphs they show.
#include "DefaultSet.h"
#include "OpenGraphs.h"

#include <QSignalSpy>
#include <QtTest>

using namespace aberly;

class TestOpenGraphs : public QObject {
    Q_OBJECT
private slots:
    void addNumbersInOrder();
    void removeRenumbersTheLaterGraphs_data();
    void removeRenumbersTheLaterGraphs();
    void newValuesAreToldToFollowers();
    void refusesOverlaysThatCantBe_data();
    void refusesOverlaysThatCantBe();
    void overlayOfARemovedGraphBecomesANote_data();
    void overlayOfARemovedGraphBecomesANote();
    void normaliseTellsOnlyWithData();
    void defocusSignOfEveryGraph();
    void plotAsTheWritersTakeIt();
};

namespace {

// Graph i (from 1) of a document: the default set at a defocus of i x 100 A, "Default_<i>00A".
PlotParameters graphAt(int i) {
    PlotParameters p = defaultSet();
    p.defocus = 100.0 * i;
    return p;
}

QString titleOf(int i) {
    return QStringLiteral("Default_%1A").arg(100 * i);
}

// A document of count graphs made by graphAt, each named by its file.
void fill(OpenGraphs& graphs, int count) {
    for (int i = 1; i <= count; ++i) {
        graphs.add(graphAt(i));
        graphs.setFilePath(i, QStringLiteral("/data/graph%1.CTF").arg(i));
    }
}

QList<int> numbers(const QSignalSpy& spy) {
    QList<int> out;
    for (const QList<QVariant>& call : spy)
        out << call.at(0).toInt();
    return out;
}

MeasuredSeries series() {
    MeasuredSeries s;
    s.k = {0.1, 0.2};
    s.v = {0.5, -0.5};
    return s;
}

} // namespace

void TestOpenGraphs::addNumbersInOrder() {
    OpenGraphs graphs;
    QSignalSpy added(&graphs, &OpenGraphs::graphAdded);
    fill(graphs, 3);
    QCOMPARE(numbers(added), (QList<int>{1, 2, 3}));
    QCOMPARE(graphs.count(), 3);
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(graphs.record(i).defocus, 100.0 * i);
        QCOMPARE(graphs.title(i), titleOf(i));
        QCOMPARE(graphs.label(i), QStringLiteral("#%1 %2").arg(i).arg(titleOf(i)));
    }
    QVERIFY(!graphs.contains(0) && !graphs.contains(4));
    QCOMPARE(graphs.record(4).defocus, 0.0); // out of range: an empty record, no crash
}

void TestOpenGraphs::removeRenumbersTheLaterGraphs_data() {
    QTest::addColumn<int>("removed");
    QTest::addColumn<QList<int>>("left"); // the graphAt index now at numbers 1, 2, 3
    QTest::newRow("first") << 1 << QList<int>{2, 3, 4};
    QTest::newRow("middle") << 2 << QList<int>{1, 3, 4};
    QTest::newRow("last") << 4 << QList<int>{1, 2, 3};
}

// Everything a graph holds moves down with it: record, title, file, changes, overlays.
void TestOpenGraphs::removeRenumbersTheLaterGraphs() {
    QFETCH(int, removed);
    QFETCH(QList<int>, left);
    OpenGraphs graphs;
    fill(graphs, 4);
    for (int i = 1; i <= 4; ++i) {
        graphs.setModified(i, i % 2 == 0);
        graphs.addDataOverlay(i, QStringLiteral("data%1").arg(i), series());
    }
    QSignalSpy gone(&graphs, &OpenGraphs::graphRemoved);
    graphs.remove(removed);
    QCOMPARE(numbers(gone), QList<int>{removed});
    QCOMPARE(graphs.count(), 3);
    for (int n = 1; n <= 3; ++n) {
        const int i = left[n - 1];
        QCOMPARE(graphs.record(n).defocus, 100.0 * i);
        QCOMPARE(graphs.title(n), titleOf(i));
        QCOMPARE(graphs.filePath(n), QStringLiteral("/data/graph%1.CTF").arg(i));
        QCOMPARE(graphs.isModified(n), i % 2 == 0);
        const std::vector<PlotOverlay> drawn = graphs.overlaysForDrawing(n);
        QCOMPARE(drawn.size(), size_t(1));
        QCOMPARE(drawn[0].label, QStringLiteral("data%1").arg(i));
    }
    graphs.remove(0);
    graphs.remove(4);
    QCOMPARE(gone.size(), 1); // no such graph: nothing removed, nothing said
}

// New values of a graph are said once, and reach the graphs that overlay it; a drawing kept
// without new values says nothing.
void TestOpenGraphs::newValuesAreToldToFollowers() {
    OpenGraphs graphs;
    fill(graphs, 3);
    QVERIFY(graphs.addGraphOverlay(1, 2));
    QVERIFY(graphs.addGraphOverlay(3, 2));
    QVERIFY(graphs.addGraphOverlay(3, 1));
    QSignalSpy changed(&graphs, &OpenGraphs::graphChanged);
    QSignalSpy follow(&graphs, &OpenGraphs::overlaysChanged);
    PlotParameters p = graphs.record(2);
    p.c3Mm = 2.5;
    graphs.setRecord(2, p);
    QCOMPARE(numbers(changed), QList<int>{2});
    QCOMPARE(numbers(follow), (QList<int>{1, 3}));
    // The followers draw the new values.
    QCOMPARE(graphs.overlaysForDrawing(1).at(0).graph->c3Mm, 2.5);
    changed.clear();
    follow.clear();
    graphs.keepRecord(2, p);
    graphs.keepRecord(1, graphs.record(1));
    QVERIFY(changed.isEmpty() && follow.isEmpty());
    graphs.setRecord(3, graphs.record(3)); // overlaid by none
    QCOMPARE(numbers(changed), QList<int>{3});
    QVERIFY(follow.isEmpty());
}

void TestOpenGraphs::refusesOverlaysThatCantBe_data() {
    QTest::addColumn<int>("into");
    QTest::addColumn<int>("source");
    QTest::newRow("itself") << 1 << 1;
    QTest::newRow("no such graph") << 1 << 3;
    QTest::newRow("no graph 0") << 1 << 0;
    QTest::newRow("into no such graph") << 3 << 1;
    QTest::newRow("twice") << 1 << 2; // overlaid once before the check
}

void TestOpenGraphs::refusesOverlaysThatCantBe() {
    QFETCH(int, into);
    QFETCH(int, source);
    OpenGraphs graphs;
    fill(graphs, 2);
    QVERIFY(graphs.addGraphOverlay(1, 2));
    QSignalSpy follow(&graphs, &OpenGraphs::overlaysChanged);
    QVERIFY(!graphs.addGraphOverlay(into, source));
    QVERIFY(follow.isEmpty());
    QCOMPARE(graphs.overlaysForDrawing(1).size(), size_t(1));
}

void TestOpenGraphs::overlayOfARemovedGraphBecomesANote_data() {
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("labels"); // of graph 1's overlays, after the removal
    const QString two = QStringLiteral("#2 Default_200A");
    const QString three = QStringLiteral("#3 Default_300A");
    QTest::newRow("a shown graph")
        << 2
        << QStringList{two + QStringLiteral(": closed"), QStringLiteral("#2 Default_300A"),
                       QStringLiteral("data")};
    QTest::newRow("the last") << 3
                              << QStringList{two, three + QStringLiteral(": closed"),
                                             QStringLiteral("data")};
    QTest::newRow("one not shown") << 4 << QStringList{two, three, QStringLiteral("data")};
}

// Graph 1 overlays graphs 2 and 3 and a data series; another graph goes. The overlay of a
// removed graph becomes a note naming it as it was shown; the others carry their new numbers,
// and keep their styles.
void TestOpenGraphs::overlayOfARemovedGraphBecomesANote() {
    QFETCH(int, removed);
    QFETCH(QStringList, labels);
    OpenGraphs graphs;
    fill(graphs, 4);
    QVERIFY(graphs.addGraphOverlay(1, 2));
    QVERIFY(graphs.addGraphOverlay(1, 3));
    graphs.addDataOverlay(1, QStringLiteral("data"), series());
    QSignalSpy follow(&graphs, &OpenGraphs::overlaysChanged);
    graphs.remove(removed);
    QCOMPARE(numbers(follow), QList<int>{1});
    const std::vector<PlotOverlay> drawn = graphs.overlaysForDrawing(1);
    QStringList shown;
    for (size_t i = 0; i < drawn.size(); ++i) {
        shown << drawn[i].label;
        QCOMPARE(drawn[i].style, int(i));
        const bool note = drawn[i].label.endsWith(QStringLiteral(": closed"));
        QCOMPARE(drawn[i].kind == PlotOverlay::Kind::Closed, note);
        QCOMPARE(drawn[i].graph != nullptr, drawn[i].kind == PlotOverlay::Kind::Graph);
    }
    QCOMPARE(shown, labels);
    // A graph added later takes the next number and can be overlaid.
    graphs.add(graphAt(5));
    QVERIFY(graphs.addGraphOverlay(1, 4));
}

void TestOpenGraphs::normaliseTellsOnlyWithData() {
    OpenGraphs graphs;
    fill(graphs, 2);
    QVERIFY(graphs.addGraphOverlay(1, 2));
    QSignalSpy follow(&graphs, &OpenGraphs::overlaysChanged);
    graphs.setNormalise(1, true);
    QVERIFY(follow.isEmpty()); // no data: the picture stays as it is
    graphs.addDataOverlay(1, QStringLiteral("data"), series());
    graphs.setNormalise(1, false);
    graphs.setNormalise(1, false);
    QCOMPARE(numbers(follow), (QList<int>{1, 1}));
    QVERIFY(!graphs.overlaysForDrawing(1).back().normalise);
    graphs.setNormalise(1, true);
    QVERIFY(graphs.overlaysForDrawing(1).back().normalise);
    graphs.removeOverlays(1);
    QVERIFY(!graphs.hasOverlays(1));
    graphs.addDataOverlay(1, QStringLiteral("again"), series());
    QCOMPARE(graphs.overlaysForDrawing(1).front().style, 0); // the palette starts anew
}

// The window's convention holds for every graph; a graph read from a file keeps its own until
// the convention is set.
void TestOpenGraphs::defocusSignOfEveryGraph() {
    OpenGraphs graphs;
    graphs.add(graphAt(1));
    LoadedPlot minus;
    minus.p = graphAt(2);
    minus.in.defocusSign = 1;
    minus.file = QStringLiteral("minus.CTF");
    QCOMPARE(graphs.add(minus), 2);
    QVERIFY(graphs.addGraphOverlay(1, 2));
    QCOMPARE(graphs.defocusSign(1), 0);
    QCOMPARE(graphs.drawInputs(1, QSize(100, 100)).overlays.at(0).defocusSign, 1);
    graphs.setDefocusSign(1);
    QCOMPARE(graphs.defocusSign(1), 1);
    QCOMPARE(graphs.drawInputs(1, QSize(100, 100)).defocusSign, 1);
    graphs.add(graphAt(3));
    QCOMPARE(graphs.defocusSign(3), 1);
    graphs.setDefocusSign(0);
    QCOMPARE(graphs.drawInputs(1, QSize(100, 100)).overlays.at(0).defocusSign, 0);
}

// A loaded plot comes back out as it went in, with the overlays of its graph.
void TestOpenGraphs::plotAsTheWritersTakeIt() {
    LoadedPlot in;
    in.file = QStringLiteral("/data/a.CTF");
    in.p = graphAt(3);
    in.p.styles = LineStyles();
    in.p.styles[Series::Sin].width = 3;
    in.in.screen = QSize(3840, 2160);
    in.p.voltageText = QStringLiteral("200.0");
    in.in.defocusSign = 1;
    in.in.currentStyles = in.p.styles;
    OpenGraphs graphs;
    const int n = graphs.add(in);
    graphs.addDataOverlay(n, QStringLiteral("data"), series());
    const LoadedPlot out = graphs.plot(n, in.in.screen);
    QCOMPARE(out.file, in.file);
    QCOMPARE(out.p.defocus, in.p.defocus);
    QCOMPARE(out.in.screen, in.in.screen);
    QCOMPARE(out.p.voltageText, in.p.voltageText);
    QCOMPARE(out.in.defocusSign, 1);
    QVERIFY(out.in.currentStyles == in.in.currentStyles);
    QCOMPARE(out.in.overlays.size(), size_t(1));
    QCOMPARE(out.in.overlays[0].data->k, series().k);
}

QTEST_MAIN(TestOpenGraphs)
#include "tst_opengraphs.moc"
