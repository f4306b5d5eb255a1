// The parameter window and graph windows driven as a user would: typing, Draw and Redraw,
// numbering and cascade, closing with the save question, steps, units and saving files.
#include "AppMenu.h"
#include "CtfFile.h"
#include "DialogAnswerer.h"
#include "GraphWindow.h"
#include "ImageCompare.h"
#include "NumEditField.h"
#include "ParameterWindow.h"
#include "ParameterWindowFixture.h"
#include "PictureWindow.h"
#include "PlotCanvas.h"
#include "PlotLayout.h"
#include "PlotRenderer.h"
#include "Printing.h"
#include "TestData.h"
#include "TextFormat.h"

#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolButton>
#include <QtTest>

#include <unistd.h>

using namespace aberly;

namespace {

// A failed open records a test failure and returns from this helper only; the caller goes on. The
// file is closed when f leaves scope.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A second name for the file at path (a hard link): a save that writes a new file and puts it
// in place leaves the second name with the old bytes; one that writes into the old file does not.
bool linkSecondName(const QString& path, const QString& second) {
    // POSIX link() returns 0 on success and fails if second already exists. That is why
    // savingWritesANewFile removes the second name before linking again.
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) == 0;
}

} // namespace

// QTest runs each private slot as a test, with init before and cleanup after each one; a _data
// slot supplies the rows for the test of the same name.
class TestGraphWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typingIntoFields();
    void drawAndRedrawEnabling();
    void threeDrawsCascade();
    void closingRenumbersAndHandsOver();
    void saveQuestionAnswers();
    void stepButtonChangesValueAndParameterWindow();
    void stepDownToNegativeDefocusNamesTheWindow();
    void stepsAddInDecimal_data();
    void stepsAddInDecimal();
    void drawingAndClickingChangesNoValue();
    void redrawAfterUnitChangeConvertsIntoGraphUnits();
    void activatingAGraphSwitchesTheParameterWindow();
    void sizeChecksCorrectFields();
    void sizeFieldFilter_data();
    void sizeFieldFilter();
    void closingParameterWindowAsksEachGraph();
    void saveAsAndSaveInPlace();
    void saveRefusals();
    void openingAFileTiesTheWindow();
    void saveWithoutAGraphWritesTheWindowsStyles_data();
    void saveWithoutAGraphWritesTheWindowsStyles();
    void cursorReadoutShowsFrequency();
    void valuesBeyondTheNumbersAreNotDrawn();
    void wordsForNonNumbersInAFileAreNotDrawn_data();
    void wordsForNonNumbersInAFileAreNotDrawn();
    void graphSavesDrawingsAndSamples();
    void exportsShowTheGraphAsDrawn();
    void printingPutsThePictureOnAPage();
    void sizeMessageLetsTheDrawGoOn_data();
    void sizeMessageLetsTheDrawGoOn();
    void sizeMessageWaitsForTheClickToEnd();
    void valuesPutInShowTheirStart();
    void drawStaysOffWithoutACurve_data();
    void drawStaysOffWithoutACurve();
    void openHoldsRedrawUntilAGraphComesForward();
    void largestSizeFitsTheScreen();
    void failedInPlaceSaveKeepsTheOldFile();
    void offeredPictureNameSaves_data();
    void offeredPictureNameSaves();
    void saveAsAsksBeforeReplacing();
    void savingWritesANewFile();
    void titleNamesTheFileSaveWrites();
    void unreadableFilesSayWhy_data();
    void unreadableFilesSayWhy();

private:
    void draw();
    // Graph numbers start at 1; posOf gives a window's top-left, which the cascade checks compare.
    GraphWindow* graph(int n) { return m_main->graphWindow(n); }
    QPoint posOf(int n) { return graph(n)->geometry().topLeft(); }
    void closeWithoutQuestion(GraphWindow* g);

    // Both objects are created in init and deleted in cleanup, so every test starts from a fresh
    // window and an empty folder.
    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestGraphWindows::init() {
    // A new temporary folder per test keeps files saved by one test out of the next; QTemporaryDir
    // removes it when deleted.
    m_dir = new QTemporaryDir;
    m_main = new ParameterWindow;
    // From here the window shows the default file, titled "Default.CTF-CTF", which several tests
    // check is unchanged.
    QVERIFY(openDefaultParameterWindow(m_main, m_dir->path()));
}

void TestGraphWindows::cleanup() {
    // Answers still waiting are cancelled before the graphs close, so a leftover answer can't meet
    // a close. Their count is checked only at the end, so cleanup finishes either way.
    const int pending = cancelDialogAnswers();
    // Counts down because closing a window renumbers those after it; closing the highest number
    // first leaves the lower numbers in place.
    for (int n = m_main->graphCount(); n > 0; --n) {
        if (GraphWindow* g = graph(n))
            closeWithoutQuestion(g);
    }
    delete m_main;
    delete m_dir;
    QVERIFY2(pending == 0, "a dialog the test waited for never came");
}

void TestGraphWindows::closeWithoutQuestion(GraphWindow* g) {
    // Clearing the modified flag keeps the save question from appearing. processEvents lets the
    // close take effect before the next check.
    g->setModified(false);
    g->close();
    QCoreApplication::processEvents();
}

void TestGraphWindows::draw() {
    // drivenGraph() of 0 means no graph is driven, and graph(0) is then not asked for.
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    // The new graph comes to the front; its activation hands it the parameter window.
    if (GraphWindow* g = m_main->drivenGraph() > 0 ? graph(m_main->drivenGraph()) : nullptr)
        QVERIFY(QTest::qWaitForWindowActive(g));
}

void TestGraphWindows::typingIntoFields() {
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Default.CTF-CTF"));
    control<NumEditField>(m_main, "txtSph")->clear();
    // The letter is dropped as it is typed: "2x.5" leaves "2.5".
    QTest::keyClicks(control<NumEditField>(m_main, "txtSph"), QStringLiteral("2x.5"));
    QCOMPARE(control<NumEditField>(m_main, "txtSph")->text(), QStringLiteral("2.5"));
    control<NumEditField>(m_main, "txtAcc")->selectAll();
    QTest::keyClicks(control<NumEditField>(m_main, "txtAcc"), QStringLiteral("300"));
    // The wavelength label follows the voltage as it is typed; 300 gives 0.01969.
    QCOMPARE(control<QLabel>(m_main, "lblWaveLength")->text(), QStringLiteral("0.01969"));
    control<QLineEdit>(m_main, "txtHeight")->selectAll();
    QTest::keyClicks(control<QLineEdit>(m_main, "txtHeight"), QStringLiteral("12a"));
    QCOMPARE(control<QLineEdit>(m_main, "txtHeight")->text(), QStringLiteral("12"));
    control<QLineEdit>(m_main, "txtTitle")->clear();
    // 80 characters typed, 72 kept: the title field stops at 72.
    QTest::keyClicks(control<QLineEdit>(m_main, "txtTitle"), QString(80, QLatin1Char('t')));
    QCOMPARE(control<QLineEdit>(m_main, "txtTitle")->text().size(), 72);
}

void TestGraphWindows::drawAndRedrawEnabling() {
    // Complete inputs, a curve chosen, no graph: Draw only.
    QVERIFY(control<QPushButton>(m_main, "cmdDraw")->isEnabled());
    QVERIFY(!control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    // No curve: neither.
    QTest::mouseClick(control<QCheckBox>(m_main, "chkSin"), Qt::LeftButton);
    // After these three clicks no curve is chosen, as the disabled Draw below shows; chkEnv is
    // then disabled but keeps its check.
    QTest::mouseClick(control<QCheckBox>(m_main, "chkEf"), Qt::LeftButton);
    QTest::mouseClick(control<QCheckBox>(m_main, "chkEs"), Qt::LeftButton);
    QVERIFY(!control<QCheckBox>(m_main, "chkEnv")->isEnabled());
    QVERIFY(control<QCheckBox>(m_main, "chkEnv")->isChecked());
    QVERIFY(!control<QPushButton>(m_main, "cmdDraw")->isEnabled());
    // One curve, cos alone, is enough to enable Draw again.
    QTest::mouseClick(control<QCheckBox>(m_main, "chkCos"), Qt::LeftButton);
    QVERIFY(control<QPushButton>(m_main, "cmdDraw")->isEnabled());
    // One graph: both.
    draw();
    QVERIFY(control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    // Incomplete inputs: neither, and the wavelength label empties with the voltage.
    m_main->activateWindow();
    control<NumEditField>(m_main, "txtAcc")->selectAll();
    // The draw left its graph active, so the parameter window was activated first. Backspace over
    // the selected voltage empties it and makes the inputs incomplete.
    QTest::keyClick(control<NumEditField>(m_main, "txtAcc"), Qt::Key_Backspace);
    QVERIFY(!control<QPushButton>(m_main, "cmdDraw")->isEnabled());
    QVERIFY(!control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    QCOMPARE(control<QLabel>(m_main, "lblWaveLength")->text(), QString());
}

void TestGraphWindows::threeDrawsCascade() {
    // Narrow enough for the third place to lie on the test screen (800 x 600).
    control<QLineEdit>(m_main, "txtWidth")->setText(QStringLiteral("300"));
    // Width 300 is in place before all three draws, so each window gets the same content size.
    draw();
    draw();
    draw();
    QCOMPARE(m_main->graphCount(), 3);
    // Each new window is placed 30 px right and 30 px down from the one before: (7,80), (37,110),
    // (67,140).
    QCOMPARE(posOf(1), QPoint(7, 80));
    QCOMPARE(posOf(2), QPoint(37, 110));
    QCOMPARE(posOf(3), QPoint(67, 140));
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(graph(n)->number(), n);
        QVERIFY(graph(n)->isModified());
        // All three share the title, as it comes from the file's base name and the same defocus of
        // 500.
        QCOMPARE(graph(n)->windowTitle(), QStringLiteral("Default_500A"));
    }
    const QSize content = windowContentSize(graph(1)->record(), graph(1)->record().frame);
    // With width 300 the content comes to 560 × 345.
    QCOMPARE(content, QSize(560, 345));
    // The window shows the whole picture; below a plot this low it reaches further down, to
    // the last step row.
    QCOMPARE(graph(1)->canvas()->size(), content);
    // contains rather than equality, as the central widget may reach further down than the
    // picture.
    QVERIFY(QRect(QPoint(0, 0), graph(1)->centralWidget()->size())
                .contains(QRect(QPoint(0, 0), content)));
    // The last window drawn is the one the parameter window drives.
    QCOMPARE(m_main->drivenGraph(), 3);
}

void TestGraphWindows::closingRenumbersAndHandsOver() {
    control<QLineEdit>(m_main, "txtWidth")->setText(QStringLiteral("300"));
    draw();
    draw();
    draw();
    GraphWindow* second = graph(2);
    GraphWindow* third = graph(3);
    // Closing graph 1 moves the later windows down one number each.
    closeWithoutQuestion(graph(1));
    QCOMPARE(m_main->graphCount(), 2);
    QCOMPARE(graph(1), second);
    QCOMPARE(graph(2), third);
    QCOMPARE(second->number(), 1);
    QCOMPARE(third->number(), 2);
    QCOMPARE(m_main->graphWindow(3), nullptr);
    draw();
    // The new window takes number 3 and the third cascade place, (67,140), the same as in
    // threeDrawsCascade.
    QCOMPARE(graph(3)->number(), 3);
    QCOMPARE(posOf(3), QPoint(67, 140));
    // Closing every graph leaves no open graph and Redraw disabled.
    for (int n = 3; n >= 1; --n)
        closeWithoutQuestion(graph(n));
    QCOMPARE(m_main->graphCount(), 0);
    QVERIFY(!control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    QCOMPARE(m_main->graphWindow(m_main->drivenGraph()), nullptr); // a freed place is empty
}

void TestGraphWindows::saveQuestionAnswers() {
    draw();
    GraphWindow* g = graph(1);
    QPointer<GraphWindow> guard(g);
    QString asked;
    // The answer is set up before close(), which raises the save question; Cancel keeps the window
    // open and the question text is captured in asked.
    answerMessage(QStringLiteral("Cancel"), &asked);
    g->close();
    QVERIFY(g->isVisible());
    QCOMPARE(asked,
             QStringLiteral("Do you want to save changes to \"Default_500A\" before closing?"));

    // Save, then cancel the picture dialog: stays open and modified.
    whenDialogAppears([&](QWidget* w) {
        clickButton(w, QStringLiteral("Save"));
        // The file dialog's answer is set up only once Save is clicked, so it meets the picture
        // dialog that Save opens; the empty name cancels it.
        answerFileDialog(QString());
    });
    g->close();
    QVERIFY(g->isVisible());
    QVERIFY(g->isModified());

    // Save with a file: written, then closed.
    const QString path = m_dir->filePath(QStringLiteral("graph.png"));
    whenDialogAppears([&](QWidget* w) {
        clickButton(w, QStringLiteral("Save"));
        answerFileDialog(path);
    });
    g->close();
    // The QPointer becomes null if the window was deleted, so the check passes whether it was
    // deleted or only hidden.
    QCoreApplication::processEvents();
    QVERIFY(!guard || !guard->isVisible());
    // At the default width the saved picture is 760 × 345.
    QCOMPARE(QImage(path).size(), QSize(760, 345));

    // Don't Save closes without writing.
    draw();
    // The new window is graph 1 again, because the earlier one has closed.
    QPointer<GraphWindow> next(graph(1));
    answerMessage(QStringLiteral("Don't Save"));
    next->close();
    QCoreApplication::processEvents();
    QVERIFY(!next || !next->isVisible());
    QCOMPARE(m_main->graphCount(), 0);
}

void TestGraphWindows::stepButtonChangesValueAndParameterWindow() {
    draw();
    GraphWindow* g = graph(1);
    g->setModified(false);
    // BtnUpC3 adds the C3 step field's 0.1 to the drawn 1.2.
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnUpC3")), Qt::LeftButton);
    // QCOMPARE on doubles is fuzzy, so this accepts a value within that tolerance of 1.2 + 0.1.
    // The field text below must equal Str of the same sum.
    QCOMPARE(g->record().c3Mm, 1.2 + 0.1);
    QCOMPARE(control<NumEditField>(m_main, "txtSph")->text(), Str(1.2 + 0.1));
    // The flag was cleared before the step, and the step leaves it cleared; the graph still drives
    // the parameter window.
    QVERIFY(!g->isModified());
    QCOMPARE(m_main->drivenGraph(), 1);
    // A step field without a number steps by 0.
    auto* field = g->findChild<NumEditField*>(QStringLiteral("txtStepC5"));
    // With its step field empty, BtnUpC5 steps by 0, so C5 stays at its drawn 0.
    field->clear();
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnUpC5")), Qt::LeftButton);
    QCOMPARE(g->record().c5Mm, 0.0);
}

void TestGraphWindows::stepDownToNegativeDefocusNamesTheWindow() {
    control<NumEditField>(m_main, "txtDefocV")->setText(QStringLiteral("0"));
    draw();
    GraphWindow* g = graph(1);
    // One press down from 0 gives -1, so the defocus step field holds 1 after a draw.
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnDownDefocusVal")),
                      Qt::LeftButton);
    QCOMPARE(g->record().defocus, -1.0);
    // The title carries the sign: "Default_-1A".
    QVERIFY(g->windowTitle().endsWith(QLatin1String("_-1A")));
    for (int i = 0; i < 200; ++i) // steps without bounds keep working
        QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnDownBeamConvergence")),
                          Qt::LeftButton);
    // After 200 presses the beam convergence has gone below zero and the graph still has a
    // picture.
    QVERIFY(g->record().beamConvergence < 0);
    QVERIFY(!g->picture().isNull());
}

void TestGraphWindows::stepsAddInDecimal_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("step"); // the step field's text
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("shown"); // the parameter window's field afterwards
    QTest::addColumn<int>("captionRow");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    // Worked rows: C3 1.2 − 0.1 = 1.1; defocus 500 + 3 × 0.1 = 500.3; spread 30 − 3 × 0.7 = 27.9,
    // with "0,7" read as 0.7; convergence 0.01 − 3 × 0.003 = 0.001; C5 0 + 3 × 0.1 = 0.3. Only the
    // defocus row changes the title.
    QTest::newRow("C3 down") << "BtnDownC3"
                             << "0.1" << 1 << "1.1" << 0 << "Cs=1.1 mm"
                             << "Default_500A";
    QTest::newRow("defocus up three times") << "BtnUpDefocusVal"
                                            << "0.1" << 3 << "500.3" << 2 << "Z=500.3 A"
                                            << "Default_500.3A";
    QTest::newRow("defocus spread, decimal comma step") << "BtnDownDefocusSpread"
                                                        << "0,7" << 3 << "27.9" << 3 << "DZ=27.9 A"
                                                        << "Default_500A";
    QTest::newRow("beam convergence down") << "BtnDownBeamConvergence"
                                           << "0.003" << 3 << "0.001" << 4 << "DQ=0.001 /A"
                                           << "Default_500A";
    QTest::newRow("C5 up") << "BtnUpC5"
                           << "0.1" << 3 << "0.3" << 1 << "C5=0.3 mm"
                           << "Default_500A";
}

void TestGraphWindows::stepsAddInDecimal() {
    QFETCH(QString, button);
    QFETCH(QString, step);
    QFETCH(int, presses);
    QFETCH(int, captionRow);
    draw();
    GraphWindow* g = graph(1);
    // "BtnUp" is 5 characters and "BtnDown" 7, so the rest is the row name; for example
    // "BtnDownC3" gives "C3".
    const QString row = button.mid(button.startsWith(QLatin1String("BtnUp")) ? 5 : 7);
    // The two defocus rows have their own step-field names; the others are "txtStep" plus the row,
    // for example "txtStepBeamConvergence".
    const QString fieldName = row == QLatin1String("DefocusVal") ? QStringLiteral("txtStepDefocV")
                              : row == QLatin1String("DefocusSpread")
                                  ? QStringLiteral("txtStepDefocSpread")
                                  : QStringLiteral("txtStep") + row;
    g->findChild<NumEditField*>(fieldName)->setText(step);
    for (int i = 0; i < presses; ++i)
        QTest::mouseClick(g->findChild<QToolButton*>(button), Qt::LeftButton);
    // Maps the row to its parameter-window field; the last branch covers the beam convergence row.
    const QString shown =
        row == QLatin1String("C3")   ? control<NumEditField>(m_main, "txtSph")->text()
        : row == QLatin1String("C5") ? control<NumEditField>(m_main, "txtFifthSphAbe")->text()
        : row == QLatin1String("DefocusVal")    ? control<NumEditField>(m_main, "txtDefocV")->text()
        : row == QLatin1String("DefocusSpread") ? control<NumEditField>(m_main, "txtDefocS")->text()
                                                : control<NumEditField>(m_main, "txtBeam")->text();
    QTEST(shown, "shown");
    // The graph holds exactly that number, not one a bit beside it that reads the same.
    const double held = row == QLatin1String("C3")              ? g->record().c3Mm
                        : row == QLatin1String("C5")            ? g->record().c5Mm
                        : row == QLatin1String("DefocusVal")    ? g->record().defocus
                        : row == QLatin1String("DefocusSpread") ? g->record().defocusSpread
                                                                : g->record().beamConvergence;
    // Comparing text rather than doubles avoids QCOMPARE's fuzzy match, so a held value that
    // prints differently from the field fails.
    QCOMPARE(Str(held), shown);
    // The global captionRow is qualified with :: because the local captionRow from QFETCH hides
    // it.
    QTEST(::captionRow(g->record(), captionRow), "caption");
    QTEST(g->windowTitle(), "title");
}

void TestGraphWindows::drawingAndClickingChangesNoValue() {
    // Draw, Redraw and clicks on the graphs pass the values back and forth between equal unit
    // settings; every field keeps its text and the file saves as it was read.
    draw();
    // Two graphs, so each round moves the values between the window and both graphs.
    draw();
    // Three rounds of activating, Redraw and switching graphs: any change a transfer made to a
    // value would build up and show in the fields or the file.
    for (int round = 0; round < 3; ++round) {
        graph(1)->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(graph(1)));
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
        // Redraw brings the redrawn graph 1 back to the front.
        QVERIFY(QTest::qWaitForWindowActive(graph(1)));
        graph(2)->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(graph(2)));
    }
    QCOMPARE(control<NumEditField>(m_main, "txtBeam")->text(), QStringLiteral("0.01"));
    QCOMPARE(graph(1)->record().beamConvergence, 0.01);
    const QString path = m_dir->filePath(QStringLiteral("after.CTF"));
    // The answer is set before the save; SaveDataFile with false asks for a name. The bytes must
    // match the fixture, so the round trips changed nothing.
    answerFileDialog(path);
    m_main->SaveDataFile(false, m_main->drivenGraph());
    QCOMPARE(fileBytes(path), fileBytes(fixture("Default.CTF")));
}

void TestGraphWindows::redrawAfterUnitChangeConvertsIntoGraphUnits() {
    draw();
    ParameterForm f = m_main->form();
    // The units are switched away from the graph's, and the values below are typed in them.
    f.setUnits(UnitSetting{false, false});
    f.txtDefocV = FormValue::typed(QStringLiteral("50"));
    f.txtDefocS = FormValue::typed(QStringLiteral("3"));
    f.txtAper = FormValue::typed(QStringLiteral("5"));
    f.lblWaveLength = QStringLiteral("0.002508");
    f.txtBeam = FormValue::typed(QStringLiteral("0.1"));
    m_main->applyForm(f);
    m_main->activateWindow();
    // Runs the checks that set the buttons' state before Redraw is clicked.
    m_main->checkInputs();
    QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    GraphWindow* g = graph(1);
    // The graph keeps its Angstrom units: 50 typed in the other units comes back as 500, and a
    // range of 5 as 0.5.
    QCOMPARE(g->record().defocus, 500.0);
    QVERIFY(g->record().units.angstrom);
    QCOMPARE(g->windowTitle(), QStringLiteral("Default_500A"));
    QCOMPARE(g->record().frequencyRange, 0.5);
}

void TestGraphWindows::activatingAGraphSwitchesTheParameterWindow() {
    draw();
    control<NumEditField>(m_main, "txtDefocV")->setText(QStringLiteral("700"));
    draw();
    QCOMPARE(m_main->drivenGraph(), 2);
    // Activating graph 1 makes it the driven graph and puts its own defocus, 500, back in the
    // field.
    graph(1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(graph(1)));
    QCOMPARE(m_main->drivenGraph(), 1);
    QCOMPARE(control<NumEditField>(m_main, "txtDefocV")->text(), QStringLiteral("500"));
    m_main->activateWindow();
    // Redraw replots the driven graph 1 only; graph 2 keeps its title with 700.
    QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    QCOMPARE(graph(1)->windowTitle(), QStringLiteral("Default_500A"));
    QCOMPARE(graph(2)->windowTitle(), QStringLiteral("Default_700A"));
}

void TestGraphWindows::sizeChecksCorrectFields() {
    // The limits are those at which the whole graph window fits the screen (see
    // largestSizeFitsTheScreen); here: the messages name them and the fields take them.
    const auto limitIn = [](const QString& said) {
        // The fourth word of the message is the limit: "Maximum height is 150 pixel" gives 150.
        return said.section(QLatin1Char(' '), 3, 3).toInt();
    };
    QString said;
    control<QLineEdit>(m_main, "txtHeight")->setText(QStringLiteral("100"));
    answerMessage(QStringLiteral("OK"), &said);
    // Called directly; in use, the check runs when the field is left.
    m_main->checkPlotHeight();
    QCOMPARE(said, QStringLiteral("Minimum height is 150 pixel"));
    QCOMPARE(control<QLineEdit>(m_main, "txtHeight")->text(), QStringLiteral("150"));
    control<QLineEdit>(m_main, "txtHeight")->setText(QStringLiteral("9999"));
    answerMessage(QStringLiteral("OK"), &said);
    m_main->checkPlotHeight();
    const int hMax = limitIn(said);
    // The maximum depends on the screen, so it is only bounded here and then read from the
    // message.
    QVERIFY(hMax > 150 && hMax < 9999);
    QCOMPARE(said, QStringLiteral("Maximum height is %1 pixel").arg(hMax));
    QCOMPARE(control<QLineEdit>(m_main, "txtHeight")->text(), QString::number(hMax));
    // Draw with a width beyond the screen: corrected first, then drawn at the limit.
    control<QLineEdit>(m_main, "txtWidth")->setText(QStringLiteral("5000"));
    // The answer is set before draw, during which the width message appears.
    answerMessage(QStringLiteral("OK"), &said);
    draw();
    const int wMax = limitIn(said);
    QVERIFY(wMax > 200 && wMax < 5000);
    QCOMPARE(said, QStringLiteral("Maximum width is %1 pixel").arg(wMax));
    QCOMPARE(control<QLineEdit>(m_main, "txtWidth")->text(), QString::number(wMax));
    // The drawing goes on with the corrected width.
    QCOMPARE(graph(1)->record().frame.width, wMax);
}

void TestGraphWindows::sizeFieldFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("letter") << "12a"
                            << "12";
    // Minus signs pass the filter; only letters are dropped, and range checks come later.
    QTest::newRow("signs stay") << "1-2"
                                << "1-2";
    QTest::newRow("only letters") << "ab"
                                  << "";
}

void TestGraphWindows::sizeFieldFilter() {
    QFETCH(QString, typed);
    control<QLineEdit>(m_main, "txtWidth")->clear();
    QTest::keyClicks(control<QLineEdit>(m_main, "txtWidth"), typed);
    QTEST(control<QLineEdit>(m_main, "txtWidth")->text(), "kept");
}

void TestGraphWindows::closingParameterWindowAsksEachGraph() {
    draw();
    draw();
    QPointer<GraphWindow> first(graph(1));
    QPointer<GraphWindow> second(graph(2));
    // Back-most first: graph 1 is asked first; Don't Save, then Cancel at graph 2.
    whenDialogAppears([&](QWidget* w) {
        // The graph-1 question is answered Don't Save, and only then is Cancel set up, for the
        // graph-2 question that follows.
        clickButton(w, QStringLiteral("Don't Save"));
        answerMessage(QStringLiteral("Cancel"));
    });
    // close() returns false because a graph cancelled; graph 1 has already closed, while graph 2
    // and the parameter window stay.
    QVERIFY(!m_main->close());
    QCoreApplication::processEvents();
    QVERIFY(!first || !first->isVisible());
    QVERIFY(second && second->isVisible());
    QVERIFY(m_main->isVisible());
}

void TestGraphWindows::saveAsAndSaveInPlace() {
    const QString path = m_dir->filePath(QStringLiteral("lens.CTF"));
    answerFileDialog(path);
    // SaveDataFile(false, …) asks for a name, as Save As does; with true it writes to the tied
    // file.
    m_main->SaveDataFile(false, m_main->drivenGraph());
    QCOMPARE(fileBytes(path), fileBytes(fixture("Default.CTF")));
    // The title follows the file just written.
    QCOMPARE(m_main->windowTitle(), QStringLiteral("lens.CTF-CTF"));
    // In place: the new value replaces the file's.
    control<NumEditField>(m_main, "txtDefocV")->setText(QStringLiteral("-250"));
    m_main->SaveDataFile(true, m_main->drivenGraph());
    // Each value fills 12 columns, right-aligned: 8 spaces and "-250".
    QVERIFY(fileBytes(path).contains("        -250"));
    // A value too wide for its columns is refused and leaves the file as it was.
    const QByteArray before = fileBytes(path);
    // "-250.00000001" has 13 characters, one more than its 12 columns, so the save is refused.
    control<NumEditField>(m_main, "txtDefocV")->setText(QStringLiteral("-250.00000001"));
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    m_main->SaveDataFile(true, m_main->drivenGraph());
    QVERIFY(said.contains(QLatin1String("Defocus")));
    QCOMPARE(fileBytes(path), before);
}

void TestGraphWindows::saveRefusals() {
    // Right after opening the default file, Save in place refuses it.
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    // Graph 0 means no graph is passed to the save.
    m_main->SaveDataFile(true, 0);
    QCOMPARE(said, QStringLiteral("Data can't be saved on the Default file."));
    // Save As onto a file named like the default file, in any case: refused, dialog again.
    int dialogs = 0;
    whenDialogAppears([&](QWidget* w) {
        ++dialogs;
        auto* d = qobject_cast<QFileDialog*>(w);
        // "DEFAULT.ctf" differs from the default file only in case, and is still refused.
        d->selectFile(m_dir->filePath(QStringLiteral("DEFAULT.ctf")));
        static_cast<QDialog*>(d)->accept();
        // After the refusal's OK the name dialog is answered with an empty name; dialogs stays at
        // 1, since this handler meets only the first dialog.
        whenDialogAppears([&](QWidget* box) {
            clickButton(box, QStringLiteral("OK"));
            answerFileDialog(QString());
        });
    });
    m_main->SaveDataFile(false, 0);
    QCOMPARE(dialogs, 1);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("DEFAULT.ctf"))));
    // A read-only file is not written.
    const QString path = m_dir->filePath(QStringLiteral("locked.CTF"));
    // Save As first, so the file exists before it is made read-only.
    answerFileDialog(path);
    m_main->SaveDataFile(false, 0);
    QFile::setPermissions(path, QFile::ReadOwner);
    const QByteArray before = fileBytes(path);
    control<NumEditField>(m_main, "txtSph")->setText(QStringLiteral("9"));
    if (!QFileInfo(path).isWritable()) { // root may write anything
        answerMessage(QStringLiteral("OK"), &said);
        m_main->SaveDataFile(true, 0);
        QCOMPARE(said, QStringLiteral("File was read only."));
        QCOMPARE(fileBytes(path), before);
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // A name without ".CTF" over an existing file asks first; OK writes it unchanged.
    const QString plain = m_dir->filePath(QStringLiteral("sample"));
    // An existing file without the .CTF ending, holding "old".
    QFile existing(plain);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    QString dialogAsked;
    // The file dialog's own replace question gets Yes before the accept; then the program's
    // question gets OK.
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        d->selectFile(plain);
        answerMessage(QStringLiteral("Yes"), &dialogAsked); // the dialog's own question first
        static_cast<QDialog*>(d)->accept();
        answerMessage(QStringLiteral("OK"), &said);
    });
    m_main->SaveDataFile(false, 0);
    QVERIFY(dialogAsked.contains(QLatin1String("already exists")));
    QCOMPARE(said, QStringLiteral("Do you want to replace the data with the old one?"));
    // The written file starts with a space, from the right-aligned first value, and uses only '\n'
    // line ends.
    QVERIFY(fileBytes(plain).startsWith(' '));
    QVERIFY(!fileBytes(plain).contains('\r'));
}

void TestGraphWindows::openingAFileTiesTheWindow() {
    draw();
    QVERIFY(control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    // Opening a file turns Redraw off although a graph is open, as the window no longer shows that
    // graph.
    QVERIFY(m_main->OpenDataFile(fixture("nm_mrad_minus.CTF")));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("nm_mrad_minus.CTF-CTF"));
    QVERIFY(!control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    // The labels take the units stored in the file.
    QCOMPARE(control<QLabel>(m_main, "lblDefocVU")->text(), QStringLiteral("nm"));
    QCOMPARE(control<QLabel>(m_main, "lblBeamU")->text(), QStringLiteral("mrad"));
    QCOMPARE(m_main->GetDefocusSign(), 1);
    QCOMPARE(m_main->displaySettings().styles[Series::Sin].color, 16777215);
    // A file that can't be read changes nothing.
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    // A missing file returns false and names the file in its message.
    QVERIFY(!m_main->OpenDataFile(m_dir->filePath(QStringLiteral("missing.CTF"))));
    QVERIFY(said.contains(QLatin1String("missing.CTF")));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("nm_mrad_minus.CTF-CTF"));
}

void TestGraphWindows::saveWithoutAGraphWritesTheWindowsStyles_data() {
    QTest::addColumn<bool>("drawFirst");
    QTest::newRow("no graph open") << false;
    QTest::newRow("the driven graph closed") << true;
}

void TestGraphWindows::saveWithoutAGraphWritesTheWindowsStyles() {
    QFETCH(bool, drawFirst);
    QVERIFY(m_main->OpenDataFile(fixture("nm_mrad_minus.CTF")));
    // The file's styles differ from the built-in ones, so the saved styles show where they came
    // from.
    const LineStyles fromFile = m_main->displaySettings().styles;
    QVERIFY(fromFile != LineStyles::builtInDefaults());
    if (drawFirst) {
        draw();
        // A graph drawn now takes the window's styles, those from the file.
        QVERIFY(graph(1)->record().styles == fromFile);
    }
    // The preferences change the window's styles; a graph keeps those it was drawn with.
    DisplaySettings changed = m_main->displaySettings();
    changed.styles = LineStyles::builtInDefaults();
    // Changing the window's styles leaves the drawn graph with the ones it was drawn with.
    m_main->setDisplaySettings(changed);
    // In the second row the driven graph closes, so the save has no graph to take styles from.
    if (drawFirst)
        closeWithoutQuestion(graph(1));
    const QString path = m_dir->filePath(QStringLiteral("styles.CTF"));
    answerFileDialog(path);
    m_main->SaveDataFile(false, m_main->drivenGraph());
    ParameterForm back;
    // The saved styles are the window's current ones, not the file's or the closed graph's.
    QVERIFY(readCtfText(QString::fromUtf8(fileBytes(path)), back).styles ==
            LineStyles::builtInDefaults());
}

void TestGraphWindows::cursorReadoutShowsFrequency() {
    draw();
    GraphWindow* g = graph(1);
    // Column 280 is the middle grid line: k = 0.25 /Angstrom, d = 4 Angstrom.
    const auto moveTo = [g](QPoint at) {
        // A plain move with no button pressed, sent straight to the canvas; at column 280 the
        // readout gives d as 1/k, so 1/0.25 = 4.
        QMouseEvent move(QEvent::MouseMove, at, g->canvas()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->canvas(), &move);
    };
    moveTo(QPoint(280, 100));
    QVERIFY(g->readout()->isVisible());
    QVERIFY(g->readout()->text().contains(QLatin1String("k = 0.25 /A")));
    QVERIFY(g->readout()->text().contains(QLatin1String("d = 4 A")));
    QVERIFY(g->readout()->text().contains(QLatin1String("sin*Ef*Es = ")));
    moveTo(QPoint(700, 100)); // beside the plot area
    // Outside the plot area the readout is hidden.
    QVERIFY(!g->readout()->isVisible());
}

void TestGraphWindows::valuesBeyondTheNumbersAreNotDrawn() {
    // A file may hold values a field would never take; they reach Draw as infinite numbers.
    ParameterForm f = m_main->form();
    // "1e999" overflows a double, so the range becomes infinite.
    f.txtAper = FormValue::typed(QStringLiteral("1e999"));
    m_main->applyForm(f);
    m_main->checkInputs();
    // Draw is still enabled; the range is refused only when the drawing starts, with a message
    // naming it.
    QVERIFY(control<QPushButton>(m_main, "cmdDraw")->isEnabled());
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    draw();
    QCOMPARE(said,
             QStringLiteral("The calculation range is not a finite number. Nothing was drawn."));
    QCOMPARE(m_main->graphCount(), 0);
    // The same in Redraw leaves the graph as it was drawn.
    f.txtAper = FormValue::typed(QStringLiteral("0.5"));
    m_main->applyForm(f);
    m_main->checkInputs();
    // A valid range first, so a graph exists for the Redraw below.
    draw();
    f = m_main->form();
    // "-1e400" gives a C3 of minus infinity.
    f.txtSph = FormValue::typed(QStringLiteral("-1e400"));
    m_main->applyForm(f);
    m_main->activateWindow();
    m_main->checkInputs();
    answerMessage(QStringLiteral("OK"), &said);
    QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    QCOMPARE(said, QStringLiteral("The C3 is not a finite number. Nothing was drawn."));
    // The refused Redraw leaves the graph's C3 at 1.2.
    QCOMPARE(graph(1)->record().c3Mm, 1.2);
}

void TestGraphWindows::wordsForNonNumbersInAFileAreNotDrawn_data() {
    // column is the 1-based first column of a 12-character field on the file's second line; the
    // word is written there.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("field");
    QTest::newRow("inf C3") << 1 << "inf"
                            << "C3";
    QTest::newRow("nan defocus") << 13 << "nan"
                                 << "defocus";
    QTest::newRow("NaN beam convergence") << 37 << "NaN"
                                          << "beam convergence";
    QTest::newRow("-Infinity range") << 49 << "-Infinity"
                                     << "calculation range";
    QTest::newRow("inf voltage") << 61 << "inf"
                                 << "accelerating voltage";
    QTest::newRow("nan C5") << 102 << "nan"
                            << "C5";
}

void TestGraphWindows::wordsForNonNumbersInAFileAreNotDrawn() {
    QFETCH(int, column);
    QFETCH(QString, written);
    QFETCH(QString, field);
    QByteArray text = fileBytes(fixture("Default.CTF"));
    QList<QByteArray> lines = text.split('\n');
    // lines[1] is the file's second line. The 0-based start is column − 1. Padding to 12 keeps
    // every other field in place; "inf" becomes 9 spaces and "inf".
    lines[1].replace(column - 1, 12, written.toLatin1().rightJustified(12));
    const QString path = m_dir->filePath(QStringLiteral("words.CTF"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(lines.join('\n'));
    out.close();
    QVERIFY(m_main->OpenDataFile(path));
    // The file is read and Draw enabled; the word is refused only at drawing.
    QVERIFY(control<QPushButton>(m_main, "cmdDraw")->isEnabled());
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    // Clicked directly, as draw() would wait for a graph window that doesn't come.
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    QCOMPARE(said, QStringLiteral("The %1 is not a finite number. Nothing was drawn.").arg(field));
    QCOMPARE(m_main->graphCount(), 0);
}

void TestGraphWindows::graphSavesDrawingsAndSamples() {
    draw();
    GraphWindow* g = graph(1);
    // The format follows the extension of the name given.
    for (const char* name : {"plot.svg", "plot.pdf", "plot.csv", "plot.gif"}) {
        const QString path = m_dir->filePath(QLatin1String(name));
        // Set modified before each save, so each save must clear it.
        g->setModified(true);
        answerFileDialog(path);
        AppMenu::findItem(g, "FileSave")->trigger();
        QVERIFY2(!g->isModified(), name);
        QVERIFY(QFileInfo(path).size() > 0);
    }
    // The drawings and the GIF show what the window shows.
    const QImage picture = g->picture();
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 0, 0)}; // Default.CTF: black sin, red Ef*Es
    QSvgRenderer svg(m_dir->filePath(QStringLiteral("plot.svg")));
    QVERIFY(svg.isValid());
    // The SVG's view box matches the window's picture, 760 × 345.
    QCOMPARE(svg.viewBox(), QRect(0, 0, 760, 345));
    // Rendered on white at the picture's size, so the comparison sees only the drawn curves.
    QImage drawn(picture.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    svg.render(&painter, QRectF(drawn.rect()));
    painter.end();
    QString diff = ImageCompare::sameDrawing(picture, drawn, colours);
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("SVG: ") + diff));
    QString error;
    const QImage page =
        ImageCompare::renderPdf(m_dir->filePath(QStringLiteral("plot.pdf")), &error);
    QVERIFY2(!page.isNull(), qPrintable(error));
    diff = ImageCompare::sameDrawing(picture, page, colours);
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("PDF: ") + diff));
    diff = ImageCompare::sameDrawing(picture, QImage(m_dir->filePath(QStringLiteral("plot.gif"))),
                                     colours, 1.0);
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("GIF: ") + diff));
    const QList<QByteArray> rows =
        fileBytes(m_dir->filePath(QStringLiteral("plot.csv"))).split('\n');
    // A header row, then one row per sample.
    QCOMPARE(rows.first(), QByteArray("k,sin,cos,Ef,Es"));
    QCOMPARE(rows.size() - 2,
             g->record().samples.count + 1); // header, N + 1 samples, final line end
    QCOMPARE(QImage(m_dir->filePath(QStringLiteral("plot.gif"))).size(), QSize(760, 345));
}

void TestGraphWindows::exportsShowTheGraphAsDrawn() {
    // The voltage typed with a trailing zero, and the sign convention turned after the drawing:
    // the drawing and the samples file still show the graph as its picture does.
    auto* acc = control<NumEditField>(m_main, "txtAcc");
    // "200.0" is typed with its trailing zero, which the caption must keep.
    acc->selectAll();
    QTest::keyClicks(acc, QStringLiteral("200.0"));
    draw();
    GraphWindow* g = graph(1);
    // Turns the sign convention after drawing: 1 − sign swaps 0 and 1.
    m_main->SetDefocusSign(1 - m_main->GetDefocusSign());
    for (const char* name : {"shown.svg", "shown.csv"}) {
        answerFileDialog(m_dir->filePath(QLatin1String(name)));
        AppMenu::findItem(g, "FileSave")->trigger();
    }
    // One caption, the model's: the drawing's texts are its rows (the voltage as it was typed),
    // and it draws the picture.
    const QByteArray svgText = fileBytes(m_dir->filePath(QStringLiteral("shown.svg")));
    // The voltage appears as typed, "200.0", not reformatted.
    QVERIFY(svgText.contains("A.V=200.0 kV"));
    for (const QString& row : captionRows(g->record()))
        QVERIFY2(svgText.contains(row.toUtf8()), qPrintable(row));
    const QImage picture = g->picture();
    QSvgRenderer svg(m_dir->filePath(QStringLiteral("shown.svg")));
    QImage drawn(picture.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    svg.render(&painter, QRectF(drawn.rect()));
    painter.end();
    const QString diff =
        ImageCompare::sameDrawing(picture, drawn, {qRgb(0, 0, 0), qRgb(255, 0, 0)});
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The numbers are the samples the picture was painted from, every one of them.
    const CurveSamples& s = g->record().samples;
    const QList<QByteArray> rows =
        fileBytes(m_dir->filePath(QStringLiteral("shown.csv"))).split('\n');
    // rows.size() − 2 leaves out the header and the empty piece after the final line end.
    QCOMPARE(rows.size() - 2, int(s.k.size()));
    for (size_t i = 0; i < s.k.size(); ++i) {
        const QString row =
            QStringList{Str(s.k[i]), Str(s.sin[i]), Str(s.cos[i]), Str(s.ef[i]), Str(s.es[i])}.join(
                QLatin1Char(','));
        // Each row must match Str of every sample byte for byte, so the file uses the same number
        // text as Str.
        QCOMPARE(rows[int(i) + 1], row.toUtf8());
    }
}

void TestGraphWindows::printingPutsThePictureOnAPage() {
    draw();
    GraphWindow* g = graph(1);
    const QString pdf = m_dir->filePath(QStringLiteral("printed.pdf"));
    // The printer is set to a PDF file, so no real printer is needed.
    PrinterSettings().setOutputFormat(QPrinter::PdfFormat);
    PrinterSettings().setOutputFileName(pdf);
    whenDialogAppears([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    AppMenu::findItem(g, "FilePrint")->trigger();
    // "%PDF-" starts every PDF file, so the page was written.
    QVERIFY(fileBytes(pdf).startsWith("%PDF-"));
    // Cancelled: nothing printed.
    QFile::remove(pdf);
    // Rejecting the print dialog writes no file.
    whenDialogAppears([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    AppMenu::findItem(g, "FilePrint")->trigger();
    QVERIFY(!QFileInfo::exists(pdf));
}

void TestGraphWindows::failedInPlaceSaveKeepsTheOldFile() {
    const QString path = m_dir->filePath(QStringLiteral("kept.CTF"));
    answerFileDialog(path);
    // Save As first ties the window to kept.CTF.
    m_main->SaveDataFile(false, 0);
    const QByteArray before = fileBytes(path);
    QVERIFY(!before.isEmpty());
    // The file replaced by a folder: said so, nothing written.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
    QVERIFY(QDir().mkdir(path));
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    // The save in place says "folder" and writes nothing.
    m_main->SaveDataFile(true, 0);
    QVERIFY(said.contains(QLatin1String("folder")));
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QDir().rmdir(path));
    // The original file is put back under its name.
    QVERIFY(QFile::rename(path + QStringLiteral(".moved"), path));
    // Its folder gone: the save fails, says so, and leaves nothing behind.
    const QString lost = m_dir->filePath(QStringLiteral("gone/lens.CTF"));
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        // The chosen path lies in a folder "gone" that doesn't exist.
        d->selectFile(lost);
        static_cast<QDialog*>(d)->accept();
        answerMessage(QStringLiteral("OK"), &said);
    });
    // Cleared so the check reads only this save's message.
    said.clear();
    m_main->SaveDataFile(false, 0);
    QVERIFY(said.contains(QLatin1String("lens.CTF")) &&
            said.contains(QLatin1String("left as it was")));
    QVERIFY(!QFileInfo::exists(lost));
    // The tied file keeps its earlier bytes.
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(m_main->projectFile(), path); // still tied to the file that was saved
}

void TestGraphWindows::sizeMessageLetsTheDrawGoOn_data() {
    QTest::addColumn<bool>("redraw");
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("Draw clicked") << false << false;
    QTest::newRow("Draw by keyboard") << false << true;
    QTest::newRow("Redraw clicked") << true << false;
    QTest::newRow("Redraw by keyboard") << true << true;
}

void TestGraphWindows::sizeMessageLetsTheDrawGoOn() {
    // 5000 typed into Width, the cursor left there, then the button: the message comes, the
    // field is corrected, and the drawing goes on with the corrected value.
    QFETCH(bool, redraw);
    QFETCH(bool, byKeyboard);
    // Redraw needs a graph and the parameter window active before typing.
    if (redraw) {
        draw();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
    }
    QPushButton* button = redraw ? control<QPushButton>(m_main, "cmdRedraw")
                                 : control<QPushButton>(m_main, "cmdDraw");
    QVERIFY(button->isEnabled());
    const int graphsBefore = m_main->graphCount();
    // Focus set as by a mouse, then the text typed, so the cursor stays in Width and the size
    // check runs only when focus leaves.
    control<QLineEdit>(m_main, "txtWidth")->setFocus(Qt::MouseFocusReason);
    control<QLineEdit>(m_main, "txtWidth")->selectAll();
    QTest::keyClicks(control<QLineEdit>(m_main, "txtWidth"), QStringLiteral("5000"));
    QCOMPARE(control<QLineEdit>(m_main, "txtWidth")->text(), QStringLiteral("5000"));

    // What the user does, in order; a message that comes takes the keys typed while it is up.
    QList<Qt::Key> keys;
    // Relies on Draw being one Tab from Width and Redraw two; Space presses the button.
    if (byKeyboard) {
        keys << Qt::Key_Tab;
        if (redraw)
            keys << Qt::Key_Tab;
        keys << Qt::Key_Space << Qt::Key_Return; // the button, then the message's OK
    }
    // Sends the next planned key to target and drops it from the list.
    const auto typeNext = [&keys](QWidget* target) { QTest::keyClick(target, keys.takeFirst()); };
    QWindow* window = m_main->windowHandle();
    // mousePress is sent to the window's QWindow, so the button's centre is mapped into window
    // coordinates.
    const QPoint at = button->mapTo(m_main, button->rect().center());
    int messages = 0;
    bool released = false;
    QString said;
    // While the message is up: count it, keep its text, let go of the mouse if it was a click,
    // type any keys left (the Return for OK), and click OK if the box is still up.
    const DialogAnswer message = whenDialogAppears([&](QWidget* box) {
        ++messages;
        said = qobject_cast<QMessageBox*>(box)->text();
        if (!byKeyboard && !released) {
            // The hand lets go of the mouse button while the message is up.
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            released = true;
        }
        while (box->isVisible() && !keys.isEmpty())
            typeNext(box->focusWidget() ? box->focusWidget() : box);
        if (box->isVisible())
            clickButton(box, QStringLiteral("OK"));
    });
    if (byKeyboard) {
        while (!keys.isEmpty()) {
            // A message takes activation, so the parameter window is activated again before the
            // next key.
            if (!m_main->isActiveWindow()) { // back from a message
                m_main->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(m_main));
            }
            typeNext(QApplication::focusWidget());
            QCoreApplication::processEvents();
        }
    } else {
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents(); // the event loop runs while the button is held
        // Released here only if the message handler did not already release it.
        if (!released)
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }
    QVERIFY(message.fired());
    // Exactly one message, however the button was pressed.
    QCOMPARE(messages, 1);
    // The fourth word of the message is the limit.
    const QString wMax = said.section(QLatin1Char(' '), 3, 3);
    QCOMPARE(said, QStringLiteral("Maximum width is %1 pixel").arg(wMax));
    QCOMPARE(control<QLineEdit>(m_main, "txtWidth")->text(), wMax);
    // Draw adds one graph; Redraw replots graph 1 and adds none.
    QCOMPARE(m_main->graphCount(), graphsBefore + (redraw ? 0 : 1));
    GraphWindow* drawn = graph(redraw ? 1 : graphsBefore + 1);
    QVERIFY(drawn);
    QCOMPARE(drawn->record().frame.width, wMax.toInt());
}

void TestGraphWindows::sizeMessageWaitsForTheClickToEnd() {
    // Leaving a size field by clicking a check box: the box toggles, then the message comes.
    control<QLineEdit>(m_main, "txtHeight")->setFocus(Qt::MouseFocusReason);
    control<QLineEdit>(m_main, "txtHeight")->selectAll();
    // 90 is below the minimum of 150, so leaving the field brings the message.
    QTest::keyClicks(control<QLineEdit>(m_main, "txtHeight"), QStringLiteral("90"));
    const bool wasChecked = control<QCheckBox>(m_main, "chkCos")->isChecked();
    QWindow* window = m_main->windowHandle();
    // A point inside the check box at half its height, in window coordinates.
    const QPoint at =
        control<QCheckBox>(m_main, "chkCos")
            ->mapTo(m_main, QPoint(8, control<QCheckBox>(m_main, "chkCos")->height() / 2));
    bool released = false;
    QString said;
    // The mouse is released while the message is up, so the click ends; then OK.
    const DialogAnswer message = whenDialogAppears([&](QWidget* box) {
        said = qobject_cast<QMessageBox*>(box)->text();
        if (!released) {
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            released = true;
        }
        clickButton(box, QStringLiteral("OK"));
    });
    // The press takes focus from Height, which runs the size check.
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents(); // the event loop runs while the button is held
    if (!released) {
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        released = true;
    }
    // QTRY_VERIFY keeps running the event loop until the message has come.
    QTRY_VERIFY(message.fired());
    QCOMPARE(said, QStringLiteral("Minimum height is 150 pixel"));
    QCOMPARE(control<QLineEdit>(m_main, "txtHeight")->text(), QStringLiteral("150"));
    // The check box still toggled, and the height was corrected.
    QCOMPARE(control<QCheckBox>(m_main, "chkCos")->isChecked(), !wasChecked);
}

void TestGraphWindows::valuesPutInShowTheirStart() {
    // Values written into the window (a graph coming forward, a file, a unit change) show their
    // first digits, as a narrow field would otherwise show only the last ones.
    ParameterForm f = m_main->form();
    const QString longValue = QStringLiteral("0.010007974481658691");
    // The same long value into seven fields, each too narrow to show it whole.
    f.txtSph = f.txtFifthSphAbe = f.txtDefocV = f.txtDefocS = f.txtBeam = f.txtAcc = f.txtAper =
        FormValue::typed(longValue);
    m_main->applyForm(f);
    for (NumEditField* field :
         {control<NumEditField>(m_main, "txtSph"), control<NumEditField>(m_main, "txtFifthSphAbe"),
          control<NumEditField>(m_main, "txtDefocV"), control<NumEditField>(m_main, "txtDefocS"),
          control<NumEditField>(m_main, "txtBeam"), control<NumEditField>(m_main, "txtAcc"),
          control<NumEditField>(m_main, "txtAper")}) {
        QCOMPARE(field->text(), longValue);
        // The cursor at 0 shows the start of the value, not its end.
        QCOMPARE(field->cursorPosition(), 0);
    }
    // SetDefocusValue also leaves the cursor at 0.
    m_main->SetDefocusValue(-12345.678901234);
    QCOMPARE(control<NumEditField>(m_main, "txtDefocV")->cursorPosition(), 0);
}

void TestGraphWindows::drawStaysOffWithoutACurve_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("window activated") << "activation";
    QTest::newRow("voltage typed") << "voltage";
    QTest::newRow("size typed") << "size";
    QTest::newRow("check run as after a transfer") << "transfer check";
}

void TestGraphWindows::drawStaysOffWithoutACurve() {
    // Every input present but no curve chosen: whatever runs the checks, Draw stays off.
    QFETCH(QString, path);
    // Unchecks every checked curve, so none is chosen.
    for (QCheckBox* c : {control<QCheckBox>(m_main, "chkSin"), control<QCheckBox>(m_main, "chkCos"),
                         control<QCheckBox>(m_main, "chkEf"), control<QCheckBox>(m_main, "chkEs")})
        if (c->isChecked())
            QTest::mouseClick(c, Qt::LeftButton);
    QVERIFY(!control<QPushButton>(m_main, "cmdDraw")->isEnabled());
    // Another window is activated, then the parameter window, so its activation runs the checks.
    if (path == QLatin1String("activation")) {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
    } else if (path == QLatin1String("voltage")) {
        control<NumEditField>(m_main, "txtAcc")->selectAll();
        QTest::keyClicks(control<NumEditField>(m_main, "txtAcc"), QStringLiteral("300"));
    } else if (path == QLatin1String("size")) {
        control<QLineEdit>(m_main, "txtHeight")->selectAll();
        QTest::keyClicks(control<QLineEdit>(m_main, "txtHeight"), QStringLiteral("250"));
    } else {
        // Runs the checks directly.
        m_main->checkInputs();
    }
    QVERIFY(!control<QPushButton>(m_main, "cmdDraw")->isEnabled());
    QVERIFY(!control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
}

void TestGraphWindows::openHoldsRedrawUntilAGraphComesForward() {
    draw(); // the graph is in front
    QVERIFY(control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    // The window now shows the file, not the graph: its activation keeps Redraw off.
    QVERIFY(m_main->OpenDataFile(fixture("nm_mrad_minus.CTF")));
    // The parameter window is active after the open, and Redraw stays off.
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QVERIFY(control<QPushButton>(m_main, "cmdDraw")->isEnabled());
    QVERIFY(!control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    // The graph coming forward shows its values again, and Redraw replots it.
    graph(1)->activateWindow();
    // Activating the graph shows its values again and enables Redraw.
    QVERIFY(QTest::qWaitForWindowActive(graph(1)));
    QVERIFY(control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    // So does the user's own edit of the values shown.
    QVERIFY(m_main->OpenDataFile(fixture("nm_mrad_minus.CTF")));
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QVERIFY(!control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
    // Typing into a field shown from the file also enables Redraw.
    control<NumEditField>(m_main, "txtDefocV")->selectAll();
    QTest::keyClicks(control<NumEditField>(m_main, "txtDefocV"), QStringLiteral("-60"));
    QVERIFY(control<QPushButton>(m_main, "cmdRedraw")->isEnabled());
}

void TestGraphWindows::largestSizeFitsTheScreen() {
    // The largest plot's window, frame, menu bar, caption and step buttons included, lies on
    // the screen's available area.
    control<QLineEdit>(m_main, "txtWidth")->setText(QStringLiteral("9999"));
    // Both sizes are too large, so two messages come: the first is answered OK, then OK is set up
    // for the second.
    control<QLineEdit>(m_main, "txtHeight")->setText(QStringLiteral("9999"));
    whenDialogAppears([](QWidget* box) {
        clickButton(box, QStringLiteral("OK"));
        answerMessage(QStringLiteral("OK"));
    });
    draw();
    GraphWindow* g = graph(1);
    QVERIFY(g);
    // The available area leaves out the screen's reserved parts, such as panels.
    const QRect available = g->screen()->availableGeometry();
    QVERIFY2(available.contains(g->frameGeometry()),
             qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                            .arg(g->frameGeometry().width())
                            .arg(g->frameGeometry().height())
                            .arg(g->frameGeometry().x())
                            .arg(g->frameGeometry().y())));
    // The step-button panel lies wholly inside the window.
    const QWidget* panel = g->findChild<QWidget*>(QStringLiteral("PanelBtn"));
    QVERIFY(g->rect().contains(QRect(panel->mapTo(g, QPoint(0, 0)), panel->size())));
    // Tight: the width reaches the edge of the available area.
    QCOMPARE(g->frameGeometry().right(), available.right());
}

void TestGraphWindows::offeredPictureNameSaves_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("defocus");
    QTest::addColumn<bool>("atClose");  // Save in the question when the graph closes
    QTest::addColumn<bool>("existing"); // a file of the offered name is there already
    QTest::addColumn<QString>("offered");
    // The offered name is the file's name without ".CTF", then "_", the defocus and "A.png". For
    // example, "my.data.CTF" with 500 gives "my.data_500A.png", with its inner dots kept.
    QTest::newRow("dot in the defocus") << "Default.CTF"
                                        << "12.5" << false << false << "Default_12.5A.png";
    QTest::newRow("dots in the file name") << "my.data.CTF"
                                           << "500" << false << true << "my.data_500A.png";
    QTest::newRow("both, at close") << "my.data.CTF"
                                    << "12.5" << true << false << "my.data_12.5A.png";
    QTest::newRow("both, at close, replacing") << "my.data.CTF"
                                               << "12.5" << true << true << "my.data_12.5A.png";
}

void TestGraphWindows::offeredPictureNameSaves() {
    QFETCH(QString, file);
    QFETCH(QString, defocus);
    QFETCH(bool, atClose);
    QFETCH(bool, existing);
    QFETCH(QString, offered);
    const QString ctf = m_dir->filePath(file);
    // A copy under the row's file name, opened so the offered name is built from it.
    QVERIFY(QFile::copy(fixture("Default.CTF"), ctf));
    QVERIFY(m_main->OpenDataFile(ctf));
    control<NumEditField>(m_main, "txtDefocV")->setText(defocus);
    draw();
    QPointer<GraphWindow> g(graph(1));
    const QString target = m_dir->filePath(offered);
    // A file with the offered name holding "old", for the rows where it exists.
    if (existing)
        writeBytes(target, "old");
    QString shown;
    QString filter;
    QString replaceAsked;
    const auto answerSaveDialog = [&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        // Records the offered name and filter before anything else, so the checks below see them
        // even when the dialog is rejected.
        shown = d->selectedFiles().value(0);
        filter = d->selectedNameFilter();
        if (QFileInfo(shown).fileName() != offered) {
            d->reject(); // a name that would not save: the comparisons below tell
            return;
        }
        // The replace question comes only for an existing file; its text is captured.
        if (existing)
            answerMessage(QStringLiteral("Yes"), &replaceAsked);
        static_cast<QDialog*>(d)->accept(); // the name as offered
    };
    if (atClose) {
        // At close, Save in the question opens the file dialog, which answerSaveDialog then
        // answers.
        whenDialogAppears([&](QWidget* w) {
            clickButton(w, QStringLiteral("Save"));
            whenDialogAppears(answerSaveDialog);
        });
        g->close();
        QCoreApplication::processEvents();
        QVERIFY(!g || !g->isVisible()); // saved, so the close went on
    } else {
        whenDialogAppears(answerSaveDialog);
        AppMenu::findItem(g, "FileSave")->trigger();
        QVERIFY(!g->isModified());
    }
    QCOMPARE(QFileInfo(shown).fileName(), offered);
    QVERIFY(filter.startsWith(QLatin1String("PNG")));
    // The replace question was asked exactly when the file existed.
    QCOMPARE(existing, replaceAsked.contains(QLatin1String("already exists")));
    QImageReader written(target);
    QCOMPARE(written.format(), QByteArray("png"));
    // The written file is a PNG of 760 × 345, also where "old" stood before.
    QCOMPARE(written.read().size(), QSize(760, 345));
}

void TestGraphWindows::saveAsAsksBeforeReplacing() {
    const QString path = m_dir->filePath(QStringLiteral("there.CTF"));
    writeBytes(path, "old");
    QString asked;
    bool stayedOpen = false;
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        d->selectFile(path);
        // No to the replace question keeps the dialog open; its state is recorded, then the dialog
        // is rejected.
        answerMessage(QStringLiteral("No"), &asked);
        static_cast<QDialog*>(d)->accept(); // No: the dialog stays
        stayedOpen = d->isVisible();
        d->reject();
    });
    m_main->SaveDataFile(false, m_main->drivenGraph());
    QVERIFY2(asked.contains(QLatin1String("there.CTF")) &&
                 asked.contains(QLatin1String("already exists")),
             qPrintable(asked));
    QVERIFY(stayedOpen);
    // The file keeps "old", and the title still names the default file.
    QCOMPARE(fileBytes(path), QByteArray("old"));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Default.CTF-CTF"));
}

void TestGraphWindows::savingWritesANewFile() {
    // Save As over an existing file, then Save in place: both put a new file in place, so a
    // failure part way could never leave a half-written one.
    const QString path = m_dir->filePath(QStringLiteral("lens.CTF"));
    const QString second = m_dir->filePath(QStringLiteral("second name"));
    writeBytes(path, "old");
    // A hard link: both names share one file until a save puts a new one in place.
    QVERIFY(linkSecondName(path, second));
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        d->selectFile(path);
        // Yes to the replace question.
        answerMessage(QStringLiteral("Yes"));
        static_cast<QDialog*>(d)->accept();
    });
    m_main->SaveDataFile(false, m_main->drivenGraph());
    QCOMPARE(fileBytes(path), fileBytes(fixture("Default.CTF")));
    // The second name still reads "old", so the save put a new file in place rather than writing
    // into the shared one.
    QCOMPARE(fileBytes(second), QByteArray("old"));

    // The old link is removed and made again to the file now saved, so the in-place save is tested
    // the same way.
    QVERIFY(QFile::remove(second));
    QVERIFY(linkSecondName(path, second));
    const QByteArray saved = fileBytes(path);
    control<NumEditField>(m_main, "txtDefocV")->setText(QStringLiteral("-250"));
    m_main->SaveDataFile(true, m_main->drivenGraph());
    QVERIFY(fileBytes(path).contains("        -250"));
    // After the save in place, the second name keeps the bytes from before it.
    QCOMPARE(fileBytes(second), saved);
}

void TestGraphWindows::titleNamesTheFileSaveWrites() {
    QVERIFY(m_main->OpenDataFile(fixture("nm_mrad_minus.CTF")));
    m_main->checkInputs();
    draw();
    const QString path = m_dir->filePath(QStringLiteral("tt.CTF"));
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    answerFileDialog(path);
    // The parameter window's Save As, tying it to tt.CTF.
    AppMenu::findItem(m_main, "FileSaveas")->trigger();
    QCOMPARE(m_main->windowTitle(), QStringLiteral("tt.CTF-CTF"));
    // A click on the graph shows its values, and the title still names tt.CTF ...
    graph(1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(graph(1)));
    QCOMPARE(m_main->drivenGraph(), 1);
    // Showing the graph's values doesn't change the tied file.
    QCOMPARE(m_main->windowTitle(), QStringLiteral("tt.CTF-CTF"));
    // ... which Save writes.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    control<NumEditField>(m_main, "txtSph")->setText(QStringLiteral("2.5"));
    AppMenu::findItem(m_main, "FileSave")->trigger();
    // The first field of the second line is C3, 12 columns wide: 9 spaces and "2.5".
    QVERIFY(fileBytes(path).split('\n').value(1).startsWith("         2.5"));
    // Opening another file ties the window to it, whichever graph is shown next.
    QVERIFY(m_main->OpenDataFile(fixture("Default.CTF")));
    graph(1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(graph(1)));
    // After opening another file, the title names it even when the older graph comes forward.
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Default.CTF-CTF"));
}

void TestGraphWindows::unreadableFilesSayWhy_data() {
    QTest::addColumn<bool>("picture"); // opened as a picture, else as a parameter file
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing parameter file") << false << "missing.CTF"
                                            << "not found";
    QTest::newRow("parameter file is a folder") << false << "folder.CTF"
                                                << "is a folder";
    QTest::newRow("missing picture") << true << "missing.png"
                                     << "not found";
    QTest::newRow("picture is a folder") << true << "folder.png"
                                         << "is a folder";
    QTest::newRow("not a picture") << true << "junk.png"
                                   << "Unsupported image format";
}

void TestGraphWindows::unreadableFilesSayWhy() {
    QFETCH(bool, picture);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString path = m_dir->filePath(name);
    // A folder at the path, for the rows where a folder stands where a file is expected.
    if (name.startsWith(QLatin1String("folder")))
        QVERIFY(QDir().mkdir(path));
    // Bytes that are not an image, for the "not a picture" row.
    if (name.startsWith(QLatin1String("junk")))
        writeBytes(path, "not a picture");
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    // A picture that can't be loaded gives no window.
    if (picture)
        QCOMPARE(PictureWindow::LoadImage(m_main, path, m_dir->path()), nullptr);
    else
        QVERIFY(!m_main->OpenDataFile(path));
    // The message names the path in native form and the reason, never the generic "Unknown error".
    QVERIFY2(said.contains(QDir::toNativeSeparators(path)) && said.contains(reason) &&
                 !said.contains(QLatin1String("Unknown error")),
             qPrintable(said));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Default.CTF-CTF")); // nothing changed
}

// QTEST_MAIN builds a QApplication, as these tests use widgets.
QTEST_MAIN(TestGraphWindows)
#include "tst_graphwindows.moc"
