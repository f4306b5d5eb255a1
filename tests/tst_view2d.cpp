// The 2D view of a graph driven as a user would: opened from the graph's View menu, following
// steps and Redraw, switching modes, resizing, pointing, saving, copying, printing and closing.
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
#include "ThonPicture.h"
#include "ThonView.h"

#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace aberly;

namespace {

// What the view must show for its graph as it is now.
QImage expectedPicture(const GraphWindow* g, int n, ThonMode mode) {
    return thonPicture(thonInputs(g->record(), g->graphs()->defocusSign(g->number())), n, mode);
}

} // namespace

class TestView2D : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensFromTheGraphsViewMenu();
    void followsStepsAndRedraw();
    void switchesModes();
    void fillsItsSquareWhenResized();
    void readoutUnderThePointer();
    void closesWithItsGraph();
    void savesCopiesAndPrints();
    void notesOddAberrations();

private:
    GraphWindow* draw() { return drawGraphOf(m_main); }
    ThonView* openView(GraphWindow* g) {
        return openGraphView(g, "View2DView", &GraphWindow::view2D);
    }

    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestView2D::init() {
    QVERIFY(newDefaultParameterWindow(m_main, m_dir));
}

void TestView2D::cleanup() {
    closeParameterWindow(m_main, m_dir);
}

void TestView2D::opensFromTheGraphsViewMenu() {
    QVERIFY(!AppMenu::findItem(m_main, QStringLiteral("View2DView")));
    GraphWindow* g = draw();
    QVERIFY(g);
    QAction* item = AppMenu::findItem(g, QStringLiteral("View2DView"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("2D View"));
    QVERIFY(!item->shortcut().isEmpty());
    // View sits between Edit and Help.
    QStringList menus;
    for (QAction* a : g->menuBar()->actions())
        menus << a->text().remove(QLatin1Char('&'));
    QCOMPARE(menus, (QStringList{"File", "Edit", "View", "Help"}));

    ThonView* v = openView(g);
    QVERIFY(v);
    QVERIFY(QTest::qWaitForWindowExposed(v));
    QCOMPARE(v->windowTitle(), g->windowTitle() + QStringLiteral(" 2D"));
    // Beside the graph where the screen has room, and on the screen in any case.
    const QRect screen = v->screen()->availableGeometry();
    QVERIFY(screen.contains(v->geometry()));
    if (g->frameGeometry().right() + v->frameGeometry().width() < screen.right())
        QVERIFY(v->x() > g->frameGeometry().right());
    QCOMPARE(v->canvas()->width(), v->canvas()->height());
    const int n = v->picture().width();
    QCOMPARE(v->picture().size(), QSize(n, n));
    QCOMPARE(v->mode(), ThonMode::Power);
    QCOMPARE(v->picture(), expectedPicture(g, n, ThonMode::Power));
    QCOMPARE(v->scaleLabel()->text(), QStringLiteral("\u00b10.5 /A"));
    // A second request shows the same view.
    QCOMPARE(openView(g), v);
    QCOMPARE(g->findChildren<ThonView*>().size(), 1);
}

void TestView2D::followsStepsAndRedraw() {
    GraphWindow* g = draw();
    ThonView* v = openView(g);
    const int n = v->picture().width();
    checkFollowsStepsAndRedraw(m_main, g, v, QStringLiteral("Default_501A 2D"),
                               [g, n] { return expectedPicture(g, n, ThonMode::Power); });
}

void TestView2D::switchesModes() {
    GraphWindow* g = draw();
    ThonView* v = openView(g);
    const int n = v->picture().width();
    QAction* ctf = AppMenu::findItem(v, QStringLiteral("ViewCTF"));
    QAction* power = AppMenu::findItem(v, QStringLiteral("ViewPowerSpectrum"));
    QVERIFY(ctf && power);
    QVERIFY(power->isChecked() && !ctf->isChecked());
    ctf->trigger();
    QCOMPARE(v->mode(), ThonMode::Ctf);
    QVERIFY(ctf->isChecked() && !power->isChecked());
    QCOMPARE(v->picture(), expectedPicture(g, n, ThonMode::Ctf));
    // A step keeps the mode.
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnUpC3")), Qt::LeftButton);
    QCOMPARE(v->picture(), expectedPicture(g, n, ThonMode::Ctf));
    power->trigger();
    QCOMPARE(v->picture(), expectedPicture(g, n, ThonMode::Power));
    // The view has no 2D View item of its own, and the graph's menu none of the modes.
    QVERIFY(!AppMenu::findItem(v, QStringLiteral("View2DView")));
    QVERIFY(!g->menuBar()->findChild<QAction*>(QStringLiteral("ViewCTF")));
}

void TestView2D::fillsItsSquareWhenResized() {
    GraphWindow* g = draw();
    ThonView* v = openView(g);
    QVERIFY(QTest::qWaitForWindowExposed(v));
    const int bar = v->menuBar()->height();
    v->resize(300, 400 + bar);
    QTRY_COMPARE(v->centralWidget()->size(), QSize(300, 400));
    QCOMPARE(v->canvas()->geometry(), QRect(0, 50, 300, 300));
    const double dpr = v->devicePixelRatioF();
    const int n = int(std::lround(300 * dpr));
    QCOMPARE(v->picture(), expectedPicture(g, n, ThonMode::Power));
    // The scale label stays in the picture's lower left corner.
    QVERIFY(v->scaleLabel()->geometry().bottom() < 300);
    QVERIFY(v->scaleLabel()->x() < 20);
}

void TestView2D::readoutUnderThePointer() {
    GraphWindow* g = draw();
    ThonView* v = openView(g);
    QVERIFY(QTest::qWaitForWindowExposed(v));
    v->resize(200, 200 + v->menuBar()->height());
    QTRY_COMPARE(v->canvas()->size(), QSize(200, 200));
    const auto moveTo = [v](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, v->canvas()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v->canvas(), &move);
    };
    moveTo(QPoint(100, 60)); // straight up from the centre: ky = 0.2 /A
    QVERIFY(v->readout()->isVisible());
    QCOMPARE(v->readout()->text(), QStringLiteral("k = 0.2 /A\n1/k = 5 A\nazimuth = 90.0\u00b0"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(v->canvas(), &leave);
    QVERIFY(!v->readout()->isVisible());
}

void TestView2D::closesWithItsGraph() {
    checkClosesWithGraph(draw(), "View2DView", &GraphWindow::view2D);
}

void TestView2D::savesCopiesAndPrints() {
    GraphWindow* g = draw();
    checkSavesCopiesAndPrints(openView(g), *m_dir, QStringLiteral("Default_500A 2D.png"));
}

void TestView2D::notesOddAberrations() {
    // A note under the picture while the graph has an odd aberration; the view as before
    // otherwise.
    GraphWindow* g = draw();
    ThonView* v = openView(g);
    QVERIFY(QTest::qWaitForWindowExposed(v));
    const QSize area = v->centralWidget()->size();
    const QRect square = v->canvas()->geometry();
    QCOMPARE(square.width(), std::min(area.width(), area.height()));
    QVERIFY(!v->oddAberrationNote()->isVisible());
    QToolButton* step = g->findChild<QToolButton*>(QStringLiteral("BtnUpDefocusVal"));

    PlotParameters odd = g->record();
    odd.corrector[Aberration::C21] = {500, 30};
    odd.corrector[Aberration::C34] = {2e4, 10};
    g->graphs()->keepRecord(g->number(), odd);
    QTest::mouseClick(step, Qt::LeftButton);
    QLabel* note = v->oddAberrationNote();
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), thonOddAberrationNote(v->inputs()));
    QVERIFY(note->text().startsWith(QStringLiteral("C21: ")));
    // Whole, under the picture, which stays a square beside it.
    QVERIFY(note->geometry().top() >= v->canvas()->geometry().bottom());
    QVERIFY(note->geometry().bottom() <= area.height());
    QVERIFY(note->height() >= note->heightForWidth(note->width()));
    QCOMPARE(v->canvas()->width(), v->canvas()->height());
    const int n = v->picture().width();
    QCOMPARE(v->picture(), expectedPicture(g, n, ThonMode::Power));

    // Only an even aberration left: no note, the square as it was.
    PlotParameters even = g->record();
    even.corrector[Aberration::C21] = {};
    g->graphs()->keepRecord(g->number(), even);
    QTest::mouseClick(step, Qt::LeftButton);
    QVERIFY(!v->oddAberrationNote()->isVisible());
    QCOMPARE(v->canvas()->geometry(), square);
    QCOMPARE(v->picture(), expectedPicture(g, square.width(), ThonMode::Power));
}

QTEST_MAIN(TestView2D)
#include "tst_view2d.moc"
