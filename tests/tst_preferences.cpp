// The preferences window: working copy, Apply, Default, Close, the colour picker and the
// sample line, against the parameter window and its display settings.
#include "DialogAnswerer.h"
#include "GraphWindow.h"
#include "NumEditField.h"
#include "ParameterWindow.h"
#include "ParameterWindowFixture.h"
#include "PreferencesDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace aberly;

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openingReadsTheParameterWindow();
    void closeDiscardsTheWorkingCopy();
    void workingCopyKeepsWidthsAcrossSeries();
    void eachSeriesTakesTheChosenWidth_data();
    void eachSeriesTakesTheChosenWidth();
    void applyTwiceChangesNothingTheSecondTime();
    void signChangeNegatesDefocusOnce();
    void defaultFromNmMradMinus();
    void mradChangeWithoutVoltageIsRefused_data();
    void mradChangeWithoutVoltageIsRefused();
    void colourPickerStartsFromBlack();
    void sampleLinePixels();
    void captions_data();
    void captions();

private:
    PreferencesDialog* open();
    // Clicks the centre of the button with this object name, so the press goes through its clicked
    // signal the way a user's click would.
    void click(const char* name) {
        QTest::mouseClick(m_prefs->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // Selects the entry with exactly this text; text not in the list makes findText return -1,
    // which leaves the combo with no selection instead of failing here.
    void choose(const char* combo, const QString& text) {
        auto* c = m_prefs->findChild<QComboBox*>(QLatin1String(combo));
        c->setCurrentIndex(c->findText(text));
    }
    // Rebuilt by init for every test function and deleted in cleanup.
    ParameterWindow* m_main = nullptr;
    // Replaced by each open(); null until the first call and again after cleanup.
    PreferencesDialog* m_prefs = nullptr;
};

// Each test function starts from a new window loaded with the default CTF file, so the values the
// tests expect come from that file, such as a defocus of 500 Angstrom that becomes 50 in nm or
// -500 with the minus sign.
void TestPreferences::init() {
    m_main = new ParameterWindow;
    m_main->setFolders(QDir::tempPath(), QStringLiteral(ABERLY_SOURCE_DIR "/resources"));
    QVERIFY(m_main->OpenDataFile(m_main->defaultCtfFile()));
    m_main->show();
}

// The dialog is deleted before the window it was built on, and m_prefs is reset so the next test's
// open() does not delete it a second time.
void TestPreferences::cleanup() {
    delete m_prefs;
    m_prefs = nullptr;
    delete m_main;
}

// Builds a new dialog on every call instead of showing the old one, so each opening reads the
// parameter window afresh; closeDiscardsTheWorkingCopy relies on this.
PreferencesDialog* TestPreferences::open() {
    delete m_prefs;
    m_prefs = new PreferencesDialog(m_main);
    // With delete-on-close off, clicking Close only hides the dialog, so m_prefs stays valid for
    // the checks after it and for the delete in cleanup.
    m_prefs->setAttribute(Qt::WA_DeleteOnClose, false);
    m_prefs->show();
    return m_prefs;
}

// The units are set on the window before the dialog exists; the first field is Angstrom and the
// second mrad, so {false, true} must show nm with the mrad box ticked, and the line list starts at
// sin.
void TestPreferences::openingReadsTheParameterWindow() {
    ParameterForm f = m_main->form();
    f.setUnits(UnitSetting{false, true});
    m_main->applyForm(f);
    open();
    QVERIFY(m_prefs->findChild<QRadioButton*>(QStringLiteral("optNm"))->isChecked());
    QVERIFY(m_prefs->findChild<QCheckBox*>(QStringLiteral("chkmrad"))->isChecked());
    QCOMPARE(m_prefs->findChild<QComboBox*>(QStringLiteral("cboSeries"))->currentText(),
             QStringLiteral("sin"));
    QVERIFY(m_prefs->model().units() == (UnitSetting{false, true}));
}

// A width picked and then closed away must neither reach the window's display settings nor survive
// into the next opening, which shows cos back at one point.
void TestPreferences::closeDiscardsTheWorkingCopy() {
    const LineStyles before = m_main->displaySettings().styles;
    open();
    choose("cboSeries", QStringLiteral("cos"));
    choose("cboWidth", QStringLiteral("3 point"));
    click("cmdClose");
    QVERIFY(m_main->displaySettings().styles == before);
    open();
    choose("cboSeries", QStringLiteral("cos"));
    QCOMPARE(m_prefs->findChild<QComboBox*>(QStringLiteral("cboWidth"))->currentText(),
             QStringLiteral("1 point"));
}

// The dialog keeps one width per series: going from cos to sin shows sin's own width, and going
// back to cos shows the 3 point chosen before.
void TestPreferences::workingCopyKeepsWidthsAcrossSeries() {
    open();
    choose("cboSeries", QStringLiteral("cos"));
    choose("cboWidth", QStringLiteral("3 point"));
    choose("cboSeries", QStringLiteral("sin"));
    QCOMPARE(m_prefs->findChild<QComboBox*>(QStringLiteral("cboWidth"))->currentText(),
             QStringLiteral("1 point"));
    choose("cboSeries", QStringLiteral("cos"));
    QCOMPARE(m_prefs->findChild<QComboBox*>(QStringLiteral("cboWidth"))->currentText(),
             QStringLiteral("3 point"));
    click("cmdApply");
    // Widths are stored as the combo index, so 3 point, the third entry, is 2.
    QCOMPARE(m_main->displaySettings().styles[Series::Cos].width, 2);
    // The next Draw takes the new width.
    control<QCheckBox>(m_main, "chkCos")->setChecked(true);
    m_main->checkInputs();
    // Draw is clicked with cos ticked, so the new graph is made from the settings just applied.
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    // The graph window's record keeps the styles it was drawn with.
    QCOMPARE(m_main->graphWindow(1)->record().styles[Series::Cos].width, 2);
    m_main->graphWindow(1)->setModified(false);
    m_main->graphWindow(1)->close();
}

// Nine rows, one for every series with every width; code is the width's index in the combo, one
// less than its points.
void TestPreferences::eachSeriesTakesTheChosenWidth_data() {
    QTest::addColumn<QString>("series");
    QTest::addColumn<int>("seriesIndex");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("code");
    const std::pair<const char*, Series> series[] = {
        {"sin", Series::Sin}, {"cos", Series::Cos}, {"Envelope", Series::Envelope}};
    const char* widths[] = {"1 point", "2 point", "3 point"};
    for (const auto& [name, index] : series) {
        for (int code = 0; code < 3; ++code)
            QTest::addRow("%s %s", name, widths[code]) << QString::fromLatin1(name) << int(index)
                                                       << QString::fromLatin1(widths[code]) << code;
    }
}

void TestPreferences::eachSeriesTakesTheChosenWidth() {
    QFETCH(QString, series);
    QFETCH(int, seriesIndex);
    QFETCH(QString, width);
    QFETCH(int, code);
    open();
    // Every series starts one point wide; only the chosen one may change.
    choose("cboSeries", series);
    choose("cboWidth", width);
    click("cmdApply");
    const LineStyles& styles = m_main->displaySettings().styles;
    // Only the chosen series takes the code; every other series stays at 0, the index of 1 point.
    QCOMPARE(styles[Series(seriesIndex)].width, code);
    for (Series other : kAllSeries) {
        if (other != Series(seriesIndex))
            QCOMPARE(styles[other].width, 0);
    }
}

// Apply converts the shown values only when the chosen units differ from the window's: the first
// Apply switches to nm, turning the default 500 Angstrom into 50, and the second must leave 50 as
// it is instead of scaling it again.
void TestPreferences::applyTwiceChangesNothingTheSecondTime() {
    open();
    m_prefs->findChild<QRadioButton*>(QStringLiteral("optNm"))->setChecked(true);
    click("cmdApply");
    const ParameterForm once = m_main->form();
    QVERIFY(once.units() == (UnitSetting{false, false}));
    QCOMPARE(control<QLabel>(m_main, "lblDefocVU")->text(), QStringLiteral("nm"));
    QCOMPARE(once.txtDefocV.text(), QStringLiteral("50"));
    click("cmdApply");
    const ParameterForm twice = m_main->form();
    QCOMPARE(twice.txtDefocV.text(), once.txtDefocV.text());
    QCOMPARE(twice.txtAper.text(), once.txtAper.text());
    QCOMPARE(twice.txtBeam.text(), once.txtBeam.text());
    // The wavelength label is derived from the voltage, so it must not move either.
    QCOMPARE(twice.lblWaveLength, once.lblWaveLength);
}

// Choosing minus negates the defocus once, 500 to -500, and sets the window's sign to 1; a second
// Apply with minus still chosen keeps -500 instead of flipping it back.
void TestPreferences::signChangeNegatesDefocusOnce() {
    open();
    m_prefs->findChild<QRadioButton*>(QStringLiteral("radioDefSign1"))->setChecked(true);
    click("cmdApply");
    QCOMPARE(control<NumEditField>(m_main, "txtDefocV")->text(), QStringLiteral("-500"));
    QCOMPARE(m_main->GetDefocusSign(), 1);
    click("cmdApply");
    QCOMPARE(control<NumEditField>(m_main, "txtDefocV")->text(), QStringLiteral("-500"));
}

void TestPreferences::defaultFromNmMradMinus() {
    QVERIFY(m_main->OpenDataFile(QStringLiteral(ABERLY_TEST_DATA "/nm_mrad_minus.CTF")));
    QCOMPARE(control<NumEditField>(m_main, "txtDefocV")->text(), QStringLiteral("-50"));
    open();
    QVERIFY(m_prefs->model().units() == (UnitSetting{false, true}));
    m_prefs->initDefocusSign(m_main->GetDefocusSign()); // as opening from the menu does
    // Default goes back to Angstrom, no mrad, the plus sign and the built-in line styles; from
    // this file the defocus of -50 nm is negated once to 50 and then scaled to 500 Angstrom.
    click("cmdDefalt");
    QCOMPARE(control<NumEditField>(m_main, "txtDefocV")->text(),
             QStringLiteral("500")); // negated once, then in Angstrom
    const ParameterForm f = m_main->form();
    QVERIFY(f.units() == (UnitSetting{true, false}));
    QCOMPARE(control<QLabel>(m_main, "lblDefocVU")->text(), QStringLiteral("Angstrom"));
    QCOMPARE(control<QLabel>(m_main, "lblBeamU")->text(), QStringLiteral("/Angstrom"));
    QCOMPARE(m_main->GetDefocusSign(), 0);
    const DisplaySettings& settings = m_main->displaySettings();
    QVERIFY(settings.styles == LineStyles::builtInDefaults());
    QVERIFY(settings.units.angstrom && !settings.units.mrad);
}

// Each row makes a change to the mrad setting while the voltage is empty or 0: Apply after ticking
// mrad on the default file, or Default from a file that already uses mrad, which turns it off.
void TestPreferences::mradChangeWithoutVoltageIsRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("voltage");
    QTest::newRow("mrad ticked, Apply") << "Default.CTF"
                                        << "cmdApply"
                                        << "";
    QTest::newRow("Default from nm and mrad") << "nm_mrad_minus.CTF"
                                              << "cmdDefalt"
                                              << "";
    QTest::newRow("voltage 0, Apply") << "Default.CTF"
                                      << "cmdApply"
                                      << "0";
}

void TestPreferences::mradChangeWithoutVoltageIsRefused() {
    QFETCH(QString, file);
    QFETCH(QString, button);
    QFETCH(QString, voltage);
    QVERIFY(m_main->OpenDataFile(QStringLiteral(ABERLY_TEST_DATA "/") + file));
    control<NumEditField>(m_main, "txtAcc")
        ->setText(voltage); // the wavelength label empties with it
    // The baseline is taken after the voltage is cleared, so the refusal must keep exactly this
    // state.
    const ParameterForm before = m_main->form();
    const int signBefore = m_main->GetDefocusSign();
    const DisplaySettings settingsBefore = m_main->displaySettings();
    open();
    // The dialog starts from the window's own sign, so a refused Default can be checked against
    // that sign.
    m_prefs->initDefocusSign(signBefore);
    m_prefs->findChild<QCheckBox*>(QStringLiteral("chkmrad"))->setChecked(true);
    QString said;
    // The message box raised by the click is answered with OK and its text is kept in said; the
    // check below fails unless that text names the accelerating voltage.
    answerMessage(QStringLiteral("OK"), &said);
    click(button.toLatin1().constData());
    QVERIFY2(said.contains(QLatin1String("accelerating voltage")), qPrintable(said));
    // Nothing changed: values, labels, sign and the settings for the next Draw.
    const ParameterForm after = m_main->form();
    // Member pointers run the same comparison over the four value fields.
    for (auto field : {&ParameterForm::txtDefocV, &ParameterForm::txtDefocS,
                       &ParameterForm::txtAper, &ParameterForm::txtBeam})
        QCOMPARE((after.*field).text(), (before.*field).text());
    QVERIFY(after.units() == before.units());
    QCOMPARE(m_main->GetDefocusSign(), signBefore);
    const DisplaySettings& settings = m_main->displaySettings();
    QCOMPARE(settings.units.mrad, settingsBefore.units.mrad);
    QCOMPARE(settings.units.angstrom, settingsBefore.units.angstrom);
    QVERIFY(settings.styles == settingsBefore.styles);
    // With a voltage the same change goes through.
    control<NumEditField>(m_main, "txtAcc")->setText(QStringLiteral("200"));
    click(button.toLatin1().constData());
    // The same button, pressed again with 200, now changes the units, which shows that the refusal
    // came from the missing voltage alone.
    QVERIFY(m_main->form().units() != before.units());
}

// The picker opens at black rather than at the series' working colour, and cancelling it leaves
// the working colour as it was.
void TestPreferences::colourPickerStartsFromBlack() {
    open();
    choose("cboSeries", QStringLiteral("Envelope"));
    QColor initial;
    // The callback runs on the dialog that colorSelect opens; here it reads the starting colour
    // and cancels.
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QColorDialog*>(w);
        initial = d->currentColor();
        d->reject();
    });
    m_prefs->colorSelect();
    QCOMPARE(initial, QColor(Qt::black));
    QCOMPARE(m_prefs->model().tmp[Series::Envelope].color, 255); // cancelled: still red
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QColorDialog*>(w);
        d->setCurrentColor(QColor(0x12, 0x34, 0x56));
        static_cast<QDialog*>(d)->accept();
    });
    m_prefs->colorSelect();
    // Colours are kept as one int with red in the low byte: 0x12 + 0x34·256 + 0x56·65536 = 18 +
    // 13312 + 5636096 = 5649426, and by the same rule 255 above is pure red.
    QCOMPARE(m_prefs->model().tmp[Series::Envelope].color, 5649426);
}

// With 3 point chosen, the sample line fills rows 10 to 12 in black from x = 8 through x = 100 on
// white, with white just above it, just below it and just past its right end, all inside a black
// outline at the edge.
void TestPreferences::sampleLinePixels() {
    open();
    choose("cboWidth", QStringLiteral("3 point"));
    QWidget* sample = m_prefs->findChild<QWidget*>(QStringLiteral("picLine"));
    const QImage img = sample->grab().toImage();
    const QRgb black = qRgb(0, 0, 0);
    for (int y : {10, 11, 12}) {
        QCOMPARE(img.pixel(8, y), black);
        QCOMPARE(img.pixel(100, y), black);
    }
    QCOMPARE(img.pixel(50, 9), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(50, 13), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(101, 11), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(0, 5), black); // the outline
}

// Each row pairs a widget's object name with the exact caption it must show, including the leading
// space in Frame3's title.
void TestPreferences::captions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    const QList<QPair<QString, QString>> rows = {
        {"Frame3", " Line property"},
        {"Label1", "Line:"},
        {"Label2", "Color:"},
        {"Label3", "Width:"},
        {"frameUnit", "Unit"},
        {"optAng", "Angstrom"},
        {"optNm", "nm"},
        {"chkmrad", "Beam convergence in mrad"},
        {"frameDefSign", "Defocus sign(underfocus)"},
        {"radioDefSign0", "plus"},
        {"radioDefSign1", "minus"},
        {"cmdDefalt", "Default"},
        {"cmdApply", "Apply"},
        {"cmdClose", "Close"},
    };
    for (const auto& [control, caption] : rows)
        QTest::newRow(qPrintable(control)) << control << caption;
}

void TestPreferences::captions() {
    QFETCH(QString, control);
    open();
    QCOMPARE(m_prefs->windowTitle(), QStringLiteral("Preferences"));
    QWidget* w = m_prefs->findChild<QWidget*>(control);
    QVERIFY(w);
    QString text;
    // Group boxes carry their caption as a title, while labels and buttons carry it as text; any
    // other widget leaves text empty and fails the comparison.
    if (auto* box = qobject_cast<QGroupBox*>(w))
        text = box->title();
    else if (auto* label = qobject_cast<QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        text = button->text();
    // QTEST compares against the caption column of the current data row.
    QTEST(text, "caption");
}

// QTEST_MAIN builds a QApplication here because QtWidgets is included, and the window and dialog
// need one.
QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
