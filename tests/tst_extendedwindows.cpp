// The extended model in the windows: its fields and the EB box in the parameter window, the draw
// checks on its ranges, the step buttons of a graph, and saving and opening the fifth file line.
#include "DialogAnswerer.h"
#include "GraphWindow.h"
#include "NumEditField.h"
#include "ParameterWindow.h"
#include "ParameterWindowFixture.h"
#include "PlotLayout.h"
#include "PlotRenderer.h"
#include "TestData.h"
#include "TextFormat.h"
#include "UnitSwitching.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace aberly;

// QtTest runs each private slot as a test function and calls init() before and cleanup() after
// every one of them. Each test therefore starts from a new default parameter window and an empty
// temporary directory, and no state carries over between tests.
class TestExtendedWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fieldsStartAtTheirDefaults();
    void outOfRangeValuesAreNotDrawn_data();
    void outOfRangeValuesAreNotDrawn();
    void redrawWithAnOutOfRangeValueKeepsTheGraph();
    void refusedDrawKeepsRedrawOnItsGraph();
    void extraStepsAddInDecimal();
    void ebBoxEnablesTheEnvelope();
    void stepButtonsStayInRange_data();
    void stepButtonsStayInRange();
    void stepRowsStandBesideTheirCaptionRows();
    void graphKeepsValuesThroughActivation();
    void unitSwitchAndRedrawConvertIntoTheGraphsUnits();
    void savingAndOpeningTheFifthLine();
    void theSixthLineGoesThroughTheWindowAndItsGraphs();

private:
    void draw();
    NumEditField* field(const char* name) { return m_main->findChild<NumEditField*>(name); }
    GraphWindow* graph(int n) { return m_main->graphWindow(n); }

    // The window and the temporary directory are set by newDefaultParameterWindow in init and
    // handed back to closeParameterWindow in cleanup. Tests use them only between those two calls.
    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestExtendedWindows::init() {
    // QVERIFY here fails the current test before its body runs if the default window or the
    // directory cannot be made.
    QVERIFY(newDefaultParameterWindow(m_main, m_dir));
}

void TestExtendedWindows::cleanup() {
    closeParameterWindow(m_main, m_dir);
}

// Clicks Draw the way a user would. If the window then drives a graph (drivenGraph() above 0), it
// waits until that graph window is active, so the caller can read its picture and record at once.
// With drivenGraph() at 0, as after a refused draw, it returns without waiting.
void TestExtendedWindows::draw() {
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    if (GraphWindow* g = m_main->drivenGraph() > 0 ? graph(m_main->drivenGraph()) : nullptr)
        QVERIFY(QTest::qWaitForWindowActive(g));
}

void TestExtendedWindows::fieldsStartAtTheirDefaults() {
    for (const char* name :
         {"txtAmpContrast", "txtPhaseShift", "txtBfactor", "txtAstigAmp", "txtAstigAngle"})
        QCOMPARE(field(name)->text(), QStringLiteral("0"));
    // The EB box starts unchecked. The five fields above start at "0", so a default graph uses
    // none of the extended model.
    QVERIFY(!control<QCheckBox>(m_main, "chkEB")->isChecked());
    // U+00B2 is the superscript two, so the B-factor unit reads as square Angstrom while the
    // astigmatism unit is plain Angstrom.
    QCOMPARE(control<QLabel>(m_main, "lblBfactorU")->text(),
             QStringLiteral("Angstrom") + QChar(0x00B2));
    QCOMPARE(control<QLabel>(m_main, "lblAstigAmpU")->text(), QStringLiteral("Angstrom"));
    // The new group lies right of every control the window had (wherever the width of the
    // number fields puts it).
    const int groupLeft = m_main->findChild<QWidget*>("Frame4")->geometry().left();
    // QRect::right() is left + width - 1, so the strict comparison means not even one pixel of the
    // older controls reaches the new group.
    for (const char* name : {"Frame1", "Frame2", "Frame3", "txtTitle", "cmdRedraw", "txtAper"})
        QVERIFY(m_main->findChild<QWidget*>(name)->geometry().right() < groupLeft);
    // A graph drawn at the defaults has the classic size and caption.
    draw();
    // This 760 by 345 picture with six caption rows is the baseline. Later tests compare against
    // it when extended rows are added or removed.
    QCOMPARE(graph(1)->picture().size(), QSize(760, 345));
    QCOMPARE(captionRowCount(graph(1)->record()), 6);
}

// Each row names one field, text just outside its range, and the exact message expected. W and the
// phase shift go one step past their upper bounds (1.5 > 1, 181 > 180). The B-factor and the
// astigmatism, which only have a lower bound, get negative values.
void TestExtendedWindows::outOfRangeValuesAreNotDrawn_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("W") << "txtAmpContrast"
                       << "1.5"
                       << "The amplitude contrast W is 1.5; it must lie between 0 and 1. Nothing "
                          "was drawn.";
    QTest::newRow("phase shift") << "txtPhaseShift"
                                 << "181"
                                 << "The phase shift is 181 deg; it must lie between 0 and 180 "
                                    "deg. Nothing was drawn.";
    QTest::newRow("B-factor") << "txtBfactor"
                              << "-20"
                              << "The B-factor is -20 Angstrom^2; it must be 0 or more. Nothing "
                                 "was drawn.";
    QTest::newRow("astigmatism") << "txtAstigAmp"
                                 << "-3"
                                 << "The astigmatism is -3 Angstrom; it must be 0 or more. "
                                    "Nothing was drawn.";
}

// Typing shows the field accepts the characters and Draw stays enabled. Only the click on Draw
// checks the range, answers with the message and leaves the graph count at zero. Setting the field
// back to 0 then draws one graph, so the refusal left nothing behind that blocks the next draw.
void TestExtendedWindows::outOfRangeValuesAreNotDrawn() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    NumEditField* f = field(qPrintable(name));
    // Selecting first makes the typed text replace the starting "0" instead of being added to it
    // (which would give "01.5").
    f->selectAll();
    QTest::keyClicks(f, typed);
    QCOMPARE(f->text(), typed);
    QVERIFY(
        control<QPushButton>(m_main, "cmdDraw")->isEnabled()); // the range is checked when drawing
    QString said;
    // The answer is registered before the click, so the message box that the click opens is
    // answered and its text captured. QTRY_VERIFY then polls until the text arrives.
    answerMessage(QStringLiteral("OK"), &said);
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    QTRY_VERIFY(!said.isEmpty());
    QTEST(said, "message");
    QCOMPARE(m_main->graphCount(), 0);
    // Back in range, the same Draw draws.
    f->setText(QStringLiteral("0"));
    draw();
    QCOMPARE(m_main->graphCount(), 1);
}

// After a draw the graph window is active, so the parameter window is brought to the front before
// Redraw is pressed. The refused Redraw must leave the graph's stored W at 0.1, not 2.
void TestExtendedWindows::redrawWithAnOutOfRangeValueKeepsTheGraph() {
    control<NumEditField>(m_main, "txtAmpContrast")->setText(QStringLiteral("0.1"));
    draw();
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    control<NumEditField>(m_main, "txtAmpContrast")->setText(QStringLiteral("2"));
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    QTRY_VERIFY(!said.isEmpty());
    QVERIFY(said.startsWith(QLatin1String("The amplitude contrast W is 2;")));
    QCOMPARE(graph(1)->record().amplitudeContrast, 0.1);
}

// A refused Draw must not break the link to the graph already open. Redraw stays enabled, the
// window still drives graph 1, and the corrected value 0.2 reaches that same graph.
void TestExtendedWindows::refusedDrawKeepsRedrawOnItsGraph() {
    draw();
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QVERIFY(control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    control<NumEditField>(m_main, "txtAmpContrast")->setText(QStringLiteral("1.5"));
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    QTRY_VERIFY(!said.isEmpty());
    QCOMPARE(m_main->graphCount(), 1);
    QCOMPARE(m_main->drivenGraph(), 1); // still driving the open graph
    control<NumEditField>(m_main, "txtAmpContrast")->setText(QStringLiteral("0.2"));
    QVERIFY(control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    QCOMPARE(graph(1)->record().amplitudeContrast, 0.2);
}

// With the step shown in the graph (0.01, as the step data below also expects), seven presses of
// the down button from 0.1 give 0.1 - 7 * 0.01 = 0.03. Subtracting the double seven times would
// leave the stray digits quoted below. Both the graph's record and the parameter window must show
// the decimal result.
void TestExtendedWindows::extraStepsAddInDecimal() {
    control<NumEditField>(m_main, "txtAmpContrast")->setText(QStringLiteral("0.1"));
    draw();
    GraphWindow* g = graph(1);
    auto* down = g->findChild<QToolButton*>(QStringLiteral("BtnDownAmpContrast"));
    for (int i = 0; i < 7; ++i)
        QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(Str(g->record().amplitudeContrast),
             QStringLiteral("0.03")); // not 0.030000000000000013
    QCOMPARE(control<NumEditField>(m_main, "txtAmpContrast")->text(), QStringLiteral("0.03"));
}

// Clicking Ef and Es turns both off, which disables the envelope box since no envelope is left to
// show. Checking EB alone enables it again, and the drawn graph records EB without Ef or Es.
void TestExtendedWindows::ebBoxEnablesTheEnvelope() {
    QTest::mouseClick(control<QCheckBox>(m_main, "chkEf"), Qt::LeftButton);
    QTest::mouseClick(control<QCheckBox>(m_main, "chkEs"), Qt::LeftButton);
    QVERIFY(!control<QCheckBox>(m_main, "chkEnv")->isEnabled());
    QTest::mouseClick(control<QCheckBox>(m_main, "chkEB"), Qt::LeftButton);
    QVERIFY(control<QCheckBox>(m_main, "chkEnv")->isEnabled());
    control<NumEditField>(m_main, "txtBfactor")->setText(QStringLiteral("50"));
    draw();
    const PlotParameters& p = graph(1)->record();
    QVERIFY(p.withEB && p.showEnvelopes && !p.withEf && !p.withEs);
    QCOMPARE(p.bFactor, 50.0);
    // The envelope drawn is EB.
    QCOMPARE(seriesValues(p, p.samples, Series::Envelope).back(),
             std::exp(-(50 * p.samples.k.back() * p.samples.k.back()) / 4));
}

// Every row starts from a value that is in use, so the step row is visible. "shown" is the field
// after one press and "afterMany" after up to 110 more. W and the phase shift stop at their upper
// bounds, 1 and 180. The B-factor has no upper bound: 10 + 10 + 110 * 10 = 1120. Rows stepping
// down end at 0. With one extended value in use, its caption row is index 6, just after the six
// default rows.
void TestExtendedWindows::stepButtonsStayInRange_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("stepField");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("mainField");
    QTest::addColumn<QString>("start");     // the value drawn: in use, so the row is shown
    QTest::addColumn<QString>("shown");     // the parameter window after one press
    QTest::addColumn<QString>("afterMany"); // ... and after many, while the row is shown
    QTest::addColumn<int>("captionRow");    // the caption row the step row stands beside
    QTest::newRow("W up") << "BtnUpAmpContrast"
                          << "txtStepAmpContrast"
                          << "0.01"
                          << "txtAmpContrast"
                          << "0.5"
                          << "0.51"
                          << "1" << 6;
    QTest::newRow("W down to 0") << "BtnDownAmpContrast"
                                 << "txtStepAmpContrast"
                                 << "0.01"
                                 << "txtAmpContrast"
                                 << "0.02"
                                 << "0.01"
                                 << "0" << 6;
    QTest::newRow("phase shift up") << "BtnUpPhaseShift"
                                    << "txtStepPhaseShift"
                                    << "10"
                                    << "txtPhaseShift"
                                    << "10"
                                    << "20"
                                    << "180" << 6;
    QTest::newRow("B-factor up") << "BtnUpBfactor"
                                 << "txtStepBfactor"
                                 << "10"
                                 << "txtBfactor"
                                 << "10"
                                 << "20"
                                 << "1120" << 6;
    QTest::newRow("astigmatism down") << "BtnDownAstigAmp"
                                      << "txtStepAstigAmp"
                                      << "10"
                                      << "txtAstigAmp"
                                      << "20"
                                      << "10"
                                      << "0" << 6;
}

// Clearing the modified flag first lets the last checks show that step presses redraw the graph
// without marking it modified. They must also keep the picture and keep the window driving graph
// 1.
void TestExtendedWindows::stepButtonsStayInRange() {
    QFETCH(QString, button);
    QFETCH(QString, stepField);
    QFETCH(QString, step);
    QFETCH(QString, mainField);
    QFETCH(QString, start);
    QFETCH(QString, afterMany);
    QFETCH(int, captionRow);
    field(qPrintable(mainField))->setText(start);
    draw();
    GraphWindow* g = graph(1);
    g->setModified(false);
    QCOMPARE(g->findChild<NumEditField*>(stepField)->text(), step);
    auto* b = g->findChild<QToolButton*>(button);
    QVERIFY(b && b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
    // QTEST reads the expected text straight from the "shown" column, which is why that column is
    // never fetched into a local.
    QTEST(field(qPrintable(mainField))->text(), "shown");
    // The loop stops early once the button hides. For example, W stepping down from 0.02 hides at
    // 0 after the second press, so the bound of 110 only limits rows whose value never reaches 0.
    for (int i = 0; i < 110 && b->isVisible(); ++i)
        QTest::mouseClick(b, Qt::LeftButton);
    QTEST(field(qPrintable(mainField))->text(), "afterMany");
    // Shown while the value is in use, beside its caption row; a value stepped to 0 has none.
    const PlotParameters& p = g->record();
    // The step row is shown exactly while the final value is nonzero, so a value stepped to 0
    // loses both its caption row and its buttons.
    QCOMPARE(b->isVisible(), Val(afterMany) != 0);
    if (b->isVisible()) {
        // The button's centre is mapped into the graph's central widget and must lie within one
        // pixel of the middle of its caption row.
        const int middle = b->mapTo(g->centralWidget(), b->rect().center()).y();
        QVERIFY2(std::abs(middle - captionRowMiddle(p.frame, captionRow)) <= 1,
                 qPrintable(QString::number(middle)));
    }
    QVERIFY(!g->isModified());
    QVERIFY(!g->picture().isNull());
    QCOMPARE(m_main->drivenGraph(), 1);
}

// At the defaults, none of the four step rows is visible. With W and an astigmatism in use, their
// caption rows become indices 6 and 7, and their step rows must line up beside them. Setting the
// astigmatism amplitude to 0 removes its row even though the azimuth is still 30.
void TestExtendedWindows::stepRowsStandBesideTheirCaptionRows() {
    draw();
    GraphWindow* g = graph(1);
    const char* const buttons[] = {"BtnUpAmpContrast", "BtnUpPhaseShift", "BtnUpBfactor",
                                   "BtnUpAstigAmp"};
    // At the defaults none of the four values is in use: no caption row, no step row.
    QCOMPARE(captionRowCount(g->record()), 6);
    for (const char* name : buttons)
        QVERIFY2(!g->findChild<QToolButton*>(name)->isVisible(), name);
    // W and the astigmatism in use: their rows, in the caption's order, beside their caption rows.
    field("txtAmpContrast")->setText(QStringLiteral("0.07"));
    field("txtAstigAmp")->setText(QStringLiteral("100"));
    field("txtAstigAngle")->setText(QStringLiteral("30"));
    QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    const PlotParameters& p = g->record();
    QCOMPARE(captionRows(p).mid(6), (QStringList{"W=0.07", "Ast=100 A @ 30 deg"}));
    // Lined up with the buttons array: W beside row 6, the astigmatism beside row 7, and -1 for
    // the phase shift and the B-factor, which are not in use and must stay hidden.
    const int beside[] = {6, -1, -1, 7};
    for (int i = 0; i < 4; ++i) {
        auto* b = g->findChild<QToolButton*>(buttons[i]);
        QCOMPARE(b->isVisible(), beside[i] >= 0);
        const int middle = b->mapTo(g->centralWidget(), b->rect().center()).y();
        if (beside[i] >= 0)
            QVERIFY2(std::abs(middle - captionRowMiddle(p.frame, beside[i])) <= 1, buttons[i]);
    }
    // An azimuth alone is no astigmatism: its caption row and its step row go.
    field("txtAstigAmp")->setText(QStringLiteral("0"));
    QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    QCOMPARE(captionRows(g->record()).mid(6), QStringList{"W=0.07"});
    QVERIFY(!g->findChild<QToolButton*>("BtnUpAstigAmp")->isVisible());
}

// Each graph keeps its own values. The first graph, with four extended values, gains caption rows
// 6 to 9 (the astigmatism last, at index 9) but keeps the 760 width. A second graph at the
// defaults is back to the baseline size. Bringing the first graph to the front again loads its
// values back into the parameter window.
void TestExtendedWindows::graphKeepsValuesThroughActivation() {
    control<NumEditField>(m_main, "txtAmpContrast")->setText(QStringLiteral("0.07"));
    control<NumEditField>(m_main, "txtPhaseShift")->setText(QStringLiteral("90"));
    control<NumEditField>(m_main, "txtBfactor")->setText(QStringLiteral("50"));
    control<NumEditField>(m_main, "txtAstigAmp")->setText(QStringLiteral("100"));
    control<NumEditField>(m_main, "txtAstigAngle")->setText(QStringLiteral("30"));
    draw();
    const QSize withRows = graph(1)->picture().size();
    QCOMPARE(withRows.width(), 760); // caption rows may make it taller, never wider
    QCOMPARE(captionRow(graph(1)->record(), 9), QStringLiteral("Ast=100 A @ 30 deg"));
    // A second graph at the defaults, then the first one to the front again.
    m_main->activateWindow();
    for (NumEditField* f :
         {control<NumEditField>(m_main, "txtAmpContrast"),
          control<NumEditField>(m_main, "txtPhaseShift"),
          control<NumEditField>(m_main, "txtBfactor"), control<NumEditField>(m_main, "txtAstigAmp"),
          control<NumEditField>(m_main, "txtAstigAngle")})
        f->setText(QStringLiteral("0"));
    draw();
    QCOMPARE(graph(2)->picture().size(), QSize(760, 345));
    graph(1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(graph(1)));
    QCOMPARE(control<NumEditField>(m_main, "txtAmpContrast")->text(), QStringLiteral("0.07"));
    QCOMPARE(control<NumEditField>(m_main, "txtPhaseShift")->text(), QStringLiteral("90"));
    QCOMPARE(control<NumEditField>(m_main, "txtBfactor")->text(), QStringLiteral("50"));
    QCOMPARE(control<NumEditField>(m_main, "txtAstigAmp")->text(), QStringLiteral("100"));
    QCOMPARE(control<NumEditField>(m_main, "txtAstigAngle")->text(), QStringLiteral("30"));
}

// The graph is drawn in Angstrom, then the parameter window switches to nm. 50 Angstrom^2 becomes
// 0.5 nm^2 (1 nm^2 is 100 Angstrom^2), and 100 Angstrom becomes 10 nm. After typing 0.6, Redraw
// converts back to the graph's unit: 60 for the B-factor, while the astigmatism returns to 100.
void TestExtendedWindows::unitSwitchAndRedrawConvertIntoTheGraphsUnits() {
    control<NumEditField>(m_main, "txtBfactor")->setText(QStringLiteral("50"));
    control<NumEditField>(m_main, "txtAstigAmp")->setText(QStringLiteral("100"));
    draw(); // an Angstrom graph
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    // The preferences switch the parameter window to nm the way Apply does.
    ParameterForm f = m_main->form();
    applyUnit(f, UnitSetting{true, false}, UnitSetting{false, false});
    m_main->applyForm(f);
    QCOMPARE(control<NumEditField>(m_main, "txtBfactor")->text(), QStringLiteral("0.5"));
    QCOMPARE(control<NumEditField>(m_main, "txtAstigAmp")->text(), QStringLiteral("10"));
    QCOMPARE(control<QLabel>(m_main, "lblBfactorU")->text(), QStringLiteral("nm") + QChar(0x00B2));
    QCOMPARE(control<QLabel>(m_main, "lblAstigAmpU")->text(), QStringLiteral("nm"));
    // Redraw stores them in the graph's own unit; its caption shows them so.
    control<NumEditField>(m_main, "txtBfactor")->setText(QStringLiteral("0.6"));
    QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    const PlotParameters& p = graph(1)->record();
    QCOMPARE(p.bFactor, 60.0);
    QCOMPARE(p.astigmatism, 100.0);
    QCOMPARE(extendedCaptionRows(p), QStringList({"B=60 A^2", "Ast=100 A @ 0 deg"}));
}

// With nothing but defaults, Save As must produce bytes identical to the four-line fixture.
// Entering extended values and checking EB adds the fifth line, matching the extended fixture byte
// for byte.
void TestExtendedWindows::savingAndOpeningTheFifthLine() {
    // At the defaults, Save As writes the four-line file exactly.
    const QString plain = m_dir->filePath(QStringLiteral("plain.CTF"));
    answerFileDialog(plain);
    m_main->SaveDataFile(false, m_main->drivenGraph());
    QCOMPARE(fileBytes(plain), fileBytes(fixture("Default.CTF")));
    // With the extended model it writes the fifth line.
    control<NumEditField>(m_main, "txtAmpContrast")->setText(QStringLiteral("0.07"));
    control<NumEditField>(m_main, "txtPhaseShift")->setText(QStringLiteral("90"));
    control<NumEditField>(m_main, "txtBfactor")->setText(QStringLiteral("50"));
    control<NumEditField>(m_main, "txtAstigAmp")->setText(QStringLiteral("100"));
    control<NumEditField>(m_main, "txtAstigAngle")->setText(QStringLiteral("30"));
    control<QCheckBox>(m_main, "chkEB")->setChecked(true);
    const QString extended = m_dir->filePath(QStringLiteral("extended.CTF"));
    answerFileDialog(extended);
    m_main->SaveDataFile(false, m_main->drivenGraph());
    QCOMPARE(fileBytes(extended), fileBytes(fixture("extended.CTF")));
    // Opening the plain file puts the defaults back; the extended one restores every value.
    QVERIFY(m_main->OpenDataFile(plain));
    QCOMPARE(control<NumEditField>(m_main, "txtBfactor")->text(), QStringLiteral("0"));
    QVERIFY(!control<QCheckBox>(m_main, "chkEB")->isChecked());
    QVERIFY(m_main->OpenDataFile(extended));
    QCOMPARE(control<NumEditField>(m_main, "txtAmpContrast")->text(), QStringLiteral("0.07"));
    QCOMPARE(control<NumEditField>(m_main, "txtAstigAngle")->text(), QStringLiteral("30"));
    QVERIFY(control<QCheckBox>(m_main, "chkEB")->isChecked());
    // Restoring EB from the file also enables the envelope box, as checking EB by hand does.
    QVERIFY(control<QCheckBox>(m_main, "chkEnv")->isEnabled());
    // A value too wide for its columns is refused, naming the field.
    control<NumEditField>(m_main, "txtAstigAngle")->setText(QStringLiteral("30.0000000001"));
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    m_main->SaveDataFile(true, m_main->drivenGraph());
    QVERIFY2(said.contains(QLatin1String("Astigmatism azimuth")), qPrintable(said));
    QCOMPARE(fileBytes(extended), fileBytes(fixture("extended.CTF")));
}

// The sixth line is added to the extended fixture, opened and drawn. The graph record holds the
// values in its own units: C23 at 35 nm is stored as 350 Angstrom, the azimuth of C34 as 45, and
// the spread is taken from Cc with Cc at 2.7 mm. Saving again must write that line back unchanged.
void TestExtendedWindows::theSixthLineGoesThroughTheWindowAndItsGraphs() {
    // A file with corrected-lens rows and the spread from Cc, opened, drawn and saved again.
    const QString line6 = QStringLiteral("C23=35nm@80 C34=1.5um@45 Cc=2.7mm dE=0.8eV dV=0.07ppm "
                                         "dI=0.1ppm fwhm Aberrations");
    const QString opened = m_dir->filePath(QStringLiteral("corrected.CTF"));
    QFile file(opened);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The fixture ends with its own newline, so the extra line is added after the fifth line and
    // is given its own trailing newline.
    file.write(fileBytes(fixture("extended.CTF")) + line6.toUtf8() + "\n");
    file.close();
    QVERIFY(m_main->OpenDataFile(opened));
    draw();
    const PlotParameters& p = graph(1)->record();
    QCOMPARE(p.corrector[Aberration::C23].magnitude, 350.0);
    QCOMPARE(p.corrector[Aberration::C34].azimuthDeg, 45.0);
    QVERIFY(p.focusSpread.fromCc);
    QCOMPARE(p.focusSpread.inputs.ccMm, 2.7);
    const QString saved = m_dir->filePath(QStringLiteral("again.CTF"));
    answerFileDialog(saved);
    m_main->SaveDataFile(false, m_main->drivenGraph());
    const QList<QByteArray> lines = fileBytes(saved).split('\n');
    // Splitting on '\n' gives seven pieces: six lines and an empty piece after the final newline.
    // Index 5 is the sixth line.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(QString::fromUtf8(lines[5]), line6);
}

QTEST_MAIN(TestExtendedWindows)
#include "tst_extendedwindows.moc"
