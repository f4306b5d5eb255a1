// The windows as views of the open graphs document: a graph taken out of the document closes its
// window, the later windows take their new numbers and the overlays of it become notes; new
// values of a graph in the document reach its 2D view and Zemlin tableau; a step gives its values
// to the document, its caption the voltage as the parameter window shows it.
#include "GraphOverlays.h"
#include "OpenGraphs.h"
#include "ParameterWindowFixture.h"
#include "ThonPicture.h"
#include "ThonView.h"
#include "ZemlinTableau.h"
#include "ZemlinView.h"

#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

using namespace aberly;

class TestGraphDocument : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowsFollowARemovedGraph_data();
    void windowsFollowARemovedGraph();
    void viewsFollowNewValues();
    void stepGivesItsValuesToTheDocument();

private:
    // Draws a new graph at that defocus (its title "Default_<defocus>A").
    GraphWindow* draw(int defocus);

    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestGraphDocument::init() {
    QVERIFY(newDefaultParameterWindow(m_main, m_dir));
}

void TestGraphDocument::cleanup() {
    closeParameterWindow(m_main, m_dir);
}

GraphWindow* TestGraphDocument::draw(int defocus) {
    m_main->activateWindow();
    control<NumEditField>(m_main, "txtDefocV")->setText(QString::number(defocus));
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    GraphWindow* g = m_main->graphWindow(m_main->drivenGraph());
    if (g)
        g->setModified(false);
    return g;
}

void TestGraphDocument::windowsFollowARemovedGraph_data() {
    QTest::addColumn<int>("removed");
    QTest::newRow("first") << 1;
    QTest::newRow("middle") << 2;
    QTest::newRow("last") << 3;
}

// Three graphs, each overlaying the next (the last the first); one is removed from the document.
void TestGraphDocument::windowsFollowARemovedGraph() {
    QFETCH(int, removed);
    QList<QPointer<GraphWindow>> windows;
    for (int i = 1; i <= 3; ++i) {
        windows << draw(100 * i);
        QVERIFY(windows.back());
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY(windows[i]->overlays()->addGraph(windows[(i + 1) % 3]));
    OpenGraphs& graphs = m_main->graphs();
    graphs.remove(removed);
    QCoreApplication::processEvents();
    QVERIFY(!windows[removed - 1] || !windows[removed - 1]->isVisible());
    QCOMPARE(m_main->graphCount(), 2);
    QCOMPARE(m_main->graphWindow(3), nullptr);
    for (int i = 1, n = 1; i <= 3; ++i) {
        if (i == removed)
            continue;
        GraphWindow* g = windows[i - 1];
        QVERIFY(g && g->isVisible());
        QCOMPARE(g->number(), n);
        QCOMPARE(m_main->graphWindow(n), g);
        QCOMPARE(g->record().defocus, 100.0 * i);
        ++n;
    }
    // The graph that overlaid the removed one shows a note naming it as it was, the one it
    // overlays drawn under its new number.
    const int before = removed == 1 ? 3 : removed - 1;
    GraphWindow* overlaying = windows[before - 1];
    const std::vector<PlotOverlay>& drawn = overlaying->drawnOverlays();
    QCOMPARE(drawn.size(), size_t(1));
    QCOMPARE(drawn[0].kind, PlotOverlay::Kind::Closed);
    QCOMPARE(drawn[0].label,
             QStringLiteral("#%1 Default_%2A: closed").arg(removed).arg(100 * removed));
    const int after = removed == 3 ? 1 : removed + 1;
    GraphWindow* other = windows[after - 1];
    QCOMPARE(other->drawnOverlays().at(0).kind, PlotOverlay::Kind::Graph);
    QCOMPARE(other->drawnOverlays().at(0).label,
             QStringLiteral("#%1 Default_%2A")
                 .arg(m_main->graphWindow(1) == overlaying ? 1 : 2)
                 .arg(100 * before));
}

// New values given to the document reach the views of that graph, and no other's.
void TestGraphDocument::viewsFollowNewValues() {
    GraphWindow* first = draw(500);
    GraphWindow* second = draw(700);
    QVERIFY(first && second);
    ThonView* view = first->show2DView();
    ZemlinView* tableau = first->showZemlinTableau();
    ThonView* otherView = second->show2DView();
    const QImage otherBefore = otherView->picture();
    OpenGraphs& graphs = m_main->graphs();
    PlotParameters p = graphs.record(1);
    p.defocus = 900;
    p.c3Mm = 2;
    graphs.setRecord(1, p);
    const ThonInputs expected = thonInputs(p, graphs.defocusSign(1));
    QCOMPARE(view->inputs().defocus, expected.defocus);
    QCOMPARE(view->picture(), thonPicture(expected, view->picture().width(), ThonMode::Power));
    QCOMPARE(tableau->inputs().defocus, expected.defocus);
    QCOMPARE(otherView->picture(), otherBefore);
}

// A step draws new values and gives them to the document, which says so once for that graph.
void TestGraphDocument::stepGivesItsValuesToTheDocument() {
    draw(500);
    GraphWindow* g = draw(600);
    QVERIFY(g);
    // The caption takes the voltage as the parameter window shows it.
    control<NumEditField>(m_main, "txtAcc")->setText(QStringLiteral("200.00"));
    QSignalSpy changed(&m_main->graphs(), &OpenGraphs::graphChanged);
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnUpDefocusVal")),
                      Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(m_main->graphs().record(2).defocus, 601.0);
    QCOMPARE(m_main->graphs().record(1).defocus, 500.0);
    QCOMPARE(m_main->graphs().title(2), g->windowTitle());
    QCOMPARE(m_main->graphs().voltageText(2), QStringLiteral("200.00"));
    QCOMPARE(m_main->graphs().voltageText(1), QStringLiteral("200"));
}

QTEST_MAIN(TestGraphDocument)
#include "tst_graphdocument.moc"
