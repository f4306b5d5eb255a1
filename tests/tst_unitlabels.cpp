// The unit setting in the parameter window: the labels are written from it in every setting, it
// survives the window, a saved file and a graph, and a translated unit word changes the label
// only, not the setting, the file or the numbers.

#include "CtfFile.h"
#include "DialogAnswerer.h"
#include "ParameterWindowFixture.h"
#include "UnitForms.h"
#include "UnitSwitching.h"

#include <QFile>
#include <QTranslator>
#include <QtTest>

using namespace aberly;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Translates one word of the parameter panel, as a translation file with only that word would.
class OneWordTranslator : public QTranslator {
public:
    OneWordTranslator(const char* source, QString translation)
        : m_source(source), m_translation(std::move(translation)) {}
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override {
        if (qstrcmp(context, "aberly::ParameterPanel") == 0 && qstrcmp(sourceText, m_source) == 0)
            return m_translation;
        return QString();
    }
    bool isEmpty() const override { return false; }

private:
    const char* m_source;
    QString m_translation;
};

} // namespace

class TestUnitLabels : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void labelsFollowTheSetting_data();
    void labelsFollowTheSetting();
    void settingSurvivesWindowFileAndGraph_data();
    void settingSurvivesWindowFileAndGraph();
    void translatedLabelLeavesFileAndNumbers();

private:
    // Default.CTF's values shown in `units`, as a unit change writes them.
    ParameterForm defaultIn(UnitSetting units) const;
    // The texts of the seven unit labels: defocus, spread, beam, range, wavelength, B-factor,
    // astigmatism.
    QStringList labelTexts() const;
    void draw();
    GraphWindow* graph(int n) { return m_main->graphWindow(n); }

    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
    QTranslator* m_translator = nullptr;
};

void TestUnitLabels::init() {
    QVERIFY(newDefaultParameterWindow(m_main, m_dir));
}

void TestUnitLabels::cleanup() {
    const int pending = cancelDialogAnswers();
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }
    closeParameterWindow(m_main, m_dir);
    QVERIFY2(pending == 0, "a dialog the test waited for never came");
}

ParameterForm TestUnitLabels::defaultIn(UnitSetting units) const {
    ParameterForm f = m_main->form();
    if (units != f.units())
        applyUnit(f, f.units(), units);
    return f;
}

QStringList TestUnitLabels::labelTexts() const {
    QStringList texts;
    for (const char* name : {"lblDefocVU", "lblDefocSU", "lblBeamU", "lblAperU", "lblWaveLengthU",
                             "lblBfactorU", "lblAstigAmpU"})
        texts << control<QLabel>(m_main, name)->text();
    return texts;
}

void TestUnitLabels::draw() {
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    if (GraphWindow* g = m_main->drivenGraph() > 0 ? graph(m_main->drivenGraph()) : nullptr)
        QVERIFY(QTest::qWaitForWindowActive(g));
}

void TestUnitLabels::labelsFollowTheSetting_data() {
    QTest::addColumn<UnitSetting>("units");
    QTest::addColumn<QStringList>("labels");
    const QString sq = QString(QChar(0x00B2));
    QTest::newRow("A") << kAngstrom
                       << QStringList{"Angstrom", "Angstrom",      "/Angstrom", "/Angstrom",
                                      "Angstrom", "Angstrom" + sq, "Angstrom"};
    QTest::newRow("A mrad") << kAngstromMrad
                            << QStringList{"Angstrom", "Angstrom",      "mrad",    "/Angstrom",
                                           "Angstrom", "Angstrom" + sq, "Angstrom"};
    QTest::newRow("nm") << kNm << QStringList{"nm", "nm", "/nm", "/nm", "nm", "nm" + sq, "nm"};
    QTest::newRow("nm mrad") << kNmMrad
                             << QStringList{"nm", "nm", "mrad", "/nm", "nm", "nm" + sq, "nm"};
}

void TestUnitLabels::labelsFollowTheSetting() {
    QFETCH(UnitSetting, units);
    QFETCH(QStringList, labels);
    m_main->applyForm(defaultIn(units));
    QCOMPARE(labelTexts(), labels);
    QVERIFY(m_main->form().units() == units);
    // From any other setting as well: nothing of the old labels stays behind.
    for (UnitSetting other : {kAngstrom, kAngstromMrad, kNm, kNmMrad}) {
        m_main->applyForm(defaultIn(other));
        m_main->applyForm(defaultIn(units));
        QCOMPARE(labelTexts(), labels);
    }
}

void TestUnitLabels::settingSurvivesWindowFileAndGraph_data() {
    QTest::addColumn<UnitSetting>("units");
    QTest::addColumn<UnitSetting>("other");
    QTest::addColumn<QByteArray>("unitColumns"); // the first two columns of the file's line 3
    QTest::newRow("A") << kAngstrom << kNmMrad << QByteArray("00");
    QTest::newRow("A mrad") << kAngstromMrad << kNm << QByteArray("01");
    QTest::newRow("nm") << kNm << kAngstromMrad << QByteArray("10");
    QTest::newRow("nm mrad") << kNmMrad << kAngstrom << QByteArray("11");
}

void TestUnitLabels::settingSurvivesWindowFileAndGraph() {
    QFETCH(UnitSetting, units);
    QFETCH(UnitSetting, other);
    QFETCH(QByteArray, unitColumns);
    const ParameterForm shown = defaultIn(units);
    m_main->applyForm(shown);
    const QStringList labels = labelTexts();
    QVERIFY(m_main->form().units() == units);

    // A file: written by the window, read back into a form and into the window.
    const QString path = m_dir->filePath(QStringLiteral("units.CTF"));
    answerFileDialog(path);
    m_main->SaveDataFile(false, 0);
    const QByteArray bytes = fileBytes(path);
    QCOMPARE(bytes.split('\n').value(2).left(2), unitColumns);
    ParameterForm read;
    read.setUnits(other);
    QVERIFY(readCtfText(QString::fromUtf8(bytes), read).units == units);
    QVERIFY(read.units() == units);
    m_main->applyForm(defaultIn(other));
    QVERIFY(m_main->OpenDataFile(path));
    QVERIFY(m_main->form().units() == units);
    QCOMPARE(labelTexts(), labels);

    // A graph: drawn in this setting, it keeps it while the window shows another; brought
    // forward, its values come back in the window's setting, and Redraw keeps the graph's.
    draw();
    QVERIFY(graph(1)->record().units == units);
    const double defocus = graph(1)->record().defocus;
    QCOMPARE(defocus, shown.txtDefocV.text().toDouble());
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    const ParameterForm otherForm = defaultIn(other);
    m_main->applyForm(otherForm);
    const QStringList otherLabels = labelTexts();
    draw();
    QVERIFY(graph(2)->record().units == other);
    graph(1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(graph(1)));
    QCOMPARE(m_main->drivenGraph(), 1);
    QVERIFY(m_main->form().units() == other);
    QCOMPARE(labelTexts(), otherLabels);
    QCOMPARE(m_main->form().txtDefocV.text(), otherForm.txtDefocV.text());
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    QVERIFY(graph(1)->record().units == units);
    QCOMPARE(graph(1)->record().defocus, defocus);
    QVERIFY(graph(2)->record().units == other);
}

void TestUnitLabels::translatedLabelLeavesFileAndNumbers() {
    const QString english = m_main->form().txtDefocV.text();
    const QString path = m_dir->filePath(QStringLiteral("english.CTF"));
    answerFileDialog(path);
    m_main->SaveDataFile(false, 0);
    const QByteArray before = fileBytes(path);
    QVERIFY(!before.isEmpty());

    m_translator = new OneWordTranslator("Angstrom", QStringLiteral("\u00C5ngstr\u00F6m"));
    QVERIFY(QCoreApplication::installTranslator(m_translator));
    // The labels take the new word when the language change reaches the window.
    QTRY_COMPARE(labelTexts(), (QStringList{"\u00C5ngstr\u00F6m", "\u00C5ngstr\u00F6m", "/Angstrom",
                                            "/Angstrom", "\u00C5ngstr\u00F6m",
                                            "\u00C5ngstr\u00F6m\u00B2", "\u00C5ngstr\u00F6m"}));
    QVERIFY(m_main->form().units() == kAngstrom);

    // The file is the same, byte for byte.
    const QString translated = m_dir->filePath(QStringLiteral("translated.CTF"));
    answerFileDialog(translated);
    m_main->SaveDataFile(false, 0);
    QCOMPARE(fileBytes(translated), before);

    // The numbers are the same: drawn in Angstrom, and a unit change converts from Angstrom.
    draw();
    QVERIFY(graph(1)->record().units == kAngstrom);
    QCOMPARE(graph(1)->record().defocus, english.toDouble());
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    ParameterForm f = m_main->form();
    QCOMPARE(applyUnit(f, f.units(), kNm), QString());
    m_main->applyForm(f);
    QCOMPARE(m_main->form().txtDefocV.text().toDouble(), english.toDouble() / 10);
    QCOMPARE(labelTexts().first(), QStringLiteral("nm"));
    m_main->applyForm(defaultIn(kAngstrom));
    QCOMPARE(labelTexts().first(), QStringLiteral("\u00C5ngstr\u00F6m"));
}

QTEST_MAIN(TestUnitLabels)
#include "tst_unitlabels.moc"
