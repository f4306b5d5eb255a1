// Long use: many Draws, steps in every direction, Redraws and unit changes, then every graph
// closed. The registry stays numbered 1 ... n throughout and nothing is left behind (the
// sanitizer build reports any leak).
#include "GraphWindow.h"
#include "NumEditField.h"
#include "OpenGraphs.h"
#include "ParameterWindow.h"
#include "ParameterWindowFixture.h"
#include "PreferencesDialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace aberly;

class TestLongUse : public QObject {
    Q_OBJECT
private slots:
    void manyDrawsStepsAndCloses();

private:
    void checkNumbering(ParameterWindow& main);
};

// Numbers 1 to n must each give a visible window carrying that number, the list must hold exactly
// n, and n + 1 must give null, so no gap or stale entry remains after closes.
void TestLongUse::checkNumbering(ParameterWindow& main) {
    const int n = main.graphCount();
    for (int i = 1; i <= n; ++i) {
        GraphWindow* g = main.graphWindow(i);
        QVERIFY(g && g->isVisible());
        QCOMPARE(g->number(), i);
    }
    QCOMPARE(main.graphs().count(), n);
    QCOMPARE(main.graphWindow(n + 1), nullptr);
}

void TestLongUse::manyDrawsStepsAndCloses() {
    // The widget count taken here is compared once the scope has ended, to show that every window
    // built in it was deleted.
    const int widgetsBefore = QApplication::allWidgets().size();
    {
        ParameterWindow main;
        main.setFolders(QDir::tempPath(), QStringLiteral(ABERLY_SOURCE_DIR "/resources"));
        QVERIFY(main.OpenDataFile(main.defaultCtfFile()));
        control<QLineEdit>(&main, "txtHeight")->setText(QStringLiteral("160"));
        control<QLineEdit>(&main, "txtWidth")->setText(QStringLiteral("240"));
        main.show();
        // Ten step buttons. Index (d + s) % 10 starts each graph at a different button, so for d =
        // 3 the order is 3 to 9, then 0, 1, 2, and every graph gets all ten steps.
        const char* buttons[] = {"BtnUpC3",
                                 "BtnDownC3",
                                 "BtnUpC5",
                                 "BtnDownC5",
                                 "BtnUpDefocusVal",
                                 "BtnDownDefocusVal",
                                 "BtnUpDefocusSpread",
                                 "BtnDownDefocusSpread",
                                 "BtnUpBeamConvergence",
                                 "BtnDownBeamConvergence"};
        for (int d = 1; d <= 100; ++d) {
            QTest::mouseClick(control<QPushButton>(&main, "cmdDraw"), Qt::LeftButton);
            QCOMPARE(main.graphCount(), d);
            GraphWindow* g = main.graphWindow(d);
            for (int s = 0; s < 10; ++s) {
                auto* b = g->findChild<QToolButton*>(QLatin1String(buttons[(d + s) % 10]));
                QTest::mouseClick(b, Qt::LeftButton);
            }
            // On every tenth Draw, (d / 10) % 2 alternates the unit: for d = 10 it is 1, which
            // picks nm; for d = 20 it is 0, which picks Å.
            if (d % 10 == 0) {
                // A unit change in the parameter window, then a Redraw into the graph's units.
                PreferencesDialog prefs(&main);
                // The dialog lives on the stack, so deleting itself on close would free it a
                // second time when it leaves scope.
                prefs.setAttribute(Qt::WA_DeleteOnClose, false);
                prefs
                    .findChild<QRadioButton*>((d / 10) % 2 ? QStringLiteral("optNm")
                                                           : QStringLiteral("optAng"))
                    ->setChecked(true);
                QTest::mouseClick(prefs.findChild<QPushButton*>(QStringLiteral("cmdApply")),
                                  Qt::LeftButton);
                // The Redraw is aimed at graph d, and the button states are recomputed before the
                // click.
                main.setDrivenGraph(d);
                main.checkInputs();
                QTest::mouseClick(control<QPushButton>(&main, "cmdRedraw"), Qt::LeftButton);
                QVERIFY(!g->picture().isNull());
            }
            if (d % 25 == 0)
                checkNumbering(main);
        }
        // Close from the middle, the front and the back until none is left.
        int open = main.graphCount();
        for (int closed = 0; open > 0; ++closed) {
            // The factor 37 spreads the picks: closed = 0 gives 1 (the front), with 99 open closed
            // = 1 gives 38, and with 98 open closed = 2 gives 75.
            const int pick = (closed * 37) % open + 1;
            GraphWindow* g = main.graphWindow(pick);
            g->setModified(false);
            g->close();
            // Events are processed so that the close has reached the registry before graphCount is
            // compared.
            QCoreApplication::processEvents();
            --open;
            QCOMPARE(main.graphCount(), open);
            if (open % 10 == 0)
                checkNumbering(main);
        }
        // Deferred deletions are flushed first; with no graph left, Redraw must be disabled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!control<QPushButton>(&main, "cmdRedraw")->isEnabled());
    }
    // The parameter window is destroyed by now; flushing the deleteLater requests lets the widget
    // count return to where it started.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(QApplication::allWidgets().size(), widgetsBefore);
}

QTEST_MAIN(TestLongUse)
#include "tst_longuse.moc"
