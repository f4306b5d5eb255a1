// The parameter window's Aberrations group: each row's field reaches the parameter state and a
// drawn graph's phase function, Haider's notation converts exactly both ways, a unit change
// keeps every value, the window closed is as it was, the defocus spread from Cc, and the
// messages for values that can't be drawn.
#include "CtfCurves.h"
#include "DialogAnswerer.h"
#include "FieldNumbers.h"
#include "GraphWindow.h"
#include "NumEditField.h"
#include "ParameterWindow.h"
#include "ParameterWindowFixture.h"
#include "PlotLayout.h"
#include "PlotRenderer.h"
#include "TextFormat.h"
#include "UnitSwitching.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace aberly;

// Lets a row identifier be a column of a QTest data table.
Q_DECLARE_METATYPE(aberly::Aberration)

class TestAberrationWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void closedByDefaultAndTheWindowAsBefore();
    void rowsReachTheStateAndTheGraph_data();
    void rowsReachTheStateAndTheGraph();
    void haiderEntryConvertsExactly_data();
    void haiderEntryConvertsExactly();
    void writtenValuesReadBackExactly();
    void unitChangeThereAndBackKeepsEveryValue();
    void tabPassesThroughTheRowsInOrder();
    void captionAndStepRowsForValuesInUse_data();
    void captionAndStepRowsForValuesInUse();
    void graphWritesTheNotationShown_data();
    void graphWritesTheNotationShown();
    void focusSpreadFromCc_data();
    void focusSpreadFromCc();
    void valuesThatCantBeDrawnAreNamed_data();
    void valuesThatCantBeDrawnAreNamed();
    void focusSpreadInputsThatGiveNoSpread();

private:
    // These helpers act through the window's controls as a user would, by mouse click or key
    // press, rather than by setting values directly.
    void openGroup();
    void draw();
    void type(const char* name, const QString& text);
    NumEditField* field(const char* name) { return control<NumEditField>(m_main, name); }
    GraphWindow* graph(int n) { return m_main->graphWindow(n); }

    // Both are set by init and released by cleanup, once per test.
    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

// A corrected lens with every row set to a number that no field's twelve columns hold exactly.
static CorrectorAberrations awkwardLens() {
    CorrectorAberrations c;
    // x carries over from row to row, so each row gets a different value. The first corrector row
    // gets 1/3 times 7.1234... plus 0.1, about 2.4745 in its unit.
    double x = 1.0 / 3.0;
    for (const AberrationRow& row : aberrationTable()) {
        if (!CorrectorAberrations::isCorrectorRow(row.id))
            continue;
        // fmod keeps x below 9.7 and the added 0.1 keeps it above zero, so every magnitude lies in
        // [0.1, 9.8) of the row's unit. With x at about 2.4745, the azimuth comes to about 93.48
        // degrees, and fmod by 180 keeps every azimuth below 180.
        x = std::fmod(x * 7.123456789012345, 9.7) + 0.1; // within every row's range
        c[row.id].magnitude = x * aberrationUnitAngstrom(row.unit, true);
        if (row.symmetry > 0) // a round row has no azimuth
            c[row.id].azimuthDeg = std::fmod(x * 37.77777777777777, 180.0);
    }
    return c;
}

// Each test gets a new parameter window at the defaults, with a temporary directory; the test
// fails here if either can't be made.
void TestAberrationWindow::init() {
    QVERIFY(newDefaultParameterWindow(m_main, m_dir));
}

void TestAberrationWindow::cleanup() {
    // Any dialog answer that a test arranged and left unused is cancelled before the window
    // closes.
    cancelDialogAnswers();
    closeParameterWindow(m_main, m_dir);
}

// The toggle is clicked only when it is unchecked, so a test may call openGroup more than once
// without closing the group again.
void TestAberrationWindow::openGroup() {
    auto* toggle = control<QToolButton>(m_main, "cmdAberrations");
    if (!toggle->isChecked())
        QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(control<QWidget>(m_main, "AberrationGroup")->isVisible());
}

// After Draw is clicked, the graph the window drives, if there is one, is waited for until it is
// the active window, so the test reads a graph that is shown.
void TestAberrationWindow::draw() {
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    if (GraphWindow* g = m_main->drivenGraph() > 0 ? graph(m_main->drivenGraph()) : nullptr)
        QVERIFY(QTest::qWaitForWindowActive(g));
}

// Focus, select-all and keystrokes replace the field's text as typing would. The compare catches
// any keystroke the field refused.
void TestAberrationWindow::type(const char* name, const QString& text) {
    NumEditField* f = field(name);
    f->setFocus();
    f->selectAll();
    QTest::keyClicks(f, text);
    QCOMPARE(f->text(), text);
}

void TestAberrationWindow::closedByDefaultAndTheWindowAsBefore() {
    auto* group = control<QWidget>(m_main, "AberrationGroup");
    QVERIFY(!group->isVisible());
    const QSize closed = m_main->size();
    // The geometry of each direct child of the central widget is kept, so that after closing the
    // test can check nothing moved.
    QHash<QWidget*, QRect> before;
    for (QWidget* w : m_main->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        before.insert(w, w->geometry());
    // The toggle stands where nothing else does.
    auto* toggle = control<QToolButton>(m_main, "cmdAberrations");
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != toggle && it.key() != group && it.key()->isVisible() &&
            !it.key()->inherits("QGroupBox"))
            QVERIFY2(!it.value().intersects(toggle->geometry()),
                     qPrintable(it.key()->objectName()));
    }
    // Opened by the keyboard (Alt+A), the window grows below; closed again, it is as it was.
    QTest::keyClick(m_main->windowHandle(), Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(group->isVisible()); // a shortcut clicks its button a moment later
    // Opening keeps the width and adds at least the group's height, and the group must lie inside
    // the central widget.
    QCOMPARE(m_main->width(), closed.width());
    QVERIFY(m_main->height() >= closed.height() + group->height());
    QVERIFY(m_main->centralWidget()->rect().contains(group->geometry()));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!group->isVisible());
    // Closed again, the window's size and every child's geometry must be exactly as they were
    // before opening.
    QCOMPARE(m_main->size(), closed);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(it.key()->geometry(), it.value());
}

void TestAberrationWindow::rowsReachTheStateAndTheGraph_data() {
    QTest::addColumn<Aberration>("id");
    QTest::addColumn<QString>("magnitude"); // typed, in the unit beside the field
    QTest::addColumn<double>("angstrom");
    QTest::addColumn<QString>("azimuth");
    QTest::addColumn<QString>("unit");
    // The Angstrom column is the typed value times the unit's size: 12.5 nm is 125 A, 1.5 um is
    // 15000 A, and 0.5 mm is 5e6 A.
    QTest::newRow("C21") << Aberration::C21 << "12.5" << 125.0 << "30"
                         << "nm";
    QTest::newRow("C23") << Aberration::C23 << "35" << 350.0 << "80"
                         << "nm";
    QTest::newRow("C32") << Aberration::C32 << "1.5" << 15000.0 << "45"
                         << QStringLiteral("\u00B5m");
    QTest::newRow("C34") << Aberration::C34 << "2" << 20000.0 << "12.5"
                         << QStringLiteral("\u00B5m");
    QTest::newRow("C41") << Aberration::C41 << "25" << 250000.0 << "170"
                         << QStringLiteral("\u00B5m");
    QTest::newRow("C43") << Aberration::C43 << "7" << 70000.0 << "5" << QStringLiteral("\u00B5m");
    QTest::newRow("C45") << Aberration::C45 << "60" << 600000.0 << "-20"
                         << QStringLiteral("\u00B5m");
    QTest::newRow("C52") << Aberration::C52 << "0.5" << 5e6 << "90"
                         << "mm";
    QTest::newRow("C54") << Aberration::C54 << "1.25" << 12.5e6 << "33"
                         << "mm";
    QTest::newRow("C56") << Aberration::C56 << "3" << 3e7 << "1"
                         << "mm";
}

void TestAberrationWindow::rowsReachTheStateAndTheGraph() {
    QFETCH(Aberration, id);
    QFETCH(QString, magnitude);
    QFETCH(double, angstrom);
    QFETCH(QString, azimuth);
    QFETCH(QString, unit);
    openGroup();
    const QByteArray name = aberrationRow(id).name;
    // The unit label beside each row's field is checked first, since the Angstrom column depends
    // on it.
    QCOMPARE(control<QLabel>(m_main, "lblAberrU_" + name)->text(), unit);
    type("txtAberr_" + name, magnitude);
    type("txtAberrAngle_" + name, azimuth);
    // Before anything is drawn, the form must carry the typed row in Angstrom and leave every
    // other row at its default value.
    const CorrectorAberrations c = m_main->form().corrector;
    QCOMPARE(c[id].magnitude, angstrom);
    QCOMPARE(c[id].azimuthDeg, azimuth.toDouble());
    for (const AberrationRow& row : aberrationTable()) {
        if (row.id != id)
            QCOMPARE(c[row.id], CorrectorAberrations::Value());
    }
    draw();
    QCOMPARE(m_main->graphCount(), 1);
    // The graph's record is in Angstrom at the defaults, so the magnitude in its phase function is
    // compared with the Angstrom column directly.
    const PlotParameters& p = graph(1)->record();
    QVERIFY(p.units.angstrom);
    const AberrationSet set =
        phaseFunction(p.samples.inputs, m_main->GetDefocusSign()).aberrations();
    QCOMPARE(set[id].magnitude, angstrom);
    // The azimuth in radians, held within a period of the row's symmetry.
    const int m = aberrationRow(id).symmetry;
    const double period = 2 * M_PI / m;
    const double want = azimuth.toDouble() * M_PI / 180;
    const double turns = (set[id].azimuth - want) / period;
    QVERIFY2(std::abs(turns - std::round(turns)) < 1e-12, qPrintable(QString::number(turns)));
}

void TestAberrationWindow::haiderEntryConvertsExactly_data() {
    QTest::addColumn<Aberration>("id");
    QTest::addColumn<QString>("typed"); // Haider's magnitude
    QTest::addColumn<double>("krivanekAngstrom");
    QTest::addColumn<QString>("krivanekShown");
    // Krivanek's magnitude is Haider's times the row's factor: B2 of 40 nm is C21 of 120 nm, or
    // 1200 A; S3 of 0.5 um is C32 of 2 um, or 20000 A.
    QTest::newRow("B2 = C21 / 3") << Aberration::C21 << "40" << 1200.0 << "120";
    QTest::newRow("A2 = C23") << Aberration::C23 << "40" << 400.0 << "40";
    QTest::newRow("S3 = C32 / 4") << Aberration::C32 << "0.5" << 20000.0 << "2";
    QTest::newRow("B4 = C41 / 5") << Aberration::C41 << "3" << 150000.0 << "15";
    QTest::newRow("D4 = C43 / 5") << Aberration::C43 << "0.7" << 35000.0 << "3.5";
    QTest::newRow("S5 = C52 / 6") << Aberration::C52 << "0.25" << 15e6 << "1.5";
    QTest::newRow("R5 = C54 / 6") << Aberration::C54 << "0.5" << 30e6 << "3";
    QTest::newRow("A5 = C56") << Aberration::C56 << "2" << 2e7 << "2";
    // In doubles, 0.1 times 3 gives 0.30000000000000004, so this row checks that Krivanek's field
    // still shows 0.3 and that Haider's shows 0.1 again.
    QTest::newRow("B2 of a tenth") << Aberration::C21 << "0.1" << 3.0 << "0.3";
}

void TestAberrationWindow::haiderEntryConvertsExactly() {
    QFETCH(Aberration, id);
    QFETCH(QString, typed);
    QFETCH(double, krivanekAngstrom);
    QFETCH(QString, krivanekShown);
    openGroup();
    const QByteArray name = aberrationRow(id).name;
    auto* haider = control<QRadioButton>(m_main, "optHaider");
    auto* krivanek = control<QRadioButton>(m_main, "optKrivanek");
    QTest::mouseClick(haider, Qt::LeftButton);
    QVERIFY(haider->isChecked());
    QCOMPARE(control<QLabel>(m_main, "lblAberr_" + name)->text(),
             QString::fromLatin1(aberrationRow(id).haiderName));
    type("txtAberr_" + name, typed);
    const double entered = m_main->form().corrector[id].magnitude;
    // The entered magnitude is compared to 1e-12 relative, since the stored number need not equal
    // the decimal product exactly.
    QVERIFY2(std::abs(entered - krivanekAngstrom) <= 1e-12 * krivanekAngstrom,
             qPrintable(QString::number(entered, 'g', 17)));
    // Krivanek's notation shows the same lens; back in Haider's the typed text returns, and
    // the number behind it never changes by a bit.
    QTest::mouseClick(krivanek, Qt::LeftButton);
    // Krivanek's text is shown from the same stored number, and that number must not change by a
    // single bit through either switch.
    QCOMPARE(field("txtAberr_" + name)->text(), krivanekShown);
    QCOMPARE(m_main->form().corrector[id].magnitude, entered);
    QTest::mouseClick(haider, Qt::LeftButton);
    QCOMPARE(field("txtAberr_" + name)->text(), typed);
    QCOMPARE(m_main->form().corrector[id].magnitude, entered);
}

void TestAberrationWindow::writtenValuesReadBackExactly() {
    openGroup();
    ParameterForm f = m_main->form();
    f.corrector = awkwardLens();
    // applyForm puts the awkward lens into the window, whose fields then show it rounded. form()
    // must still give the exact numbers, not the shown text read back.
    m_main->applyForm(f);
    QCOMPARE(m_main->form().corrector, awkwardLens());
    // Each switch of notation rewrites the fields' text; the numbers behind them must survive
    // Haider, then Krivanek, then Haider again.
    for (const char* notation : {"optHaider", "optKrivanek", "optHaider"}) {
        QTest::mouseClick(control<QRadioButton>(m_main, notation), Qt::LeftButton);
        QCOMPARE(m_main->form().corrector, awkwardLens());
    }
    // A graph captures them exactly and gives them back exactly when it comes forward.
    draw();
    QCOMPARE(graph(1)->record().corrector, awkwardLens());
    // restoreForm writes graph 1's record back into the window, as when that graph comes forward.
    m_main->restoreForm(graph(1));
    QCOMPARE(m_main->form().corrector, awkwardLens());
}

void TestAberrationWindow::unitChangeThereAndBackKeepsEveryValue() {
    openGroup();
    ParameterForm f = m_main->form();
    f.corrector = awkwardLens();
    f.focusSpread.fromCc = true;
    // Inputs divided by 3 and 7 have no short decimal form, so any rounding through a field's text
    // would show in the comparisons below.
    f.focusSpread.inputs.ccMm = 2.7 / 3;
    f.focusSpread.inputs.energyEv = 0.8 / 7;
    f.focusSpread.inputs.voltageRel = 0.07e-6 / 3;
    f.focusSpread.inputs.currentRel = 0.1e-6 / 7;
    m_main->applyForm(f);
    const ParameterForm start = m_main->form();
    const QString spread = start.txtDefocS.text();
    const UnitSetting angstrom{true, false}, nm{false, false}, nmMrad{false, true};
    // The units go from Angstrom to nm, to nm with mrad, and back. Each step converts a copy of
    // the form with applyUnit, whose empty answer means it was taken, and then applies it.
    for (const auto& [from, to] : {std::pair(angstrom, nm), std::pair(nm, nmMrad),
                                   std::pair(nmMrad, nm), std::pair(nm, angstrom)}) {
        ParameterForm g = m_main->form();
        QCOMPARE(applyUnit(g, from, to), QString());
        m_main->applyForm(g);
        const ParameterForm now = m_main->form();
        QCOMPARE(now.corrector, start.corrector);
        QCOMPARE(now.focusSpread.inputs.ccMm, start.focusSpread.inputs.ccMm);
        QCOMPARE(now.focusSpread.inputs.energyEv, start.focusSpread.inputs.energyEv);
        QCOMPARE(now.focusSpread.inputs.voltageRel, start.focusSpread.inputs.voltageRel);
        QCOMPARE(now.focusSpread.inputs.currentRel, start.focusSpread.inputs.currentRel);
    }
    // After the round trip, the computed spread shows the same text as it did at the start.
    QCOMPARE(m_main->form().txtDefocS.text(), spread);
}

void TestAberrationWindow::tabPassesThroughTheRowsInOrder() {
    openGroup();
    // Tabbing starts from chkEB, the control just before the group's toggle.
    control<QCheckBox>(m_main, "chkEB")->setFocus();
    // The magnitude of every row, and the azimuth of every row that has one.
    QStringList want{"cmdAberrations", "optKrivanek"};
    for (const AberrationRow& row : aberrationTable()) {
        if (!CorrectorAberrations::isCorrectorRow(row.id))
            continue;
        want << QStringLiteral("txtAberr_%1").arg(row.name);
        if (row.symmetry > 0)
            want << QStringLiteral("txtAberrAngle_%1").arg(row.name);
    }
    want << "chkFromCc";
    QStringList passed;
    // Tab is pressed once for each expected stop, and the name of the focused widget is recorded
    // each time.
    for (int i = 0; i < want.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        passed << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(passed, want);
}

void TestAberrationWindow::captionAndStepRowsForValuesInUse_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("magnitude");
    QTest::addColumn<QString>("azimuth");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("stepped"); // the field's text after one step
    // C21's 12.5 nm steps up to 22.5, and C34's 1.5 um steps down to 0.5. C56 stepped down from
    // 0.4 mm shows 0, and C52's 1.99998 mm steps to 0.99998, giving a long caption.
    QTest::newRow("C21 up") << QByteArray("C21") << "12.5"
                            << "30"
                            << "C21=12.5 nm @ 30 deg" << 1 << "22.5";
    QTest::newRow("C34 down") << QByteArray("C34") << "1.5"
                              << "45"
                              << "C34=1.5 um @ 45 deg" << -1 << "0.5";
    QTest::newRow("C56 down to 0") << QByteArray("C56") << "0.4"
                                   << "0"
                                   << "C56=0.4 mm @ 0 deg" << -1 << "0";
    QTest::newRow("C52, a long row") << QByteArray("C52") << "1.99998"
                                     << "0"
                                     << "C52=1.99998 mm @ 0 deg" << -1 << "0.99998";
}

void TestAberrationWindow::captionAndStepRowsForValuesInUse() {
    QFETCH(QByteArray, name);
    QFETCH(QString, magnitude);
    QFETCH(QString, azimuth);
    QFETCH(QString, caption);
    QFETCH(int, direction);
    QFETCH(QString, stepped);
    openGroup();
    type("txtAberr_" + name, magnitude);
    type("txtAberrAngle_" + name, azimuth);
    draw();
    GraphWindow* g = graph(1);
    const PlotParameters& p = g->record();
    // One caption row more than at the defaults, the row's own, last.
    QCOMPARE(captionRowCount(p), 7);
    QCOMPARE(captionRow(p, 6), caption);
    // Its step row beside it; the other rows' are not shown.
    for (const AberrationRow& row : aberrationTable()) {
        if (!CorrectorAberrations::isCorrectorRow(row.id))
            continue;
        // Every corrector row has step buttons, but only the row in use shows them.
        auto* up = control<QToolButton>(g, "BtnUp" + QByteArray(row.name));
        QCOMPARE(up->isVisibleTo(g), QByteArray(row.name) == name);
    }
    auto* up = control<QToolButton>(g, "BtnUp" + name);
    auto* down = control<QToolButton>(g, "BtnDown" + name);
    // The middle of the up button, in the central widget's coordinates, must be within a pixel of
    // the middle of caption row 6.
    const QPoint middle = up->mapTo(g->centralWidget(), up->rect().center());
    QVERIFY2(std::abs(middle.y() - captionRowMiddle(p.frame, 6)) <= 1,
             qPrintable(QString::number(middle.y())));
    // Its name fits, and the caption row ends left of the buttons.
    const QList<QLabel*> labels = up->parentWidget()->findChildren<QLabel*>();
    const auto named = std::find_if(labels.cbegin(), labels.cend(), [&](const QLabel* l) {
        return l->text() == QLatin1String(name) && l->isVisibleTo(g);
    });
    QVERIFY(named != labels.cend());
    // The name label must be wide enough for its text in its own font.
    QVERIFY2((*named)->fontMetrics().horizontalAdvance((*named)->text()) <= (*named)->width(),
             name.constData());
    // ... and its name, right-aligned before the buttons, stands clear of the caption row, a few
    // spaces after it, so that "C52=1.99998 mm @ 0 deg" does not run into "C52".
    const QFontMetrics fm(plotFont());
    // The caption's right edge is the data area's left edge plus the caption's width in the plot
    // font.
    const int captionRight = Data_AreaX(p.frame, 0) + fm.horizontalAdvance(captionRow(p, 6));
    QVERIFY(captionRight < up->parentWidget()->mapTo(g->centralWidget(), QPoint(0, 0)).x());
    // The label is right-aligned, so its text begins at the label's right edge less the width of
    // the text.
    const int nameLeft = (*named)->mapTo(g->centralWidget(), QPoint((*named)->width(), 0)).x() -
                         (*named)->fontMetrics().horizontalAdvance((*named)->text());
    // The gap between the caption and the name must hold at least three spaces of the plot font.
    QVERIFY2(nameLeft - captionRight >= 3 * fm.horizontalAdvance(QLatin1Char(' ')),
             qPrintable(QStringLiteral("%1 after %2").arg(nameLeft).arg(captionRight)));
    // The button is up or down by the data's direction; the field's text is then awaited, since it
    // changes only after the graph has taken the step.
    QTest::mouseClick(direction > 0 ? up : down, Qt::LeftButton);
    // The step reaches the graph and, through it, the parameter window.
    QTRY_COMPARE(field("txtAberr_" + name)->text(), stepped);
    // A row stepped to 0 is not in use: its caption row goes, and its step row with it; any
    // other stays beside its caption row.
    const PlotParameters& after = g->record();
    // Val reads the stepped text back. A row at zero drops back to the six default caption rows
    // and hides both of its buttons.
    if (Val(stepped) == 0) {
        QCOMPARE(captionRowCount(after), 6);
        QVERIFY(!up->isVisibleTo(g) && !down->isVisibleTo(g));
    } else {
        QCOMPARE(captionRowCount(after), 7);
        QVERIFY(up->isVisibleTo(g));
        const QPoint now = up->mapTo(g->centralWidget(), up->rect().center());
        QVERIFY(std::abs(now.y() - captionRowMiddle(after.frame, 6)) <= 1);
    }
}

void TestAberrationWindow::graphWritesTheNotationShown_data() {
    QTest::addColumn<bool>("haider");
    QTest::addColumn<QByteArray>("name"); // Krivanek's, as the fields are named
    QTest::addColumn<QString>("typed");   // in the notation shown
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label"); // the step row's name
    QTest::addColumn<QString>("afterStep");
    QTest::addColumn<double>("krivanekAngstrom"); // the magnitude after one step up
    // Krivanek's C21 of 120 nm, stepped by 10 nm, gives 130 nm, which is 1300 A.
    QTest::newRow("Krivanek C21") << false << QByteArray("C21") << "120"
                                  << "C21=120 nm @ 15 deg"
                                  << "C21"
                                  << "130" << 1300.0;
    // B2 = C21 / 3: a step of 10 nm of B2 is one of 30 nm of C21.
    QTest::newRow("Haider B2") << true << QByteArray("C21") << "40"
                               << "B2=40 nm @ 15 deg"
                               << "B2"
                               << "50" << 1500.0;
    // S5 of 0.3 mm, stepped by 1 mm, gives 1.3 mm, which is C52 of 7.8 mm, or 7.8e7 A.
    QTest::newRow("Haider S5") << true << QByteArray("C52") << "0.3"
                               << "S5=0.3 mm @ 15 deg"
                               << "S5"
                               << "1.3" << 7.8e7;
    // A2 has a factor of 1, so 45 nm of A2 is 450 A of C23.
    QTest::newRow("Haider A2, factor 1") << true << QByteArray("C23") << "35"
                                         << "A2=35 nm @ 15 deg"
                                         << "A2"
                                         << "45" << 450.0;
}

void TestAberrationWindow::graphWritesTheNotationShown() {
    QFETCH(bool, haider);
    QFETCH(QByteArray, name);
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(QString, afterStep);
    QFETCH(double, krivanekAngstrom);
    openGroup();
    if (haider)
        QTest::mouseClick(control<QRadioButton>(m_main, "optHaider"), Qt::LeftButton);
    type("txtAberr_" + name, typed);
    type("txtAberrAngle_" + name, QStringLiteral("15"));
    draw();
    GraphWindow* g = graph(1);
    QCOMPARE(captionRow(g->record(), 6), caption);
    // The buttons are named after Krivanek's rows whatever notation is shown, while the label
    // beside them and their tooltip use the name that is shown.
    auto* up = control<QToolButton>(g, "BtnUp" + name);
    QVERIFY(up->isVisible());
    const QList<QLabel*> labels = up->parentWidget()->findChildren<QLabel*>();
    // The label must stand on the button's row, with their centres within a pixel of each other
    // vertically.
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* l) {
        return l->isVisible() && l->text() == label &&
               std::abs(l->geometry().center().y() - up->geometry().center().y()) <= 1;
    }));
    QVERIFY(up->toolTip().startsWith(label));
    // A step in the notation shown; the parameter window shows the result in it too.
    QTest::mouseClick(up, Qt::LeftButton);
    QTRY_COMPARE(field("txtAberr_" + name)->text(), afterStep);
    // The record holds Krivanek's magnitude in Angstrom, so a step in Haider's notation arrives
    // multiplied by the row's factor.
    QCOMPARE(g->record().corrector[aberrationByName(name.constData(), 0)->id].magnitude,
             krivanekAngstrom);
    // The caption row is written again in the shown notation, with the stepped value.
    QVERIFY(captionRow(g->record(), 6).startsWith(label + QLatin1Char('=') + afterStep));
}

void TestAberrationWindow::focusSpreadFromCc_data() {
    QTest::addColumn<bool>("sigma");
    QTest::addColumn<bool>("nm");
    QTest::addColumn<double>("expected"); // in the window's length unit
    QTest::addColumn<QString>("text");    // the field's: four significant figures
    // 300 kV, Cc 2.7 mm, dE 0.8 eV, dV/V 0.07 ppm, dI/I 0.1 ppm.
    QTest::newRow("FWHM, Angstrom") << false << false << 53.170 << "53.17";
    // 53.170 A is 5.3170 nm, which shows to four figures as 5.317. As sigma, 53.170 times
    // 2.354820045 is about 125.206, which shows as 125.2.
    QTest::newRow("FWHM, nm") << false << true << 5.3170 << "5.317";
    // The same numbers as standard deviations: widths 2 sqrt(2 ln 2) times as large.
    QTest::newRow("sigma, Angstrom") << true << false << 53.170 * 2.354820045 << "125.2";
}

void TestAberrationWindow::focusSpreadFromCc() {
    QFETCH(bool, sigma);
    QFETCH(bool, nm);
    QFETCH(double, expected);
    QFETCH(QString, text);
    // The nm rows first convert the default form to nm and apply it, so the spread field and the
    // expected value are both in nm.
    if (nm) {
        ParameterForm g = m_main->form();
        QCOMPARE(applyUnit(g, UnitSetting{true, false}, UnitSetting{false, false}), QString());
        m_main->applyForm(g);
    }
    openGroup();
    // The voltage starts at 200 kV and is set to 300 only after the inputs, so the final text
    // shows the spread following a change of voltage.
    type("txtAcc", "200");
    auto* spread = field("txtDefocS");
    QVERIFY(!spread->isReadOnly());
    QTest::mouseClick(control<QCheckBox>(m_main, "chkFromCc"), Qt::LeftButton);
    if (sigma)
        QTest::mouseClick(control<QRadioButton>(m_main, "optSigma"), Qt::LeftButton);
    // The width label and the ripple tooltip follow the choice of FWHM or sigma.
    const QString width = sigma ? QStringLiteral("\u03C3") : QStringLiteral("FWHM");
    QVERIFY(control<QLabel>(m_main, "lblEnergySpreadU")->text().contains(width));
    QVERIFY(field("txtVoltageRipple")->toolTip().contains(sigma ? "standard deviation" : "half"));
    type("txtCc", "2.7");
    type("txtEnergySpread", "0.8");
    type("txtVoltageRipple", "0.07");
    type("txtCurrentRipple", "0.1");
    type("txtAcc", "300"); // the spread follows the voltage
    // Once the spread is computed from the inputs, the field is read-only, so it can't be typed
    // over.
    QVERIFY(spread->isReadOnly());
    QVERIFY(spread->toolTip().contains("1/e"));
    QCOMPARE(spread->text(), text);
    draw();
    QCOMPARE(m_main->graphCount(), 1);
    const PlotParameters& p = graph(1)->record();
    // The curves' spread is compared with the expected value to 5e-4 relative, which fits the
    // figures the data gives.
    const double del = p.samples.inputs.del; // the spread the curves were drawn with
    QVERIFY2(std::abs(del - expected) < 5e-4 * expected, qPrintable(QString::number(del)));
    // fieldNumber gives the form's exact spread in the record's units, so the graph took the
    // number behind the field and not its four-figure text.
    QCOMPARE(del, fieldNumber(m_main->form(), UnitField::DefocusSpread, p.units));
    QCOMPARE(spread->text(), text); // as the graph gives it back, the same figures
    // Off again, the field is the user's own.
    QTest::mouseClick(control<QCheckBox>(m_main, "chkFromCc"), Qt::LeftButton);
    QVERIFY(!spread->isReadOnly());
}

void TestAberrationWindow::valuesThatCantBeDrawnAreNamed_data() {
    QTest::addColumn<bool>("haider");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    // The messages give the limits in the unit beside the field; 100001 nm is just past C21's
    // 100000. In Haider's notation, 100000 nm divided by 3 shows as 33333.333333 nm, to six
    // decimals.
    QTest::newRow("C21 too large")
        << false << QByteArray("C21") << "100001"
        << "The aberration C21 is 100001 nm; it must lie between 0 and 100000 nm.";
    QTest::newRow("C21 below 0")
        << false << QByteArray("C21") << "-5"
        << "The aberration C21 is -5 nm; it must lie between 0 and 100000 nm.";
    QTest::newRow("C56 too large")
        << false << QByteArray("C56") << "10001"
        << "The aberration C56 is 10001 mm; it must lie between 0 and 10000 mm.";
    // In Haider's notation the range is Haider's: B2 = C21 / 3.
    QTest::newRow("B2 too large")
        << true << QByteArray("C21") << "40000"
        << "The aberration B2 is 40000 nm; it must lie between 0 and 33333.333333 nm.";
}

void TestAberrationWindow::valuesThatCantBeDrawnAreNamed() {
    QFETCH(bool, haider);
    QFETCH(QByteArray, name);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    openGroup();
    if (haider)
        QTest::mouseClick(control<QRadioButton>(m_main, "optHaider"), Qt::LeftButton);
    type("txtAberr_" + name, typed);
    QString message;
    // The answer is arranged before Draw is clicked, so the message box that Draw raises is
    // answered with OK and its text is kept in message.
    answerMessage(QStringLiteral("OK"), &message);
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    // The message arrives only after the click, so the test waits until it is filled.
    QTRY_VERIFY(!message.isEmpty());
    QCOMPARE(message, said + QStringLiteral(" Nothing was drawn."));
    // A refused draw opens no graph window.
    QCOMPARE(m_main->graphCount(), 0);
    // The typed value stays for the user to mend.
    QCOMPARE(field("txtAberr_" + name)->text(), typed);
}

void TestAberrationWindow::focusSpreadInputsThatGiveNoSpread() {
    openGroup();
    QTest::mouseClick(control<QCheckBox>(m_main, "chkFromCc"), Qt::LeftButton);
    type("txtCc", "2.7");
    field("txtEnergySpread")->setText(QStringLiteral("-0.8")); // pasted: typing a minus is not
    auto* problem = control<QLabel>(m_main, "lblCcProblem");
    // A negative energy spread brings up a problem text, empties the spread field and disables
    // Draw.
    QVERIFY(!problem->text().isEmpty());
    QVERIFY(field("txtDefocS")->text().isEmpty());
    QVERIFY(!control<QPushButton>(m_main, "cmdDraw")->isEnabled());
    // Typing a valid value clears the problem, fills the field again and enables Draw.
    type("txtEnergySpread", "0.8");
    QVERIFY(problem->text().isEmpty());
    QVERIFY(!field("txtDefocS")->text().isEmpty());
    QVERIFY(control<QPushButton>(m_main, "cmdDraw")->isEnabled());
}

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(TestAberrationWindow)
#include "tst_aberrationwindow.moc"
