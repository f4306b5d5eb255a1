// The numbers a graph is drawn with, through the parameter window: the exact wavelength on
// Draw, Redraw and steps, every number kept through a unit change and a graph's values
// written back, and a typed defocus followed to the curve and the saved file.
#include "CtfCurves.h"
#include "DialogAnswerer.h"
#include "FieldNumbers.h"
#include "GraphWindow.h"
#include "NumEditField.h"
#include "ParameterTransfer.h"
#include "ParameterWindowFixture.h"
#include "PlotLayout.h"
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
    void typedDefocusReachesTheCurveAndTheFile_data();
    void typedDefocusReachesTheCurveAndTheFile();
    void beamConvergenceFollowsTheVoltageItWasConvertedWith_data();
    void beamConvergenceFollowsTheVoltageItWasConvertedWith();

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
    GraphWindow* g = m_main->graphWindow(1);
    QVERIFY(g && QTest::qWaitForWindowActive(g));
    const PlotParameters drawn = g->record();
    QCOMPARE(Str(drawn.wavelength), from.angstrom ? QStringLiteral("0.019687489006848795")
                                                  : QStringLiteral("0.0019687489006848793"));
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
    QCOMPARE(numbers(g->record()), numbers(drawn));

    // A step of C3 writes the graph's values back into the window, in its units.
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnUpC3")), Qt::LeftButton);
    QCOMPARE(control<QLabel>(m_main, "lblWaveLength")->text(),
             to.angstrom ? QStringLiteral("0.01969") : QStringLiteral("0.001969"));
    redraw();
    QCOMPARE(numbers(g->record()), numbers(drawn));
    QCOMPARE(g->record().c3Mm, 1.3);
}

void TestWindowNumbers::typedDefocusReachesTheCurveAndTheFile_data() {
    QTest::addColumn<UnitSetting>("units");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("defocus");
    for (UnitSetting u : {kAngstrom, kAngstromMrad, kNm, kNmMrad}) {
        QTest::addRow("%s, trailing zero", unitName(u)) << u << "700.50" << 700.5;
        QTest::addRow("%s, twelve columns", unitName(u)) << u << "-1234.567891" << -1234.567891;
        QTest::addRow("%s, decimal comma", unitName(u)) << u << "700,25" << 700.25;
        QTest::addRow("%s, small", unitName(u)) << u << "0.0001234567" << 0.0001234567;
        QTest::addRow("%s, a minus alone", unitName(u)) << u << "-" << 0.0;
        QTest::addRow("%s, minus point five", unitName(u)) << u << "-.5" << -0.5;
    }
}

// A defocus typed key by key in any unit setting: Save writes the defocus columns as typed (a
// decimal comma as the point); Draw gives the graph that number, exactly, in the window's units,
// and the curves of that number; the saved file read back shows the same text and draws the
// same number again.
void TestWindowNumbers::typedDefocusReachesTheCurveAndTheFile() {
    QFETCH(UnitSetting, units);
    QFETCH(QString, keys);
    QFETCH(double, defocus);
    ParameterForm start = awkwardIn(units);
    start.windowTitle = m_main->form().windowTitle;
    m_main->applyForm(start);
    auto* field = control<NumEditField>(m_main, "txtDefocV");
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, keys);
    QCOMPARE(field->text(), keys);
    m_main->checkInputs();

    const QString path = m_dir->filePath(QStringLiteral("typed.CTF"));
    answerFileDialog(path);
    m_main->SaveDataFile(false, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString written = keys;
    written.replace(QLatin1Char(','), QLatin1Char('.'));
    QCOMPARE(lines.value(1).mid(12, 12), written.rightJustified(12));

    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    GraphWindow* g = m_main->graphWindow(1);
    QVERIFY(g && QTest::qWaitForWindowActive(g));
    QVERIFY(g->record().units == units);
    QCOMPARE(Str(g->record().defocus), Str(defocus));
    // The curves are the ones of that number: those of the same set given as numbers.
    PlotParameters fromNumbers;
    ParameterForm numbers = start;
    numbers.txtDefocV = FormValue::number(defocus);
    captureForm(numbers, fromNumbers);
    QCOMPARE(g->record().defocus, fromNumbers.defocus);
    QVERIFY(sampleCurves(fromNumbers, sampleWidth(g->record().frame), m_main->GetDefocusSign(),
                         fromNumbers.samples));
    QVERIFY(!g->record().samples.sin.empty());
    QVERIFY(g->record().samples.k == fromNumbers.samples.k);
    QVERIFY(g->record().samples.sin == fromNumbers.samples.sin);

    // Read back: the same text in the field and, drawn again, the same number.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QVERIFY(m_main->OpenDataFile(path));
    QCOMPARE(field->text(), written);
    m_main->checkInputs();
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    GraphWindow* again = m_main->graphWindow(2);
    QVERIFY(again && QTest::qWaitForWindowActive(again));
    QCOMPARE(Str(again->record().defocus), Str(defocus));
}

void TestWindowNumbers::beamConvergenceFollowsTheVoltageItWasConvertedWith_data() {
    QTest::addColumn<UnitSetting>("from");
    QTest::addColumn<UnitSetting>("to");
    QTest::addColumn<QString>("voltage");
    for (const char* kv : {"300", "200"}) {
        QTest::addRow("per Angstrom -> mrad, %s kV", kv) << kAngstrom << kAngstromMrad << kv;
        QTest::addRow("mrad -> per nm, %s kV", kv) << kNmMrad << kNm << kv;
    }
}

// A beam convergence converted between an angle and a reciprocal length stands for its exact
// number only at the voltage it was converted with; typed another voltage, the field stands
// for the number it shows, as a person reads it.
void TestWindowNumbers::beamConvergenceFollowsTheVoltageItWasConvertedWith() {
    QFETCH(UnitSetting, from);
    QFETCH(UnitSetting, to);
    QFETCH(QString, voltage);
    ParameterForm f = awkwardIn(from);
    f.windowTitle = m_main->form().windowTitle;
    const double typed = f.txtBeam.value();
    QCOMPARE(applyUnit(f, from, to), QString());
    m_main->applyForm(f);
    auto* acc = control<NumEditField>(m_main, "txtAcc");
    acc->setFocus();
    acc->selectAll();
    QTest::keyClick(acc, Qt::Key_Delete);
    QTest::keyClicks(acc, voltage);
    m_main->checkInputs();
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    GraphWindow* g = m_main->graphWindow(1);
    QVERIFY(g && QTest::qWaitForWindowActive(g));
    const QString shown = f.txtBeam.text();
    const double expected =
        voltage == QLatin1String("300")
            ? convertField(UnitField::Beam, typed, from, to, electronWavelength(300, true))
            : Val(shown);
    QVERIFY(convertField(UnitField::Beam, typed, from, to, electronWavelength(300, true)) !=
            Val(shown)); // the shown text holds the number only rounded
    QCOMPARE(Str(g->record().beamConvergence), Str(expected));
}

QTEST_MAIN(TestWindowNumbers)
#include "tst_windownumbers.moc"
