// The parameter file: layout byte for byte against fixtures, the reader's tolerances and the
// round trip of every field; the document's reading of files.
#include "CtfFile.h"
#include "DefaultSet.h"
#include "ParameterDocument.h"
#include "PlotFromFile.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <QtTest>

using namespace aberly;

namespace {

QString readFixture(const QString& name) {
    QFile f(QStringLiteral(ABERLY_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList linesOf(const QString& text) {
    return text.split(QLatin1Char('\n'));
}

} // namespace

class TestCtfFile : public QObject {
    Q_OBJECT
private slots:
    void writesDefaultFileByteForByte();
    void shippedDefaultFileMatchesWriter();
    void titleLine_data();
    void titleLine();
    void decimalCommaAndLongValues();
    void decimalCommasReadAsWritten_data();
    void decimalCommasReadAsWritten();
    void emptyC5WritesBlanksAndReadsZero();
    void readsFixtureWithEveryOption();
    void shortFileLoadsWithDefaults();
    void flagAndUnitColumnsTolerateAnyCharacter_data();
    void flagAndUnitColumnsTolerateAnyCharacter();
    void roundTripKeepsEverything();
    void refusesValuesWiderThanTheirColumns();
    void documentReadsOnlyTheBound_data();
    void documentReadsOnlyTheBound();
    void documentSaysWhyAFileCantBeRead();
    void documentRoundTripThroughAFile();
};

void TestCtfFile::writesDefaultFileByteForByte() {
    const CtfSaveResult r = SaveData(defaultForm(), LineStyles::builtInDefaults());
    QVERIFY(r.error.isEmpty());
    QCOMPARE(r.text, readFixture(QStringLiteral("Default.CTF")));
}

void TestCtfFile::shippedDefaultFileMatchesWriter() {
    QFile f(QStringLiteral(ABERLY_SOURCE_DIR "/resources/Default.CTF"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             SaveData(defaultForm(), LineStyles::builtInDefaults()).text);
}

void TestCtfFile::titleLine_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty") << "" << QString(73, QLatin1Char(' ')) + "Title";
    QTest::newRow("72 characters")
        << QString(72, QLatin1Char('x')) << QString(72, QLatin1Char('x')) + " Title";
    QTest::newRow("commas kept") << "a,b" << QString(69, QLatin1Char(' ')) + "a,b Title";
}

void TestCtfFile::titleLine() {
    QFETCH(QString, title);
    QFETCH(QString, line);
    ParameterForm f = defaultForm();
    f.txtTitle = title;
    const QString text = SaveData(f, LineStyles()).text;
    QCOMPARE(linesOf(text)[0], line);
    ParameterForm back;
    LoadData(text, back);
    QCOMPARE(back.txtTitle, title);
}

void TestCtfFile::decimalCommaAndLongValues() {
    ParameterForm f = defaultForm();
    f.txtSph = QStringLiteral("1,5");
    f.txtDefocV = QStringLiteral("1,2,3");
    const QString params = linesOf(SaveData(f, LineStyles()).text)[1];
    QCOMPARE(params.mid(0, 12), QStringLiteral("         1.5"));
    QCOMPARE(params.mid(12, 12), QStringLiteral("       1.2,3"));
    ParameterForm back;
    LoadData(SaveData(f, LineStyles()).text, back);
    QCOMPARE(back.txtSph, QStringLiteral("1.5"));
}

void TestCtfFile::decimalCommasReadAsWritten_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("drawn"); // in the plot's record
    QTest::newRow("C3") << 1 << "1,5"
                        << "1.5" << 1.5;
    QTest::newRow("defocus") << 13 << "-512,25"
                             << "-512.25" << -512.25;
    QTest::newRow("defocus spread") << 25 << "30,5"
                                    << "30.5" << 30.5;
    QTest::newRow("beam convergence") << 37 << "0,02"
                                      << "0.02" << 0.02;
    QTest::newRow("calculation range") << 49 << ",75"
                                       << ".75" << 0.75;
    QTest::newRow("voltage") << 61 << "300,5"
                             << "300.5" << 300.5;
    QTest::newRow("only the first comma") << 1 << "1,2,3"
                                          << "1.2,3" << 1.2;
    QTest::newRow("a point before the comma") << 1 << "1.5,3"
                                              << "1.5,3" << 1.5;
    QTest::newRow("C5") << 102 << "2,5"
                        << "2.5" << 2.5;
}

void TestCtfFile::decimalCommasReadAsWritten() {
    // A file written where the decimal point is a comma, by hand or by another program.
    QFETCH(int, column);
    QFETCH(QString, written);
    QFETCH(double, drawn);
    QStringList lines = linesOf(SaveData(defaultForm(), LineStyles()).text);
    lines[1].replace(column - 1, 12, written.rightJustified(12));
    const QString text = lines.join(QLatin1Char('\n'));
    ParameterForm f;
    LoadData(text, f);
    const QString shown = column == 1    ? f.txtSph
                          : column == 13 ? f.txtDefocV
                          : column == 25 ? f.txtDefocS
                          : column == 37 ? f.txtBeam
                          : column == 49 ? f.txtAper
                          : column == 61 ? f.txtAcc
                                         : f.txtFifthSphAbe;
    QTEST(shown, "shown");
    // Saved and read again, the text stays as it is shown.
    ParameterForm again;
    LoadData(SaveData(f, LineStyles()).text, again);
    for (auto field : {&ParameterForm::txtSph, &ParameterForm::txtDefocV, &ParameterForm::txtDefocS,
                       &ParameterForm::txtBeam, &ParameterForm::txtAper, &ParameterForm::txtAcc,
                       &ParameterForm::txtFifthSphAbe})
        QCOMPARE(again.*field, FormatEx(f.*field));
    const LoadedPlot plot = plotFromCtfText(text, QStringLiteral("comma.CTF"), QSize(1920, 1080));
    QCOMPARE(plot.error, QString());
    const double value = column == 1    ? plot.p.Sph_aber_coeff
                         : column == 13 ? plot.p.Def_value
                         : column == 25 ? plot.p.Def_spread
                         : column == 37 ? plot.p.Beam_conv
                         : column == 49 ? plot.p.Cal_range
                         : column == 61 ? plot.p.Acc_volt
                                        : plot.p.Sph_aber_coeff5;
    QCOMPARE(value, drawn);
    if (column == 61) // the wavelength of 300.5 kV, not of 300
        QCOMPARE(f.lblWaveLength, WaveLength(QStringLiteral("300.5"), true));
}

void TestCtfFile::emptyC5WritesBlanksAndReadsZero() {
    ParameterForm f = defaultForm();
    f.txtFifthSphAbe.clear();
    f.txtDefocS.clear();
    const QString text = SaveData(f, LineStyles()).text;
    const QString params = linesOf(text)[1];
    QCOMPARE(params.size(), 113);
    QCOMPARE(params.mid(101), QString(12, QLatin1Char(' ')));
    ParameterForm back;
    LoadData(text, back);
    QCOMPARE(back.txtFifthSphAbe, QStringLiteral("0.0"));
    QCOMPARE(back.txtDefocS, QString()); // other empty values stay empty
}

void TestCtfFile::readsFixtureWithEveryOption() {
    ParameterForm f;
    const DisplaySettings s = LoadData(readFixture(QStringLiteral("nm_mrad_minus.CTF")), f);
    QCOMPARE(f.txtTitle, QString());
    QCOMPARE(f.txtSph, QStringLiteral("1.5"));
    QCOMPARE(f.txtDefocV, QStringLiteral("-50"));
    QCOMPARE(f.txtBeam, QStringLiteral("0.251"));
    QCOMPARE(f.txtAper, QStringLiteral("5"));
    QCOMPARE(f.txtAcc, QStringLiteral("300"));
    QCOMPARE(f.txtHeight, QStringLiteral("200"));
    QCOMPARE(f.txtWidth, QStringLiteral("400"));
    QVERIFY(f.chkSin && f.chkCos && !f.chkEnv && !f.chkEf && !f.chkEs);
    QCOMPARE(f.txtFifthSphAbe, QStringLiteral("0.0"));
    QVERIFY(!s.units.angstrom && s.units.mrad);
    QCOMPARE(s.styles[Series::Sin].width, 2);
    QCOMPARE(s.styles[Series::Cos].width, 1);
    QCOMPARE(s.styles[Series::Sin].color, 16777215);
    QCOMPARE(s.styles[Series::Cos].color, 65280);
    QCOMPARE(s.styles[Series::Envelope].color, 5649426);
    QCOMPARE(f.defocusSign, 1);
    QCOMPARE(f.lblDefocVU, QStringLiteral("nm"));
    QCOMPARE(f.lblBeamU, QStringLiteral("mrad"));
    QCOMPARE(f.lblAperU, QStringLiteral("/nm"));
    QCOMPARE(f.lblWaveLength, QStringLiteral("0.001969")); // recomputed in nm
}

void TestCtfFile::shortFileLoadsWithDefaults() {
    ParameterForm f;
    f.defocusSign = 1;
    const DisplaySettings s = LoadData(readFixture(QStringLiteral("two_lines.CTF")), f);
    QCOMPARE(f.txtTitle, QStringLiteral("My title"));
    QCOMPARE(f.txtFifthSphAbe, QStringLiteral("0.0"));
    QVERIFY(!s.units.angstrom && !s.units.mrad);
    QVERIFY(s.styles == LineStyles());
    QCOMPARE(f.defocusSign, 0);
    QCOMPARE(QStringList({f.lblDefocVU, f.lblDefocSU, f.lblAperU, f.lblBeamU, f.lblWaveLengthU}),
             QStringList({"nm", "nm", "/nm", "/nm", "nm"}));
}

void TestCtfFile::flagAndUnitColumnsTolerateAnyCharacter_data() {
    QTest::addColumn<QString>("flagChar");
    QTest::addColumn<QString>("unitChar");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("angstrom");
    QTest::newRow("1 and 0") << "1"
                             << "0" << true << true;
    QTest::newRow("0 and 1") << "0"
                             << "1" << false << false;
    QTest::newRow("blank") << " "
                           << " " << false << false;
    QTest::newRow("letter") << "x"
                            << "A" << false << false;
}

void TestCtfFile::flagAndUnitColumnsTolerateAnyCharacter() {
    QFETCH(QString, flagChar);
    QFETCH(QString, unitChar);
    QStringList lines = linesOf(SaveData(defaultForm(), LineStyles()).text);
    lines[1][96] = flagChar[0]; // chkSin
    lines[2][0] = unitChar[0];
    ParameterForm f;
    const DisplaySettings s = LoadData(lines.join(QLatin1Char('\n')), f);
    QTEST(f.chkSin, "on");
    QTEST(s.units.angstrom, "angstrom");
}

void TestCtfFile::roundTripKeepsEverything() {
    ParameterForm f = defaultForm();
    f.txtTitle = QStringLiteral("Lens, 300 kV");
    f.txtFifthSphAbe = QStringLiteral("-12.5");
    f.chkSin = false;
    f.chkCos = true;
    f.chkEs = false;
    f.setUnitLabels(UnitSetting{false, true});
    f.defocusSign = 1;
    LineStyles styles;
    styles[Series::Sin].color = 16777215;
    styles[Series::Cos].color = 1;
    styles[Series::Envelope].color = 5649426;
    styles[Series::Sin].width = 2;
    styles[Series::Envelope].width = 1;
    for (const char* ending : {"\n", "\r", "\r\n"}) {
        QString text = SaveData(f, styles).text;
        text.replace(QLatin1Char('\n'), QLatin1String(ending));
        ParameterForm back;
        const DisplaySettings s = LoadData(text, back);
        QCOMPARE(back.txtTitle, f.txtTitle);
        QCOMPARE(back.txtSph, f.txtSph);
        QCOMPARE(back.txtFifthSphAbe, f.txtFifthSphAbe);
        QCOMPARE(back.txtDefocV, f.txtDefocV);
        QCOMPARE(back.txtDefocS, f.txtDefocS);
        QCOMPARE(back.txtBeam, f.txtBeam);
        QCOMPARE(back.txtAper, f.txtAper);
        QCOMPARE(back.txtAcc, f.txtAcc);
        QCOMPARE(back.txtHeight, f.txtHeight);
        QCOMPARE(back.txtWidth, f.txtWidth);
        QCOMPARE(back.chkSin, f.chkSin);
        QCOMPARE(back.chkCos, f.chkCos);
        QCOMPARE(back.chkEnv, f.chkEnv);
        QCOMPARE(back.chkEf, f.chkEf);
        QCOMPARE(back.chkEs, f.chkEs);
        QVERIFY(s.styles == styles);
        QVERIFY(!s.units.angstrom && s.units.mrad);
        QCOMPARE(back.lblBeamU, QStringLiteral("mrad"));
        QCOMPARE(back.defocusSign, 1);
    }
}

void TestCtfFile::refusesValuesWiderThanTheirColumns() {
    ParameterForm f = defaultForm();
    f.txtDefocV = QStringLiteral("1234567890123");
    CtfSaveResult r = SaveData(f, LineStyles());
    QVERIFY(r.text.isEmpty());
    QVERIFY(r.error.contains(QLatin1String("Defocus")));
    f = defaultForm();
    f.txtFifthSphAbe = QStringLiteral("0.00000000001");
    r = SaveData(f, LineStyles());
    QVERIFY(r.error.contains(QLatin1String("C5")));
    f = defaultForm();
    f.txtSph = QStringLiteral("123456789012"); // exactly 12 fits
    QVERIFY(SaveData(f, LineStyles()).error.isEmpty());
}

void TestCtfFile::documentReadsOnlyTheBound_data() {
    QTest::addColumn<int>("signLineLength");
    QTest::addColumn<QString>("bfactor");
    QTest::newRow("fifth line within the bound") << 1 << "25";
    QTest::newRow("fifth line beyond the bound") << int(ParameterDocument::kReadLimit) << "0";
}

void TestCtfFile::documentReadsOnlyTheBound() {
    QFETCH(int, signLineLength);
    QFETCH(QString, bfactor);
    ParameterForm f = defaultForm();
    f.txtBfactor = QStringLiteral("25");
    QStringList lines = linesOf(SaveData(f, LineStyles()).text);
    QCOMPARE(lines.size(), 6); // five lines and the end
    lines[3] = lines[3].leftJustified(signLineLength, QLatin1Char(' '));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.CTF"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(lines.join(QLatin1Char('\n')).toUtf8());
    out.close();
    ParameterDocument document;
    QString error;
    QVERIFY(document.readFile(path, error));
    QCOMPARE(document.form().txtBfactor, bfactor);
    QCOMPARE(document.form().txtSph, QStringLiteral("1.2"));
    QCOMPARE(ParameterDocument::textOf(QByteArray(100000, 'x')).size(),
             qsizetype(ParameterDocument::kReadLimit));
}

void TestCtfFile::documentSaysWhyAFileCantBeRead() {
    QTemporaryDir dir;
    ParameterForm f = defaultForm();
    ParameterDocument document(f, DisplaySettings());
    QString error;
    const QString missing = dir.filePath(QStringLiteral("missing.CTF"));
    QVERIFY(!document.readFile(missing, error));
    QCOMPARE(error, QDir::toNativeSeparators(missing) + QStringLiteral(": not found"));
    QVERIFY(dir.path() != QString() && QDir(dir.path()).mkdir(QStringLiteral("folder.CTF")));
    QVERIFY(!document.readFile(dir.filePath(QStringLiteral("folder.CTF")), error));
    QVERIFY2(error.endsWith(QLatin1String(": is a folder, not a parameter file")),
             qPrintable(error));
    QCOMPARE(document.text().text, SaveData(f, LineStyles()).text); // nothing was changed
}

void TestCtfFile::documentRoundTripThroughAFile() {
    ParameterDocument read;
    QString error;
    QVERIFY(read.readFile(QStringLiteral(ABERLY_TEST_DATA "/nm_mrad_minus.CTF"), error));
    QVERIFY(!read.settings().units.angstrom && read.settings().units.mrad);
    const CtfSaveResult written = read.text();
    QVERIFY(written.error.isEmpty());
    ParameterDocument again;
    again.readText(written.text);
    QVERIFY(again.settings().styles == read.settings().styles);
    QCOMPARE(again.settings().units.mrad, read.settings().units.mrad);
    QCOMPARE(again.text().text, written.text);
}
QTEST_GUILESS_MAIN(TestCtfFile)
#include "tst_ctffile.moc"
