// The Zemlin tableau of a graph driven as a user would: opened from the graph's View menu,
// following steps and Redraw, changing the tilt and the number of tiles, resizing, saving,
// copying, printing and closing with its graph.
#include "AppMenu.h"
#include "DialogAnswerer.h"
#include "GraphViewFixture.h"
#include "GraphWindow.h"
#include "NumEditField.h"
#include "OpenGraphs.h"
#include "ParameterWindow.h"
#include "ParameterWindowFixture.h"
#include "PlotCanvas.h"
#include "Printing.h"
#include "TestData.h"
#include "ThonView.h"
#include "ZemlinTableau.h"
#include "ZemlinView.h"

#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QtTest>

using namespace aberly;

namespace {

// What the tableau must show for its graph as it is now.
QImage expectedPicture(const GraphWindow* g, double tilt, int count, int tile) {
    return zemlinTableau(thonInputs(g->record(), g->graphs()->defocusSign(g->number())), tilt,
                         count, tile);
}

} // namespace

class TestZemlinWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensFromTheGraphsViewMenu();
    void followsStepsAndRedraw();
    void tiltAndCountRedraw_data();
    void tiltAndCountRedraw();
    void fillsItsSquareWhenResized();
    void closesWithItsGraph();
    void savesCopiesAndPrints();
    void warnsWhereTheTilesAlias_data();
    void warnsWhereTheTilesAlias();
    void opensBesideTheTwoDView();
    void heldStepStopsAtTheRelease();

private:
    GraphWindow* draw() { return drawGraphOf(m_main); }
    ZemlinView* openTableau(GraphWindow* g) {
        return openGraphView(g, "ViewZemlinTableau", &GraphWindow::zemlinTableau);
    }

    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestZemlinWindow::init() {
    QVERIFY(newDefaultParameterWindow(m_main, m_dir));
}

void TestZemlinWindow::cleanup() {
    closeParameterWindow(m_main, m_dir);
}

void TestZemlinWindow::opensFromTheGraphsViewMenu() {
    GraphWindow* g = draw();
    QVERIFY(g);
    QAction* item = AppMenu::findItem(g, QStringLiteral("ViewZemlinTableau"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Zemlin Tableau"));
    ZemlinView* z = openTableau(g);
    QVERIFY(z);
    QVERIFY(QTest::qWaitForWindowExposed(z));
    QCOMPARE(z->windowTitle(), g->windowTitle() + QStringLiteral(" Zemlin Tableau"));
    const QRect screen = z->screen()->availableGeometry();
    QVERIFY(screen.contains(z->geometry()));
    // 10 mrad and 8 tiles to begin with; the tableau as large as its square takes.
    QCOMPARE(z->tilt(), kZemlinDefaultTiltMrad);
    QCOMPARE(z->count(), kZemlinDefaultCount);
    const int side = z->picture().width();
    QCOMPARE(z->picture().size(), QSize(side, side));
    QCOMPARE(z->tileSize(), zemlinTileFitting(8, side));
    QCOMPARE(z->picture(), expectedPicture(g, 10, 8, z->tileSize()));
    QVERIFY(z->caption()->text().contains(QStringLiteral("10 mrad")));
    QVERIFY(z->caption()->text().contains(QStringLiteral("\u00b10.5 /A")));
    // A second request shows the same window.
    QCOMPARE(openTableau(g), z);
    QCOMPARE(g->findChildren<ZemlinView*>().size(), 1);
}

void TestZemlinWindow::followsStepsAndRedraw() {
    GraphWindow* g = draw();
    ZemlinView* z = openTableau(g);
    checkFollowsStepsAndRedraw(m_main, g, z, QStringLiteral("Default_501A Zemlin Tableau"),
                               [g, z] { return expectedPicture(g, 10, 8, z->tileSize()); });
}

void TestZemlinWindow::tiltAndCountRedraw_data() {
    QTest::addColumn<QString>("tiltTyped");
    QTest::addColumn<int>("countIndex");
    QTest::addColumn<double>("tilt");
    QTest::addColumn<int>("count");
    QTest::newRow("25 mrad, 6 tiles") << QStringLiteral("25") << 0 << 25.0 << 6;
    QTest::newRow("2.5 mrad, 12 tiles") << QStringLiteral("2.5") << 2 << 2.5 << 12;
    QTest::newRow("0 mrad, 8 tiles") << QStringLiteral("0") << 1 << 0.0 << 8;
    // The field takes no digit that would go beyond the largest tilt, 100 mrad.
    QTest::newRow("beyond the largest tilt") << QStringLiteral("250") << 1 << 25.0 << 8;
}

void TestZemlinWindow::tiltAndCountRedraw() {
    QFETCH(QString, tiltTyped);
    QFETCH(int, countIndex);
    QFETCH(double, tilt);
    QFETCH(int, count);
    GraphWindow* g = draw();
    ZemlinView* z = openTableau(g);
    QVERIFY(QTest::qWaitForWindowExposed(z));
    auto* spin = z->findChild<QDoubleSpinBox*>(QStringLiteral("spnTilt"));
    auto* combo = z->findChild<QComboBox*>(QStringLiteral("cboCount"));
    QVERIFY(spin && combo);
    QCOMPARE(combo->count(), 3);
    spin->selectAll();
    QTest::keyClicks(spin, tiltTyped);
    QTest::keyClick(spin, Qt::Key_Return);
    combo->setCurrentIndex(countIndex);
    QCOMPARE(z->tilt(), tilt);
    QCOMPARE(z->count(), count);
    // The square above the aliasing warning, when there is one.
    const int warning = z->aliasingNote()->isVisible() ? z->aliasingNote()->height() : 0;
    QCOMPARE(z->tileSize(),
             zemlinTileFitting(count, std::min(z->centralWidget()->width(),
                                               z->centralWidget()->height() - warning)));
    QCOMPARE(z->picture(), expectedPicture(g, tilt, count, z->tileSize()));
    // A step keeps them.
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnUpC3")), Qt::LeftButton);
    QCOMPARE(z->picture(), expectedPicture(g, tilt, count, z->tileSize()));
}

void TestZemlinWindow::fillsItsSquareWhenResized() {
    GraphWindow* g = draw();
    ZemlinView* z = openTableau(g);
    QVERIFY(QTest::qWaitForWindowExposed(z));
    const QSize chrome = z->size() - z->centralWidget()->size();
    z->resize(QSize(500, 700) + chrome);
    QTRY_COMPARE(z->centralWidget()->size(), QSize(500, 700));
    const double dpr = z->devicePixelRatioF();
    const int n = zemlinTileFitting(8, int(std::lround(500 * dpr)));
    QCOMPARE(z->tileSize(), n);
    const int side = zemlinLayout(8, n).side;
    QVERIFY(side <= int(std::lround(500 * dpr)));
    QCOMPARE(z->picture(), expectedPicture(g, 10, 8, n));
    // Centred in the window, above the aliasing warning when there is one (at 10 mrad the
    // corners of the tiles alias).
    const int above = 700 - (z->aliasingNote()->isVisible() ? z->aliasingNote()->height() : 0);
    const QRect canvas = z->canvas()->geometry();
    QVERIFY(std::abs(canvas.center().x() - 250) <= 1);
    QVERIFY(std::abs(canvas.center().y() - above / 2) <= 1);
    QVERIFY(z->caption()->geometry().bottom() < canvas.height());
}

void TestZemlinWindow::closesWithItsGraph() {
    checkClosesWithGraph(draw(), "ViewZemlinTableau", &GraphWindow::zemlinTableau);
}

void TestZemlinWindow::savesCopiesAndPrints() {
    GraphWindow* g = draw();
    checkSavesCopiesAndPrints(openTableau(g), *m_dir,
                              QStringLiteral("Default_500A Zemlin Tableau.png"));
}

void TestZemlinWindow::warnsWhereTheTilesAlias_data() {
    // The default graph: C3 1.2 mm, 500 A, +-0.5 /A.
    QTest::addColumn<double>("tilt");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("aliases");
    QTest::newRow("25 mrad: false ellipses") << 25.0 << 8 << true;
    QTest::newRow("12 tiles at 10 mrad: the corners") << 10.0 << 12 << true;
    QTest::newRow("untilted") << 0.0 << 8 << false;
}

void TestZemlinWindow::warnsWhereTheTilesAlias() {
    QFETCH(double, tilt);
    QFETCH(int, count);
    QFETCH(bool, aliases);
    GraphWindow* g = draw();
    ZemlinView* z = openTableau(g);
    QVERIFY(QTest::qWaitForWindowExposed(z));
    z->setTilt(tilt);
    z->setCount(count);
    QLabel* note = z->aliasingNote();
    const ThonInputs in = thonInputs(g->record(), g->graphs()->defocusSign(g->number()));
    const double from = zemlinTableauAliasingFrom(in, thonPhase(in), tilt, count, z->tileSize());
    QCOMPARE(from > 0, aliases);
    QCOMPARE(z->aliasingFrom(), from);
    QCOMPARE(note->isVisible(), aliases);
    QCOMPARE(z->picture(), expectedPicture(g, tilt, count, z->tileSize()));
    if (!aliases) {
        QCOMPARE(z->pictureLabel().size(), 2); // the title and the caption
        return;
    }
    QCOMPARE(note->text(), zemlinAliasingNote(from, QStringLiteral("A")));
    // Below the tableau, which keeps to the square above it, and in what is saved.
    QVERIFY(note->geometry().top() >= z->canvas()->geometry().bottom());
    QCOMPARE(note->geometry().bottom(), z->centralWidget()->height() - 1);
    QVERIFY(z->pictureLabel().contains(note->text()));
    // The warning goes when the tilt is taken back.
    z->setTilt(0);
    QVERIFY(!note->isVisible());
}

void TestZemlinWindow::opensBesideTheTwoDView() {
    // Each view beside its graph, the second cascaded from the first, not on top of it, and
    // both on the screen.
    GraphWindow* g = draw();
    ThonView* view = openGraphView(g, "View2DView", &GraphWindow::view2D);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    ZemlinView* z = openTableau(g);
    QVERIFY(QTest::qWaitForWindowExposed(z));
    QVERIFY(z->pos() != view->pos());
    const QRect screen = z->screen()->availableGeometry();
    QVERIFY(screen.contains(z->geometry()));
    QVERIFY(screen.contains(view->geometry()));
}

void TestZemlinWindow::heldStepStopsAtTheRelease() {
    // A tableau whose redrawing is slow (a wait after each): held, the step button steps only
    // once each redraw has ended and a pause passed, and no step comes after the release.
    GraphWindow* g = draw();
    ZemlinView* z = openTableau(g);
    QVERIFY(QTest::qWaitForWindowExposed(z));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> begun, ended;
    connect(g->graphs(), &OpenGraphs::graphChanged, z, [&](int n) {
        if (n != g->number())
            return;
        begun << clock.elapsed();
        QThread::msleep(150);
        ended << clock.elapsed();
    });
    auto* up = g->findChild<QToolButton*>(QStringLiteral("BtnUpDefocusVal"));
    QTest::mousePress(up, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(begun.size() >= 4, 20000);
    const double held = g->record().defocus;
    QTest::mouseRelease(up, Qt::LeftButton);
    QTest::qWait(600);
    QCOMPARE(g->record().defocus, held);
    QCOMPARE(z->picture(), expectedPicture(g, 10, 8, z->tileSize()));
    // Never a step straight after the last one's redraw: the events had their turn between.
    for (qsizetype i = 1; i < begun.size(); ++i)
        QVERIFY2(begun[i] - ended[i - 1] >= 50,
                 qPrintable(QStringLiteral("step %1 began %2 ms after the last redraw")
                                .arg(i)
                                .arg(begun[i] - ended[i - 1])));
}

QTEST_MAIN(TestZemlinWindow)
#include "tst_zemlinwindow.moc"
