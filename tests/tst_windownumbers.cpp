// The numbers a graph is drawn with, through the parameter window: the exact wavelength on
// Draw, Redraw and steps, and every number kept through a unit change and a graph's values
// written back.
#include "GraphWindow.h"
#include "ParameterWindowFixture.h"
#include "TextFormat.h"
#include "UnitForms.h"
#include "UnitSwitching.h"

#include <QToolButton>
#include <QtTest>

using namespace aberly;

class TestWindowNumbers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void graphsKeepTheirNumbers_data();
    void graphsKeepTheirNumbers();

private:
    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestWindowNumbers::init() {
    QVERIFY(newDefaultParameterWindow(m_main, m_dir));
}

void TestWindowNumbers::cleanup() {
    closeParameterWindow(m_main, m_dir);
}

void TestWindowNumbers::graphsKeepTheirNumbers_data() {
    addEveryTransition();
}

// At 300 kV (label 0.01969): Draw, change the window's units as the preferences do, Redraw,
// step the graph (its values come back into the window), Redraw again. The graph keeps the
// numbers it was drawn with to the last bit and computes with the wavelength of 300 kV itself.
void TestWindowNumbers::graphsKeepTheirNumbers() {
    QFETCH(UnitSetting, from);
    QFETCH(UnitSetting, to);
    ParameterForm typed = awkwardIn(from);
    typed.windowTitle = m_main->form().windowTitle;
    m_main->applyForm(typed);
    m_main->checkInputs();
    QCOMPARE(control<QLabel>(m_main, "lblWaveLength")->text(),
             from.angstrom ? QStringLiteral("0.01969") : QStringLiteral("0.001969"));
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    GraphWindow* g = m_main->View().at(1);
    QVERIFY(g && QTest::qWaitForWindowActive(g));
    const PlotParameters drawn = g->P;
    QCOMPARE(Str(drawn.wavelength), from.angstrom ? QStringLiteral("0.019687440981482646")
                                                  : QStringLiteral("0.0019687440981482644"));
    const auto numbers = [](const PlotParameters& p) {
        return QStringList{Str(p.defocus),         Str(p.defocusSpread), Str(p.frequencyRange),
                           Str(p.beamConvergence), Str(p.astigmatism),   Str(p.bFactor),
                           Str(p.wavelength)};
    };
    const auto redraw = [this, g] {
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        m_main->checkInputs();
        QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    };

    ParameterForm f = m_main->form();
    QCOMPARE(applyUnit(f, from, to), QString());
    m_main->applyForm(f);
    redraw();
    QCOMPARE(numbers(g->P), numbers(drawn));

    // A step of C3 writes the graph's values back into the window, in its units.
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnUpC3")), Qt::LeftButton);
    QCOMPARE(control<QLabel>(m_main, "lblWaveLength")->text(),
             to.angstrom ? QStringLiteral("0.01969") : QStringLiteral("0.001969"));
    redraw();
    QCOMPARE(numbers(g->P), numbers(drawn));
    QCOMPARE(g->P.c3Mm, 1.3);
}

QTEST_MAIN(TestWindowNumbers)
#include "tst_windownumbers.moc"
