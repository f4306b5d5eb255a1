// The parameter file: layout byte for byte against fixtures, the reader's tolerances and the
// round trip of every field; the document's reading of files.
#include "CtfFile.h"
#include "DefaultSet.h"
#include "ParameterDocument.h"
#include "PlotFromFile.h"
#include "TestData.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <QtTest>

#include <functional>

using namespace aberly;

namespace {

// The file is read as UTF-8. If it can't be opened, the result is an empty string, which fails the
// comparison instead of stopping the test.
QString readFixture(const QString& name) {
    QFile f(QStringLiteral(ABERLY_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList linesOf(const QString& text) {
    // The split is on '\n' only, so text ending in a line end gives one last empty element.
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
    void linesWithoutTheirColumnsAreRefused_data();
    void linesWithoutTheirColumnsAreRefused();
    void validFilesStillRead_data();
    void validFilesStillRead();
};

void TestCtfFile::writesDefaultFileByteForByte() {
    // The writer, given the default form and the built-in line styles, must reproduce the fixture
    // character for character.
    const CtfSaveResult r = writeCtfText(defaultForm(), LineStyles::builtInDefaults());
    QVERIFY(r.error.isEmpty());
    QCOMPARE(r.text, readFixture(QStringLiteral("Default.CTF")));
}

void TestCtfFile::shippedDefaultFileMatchesWriter() {
    // The resource shipped with the program must equal the writer's output, so the shipped file
    // and the writer can't drift apart.
    QFile f(QStringLiteral(ABERLY_SOURCE_DIR "/resources/Default.CTF"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             writeCtfText(defaultForm(), LineStyles::builtInDefaults()).text);
}

void TestCtfFile::titleLine_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line");
    // The title line always has 78 characters: the title right-justified in 72 columns, then "
    // Title". An empty title gives 73 spaces before "Title", and "a,b" gives 69.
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
    const QString text = writeCtfText(f, LineStyles()).text;
    QCOMPARE(linesOf(text)[0], line);
    ParameterForm back;
    readCtfText(text, back);
    // Reading the line back gives the title without its padding or the trailing word.
    QCOMPARE(back.txtTitle, title);
}

void TestCtfFile::decimalCommaAndLongValues() {
    ParameterForm f = defaultForm();
    // The first comma is written as a decimal point: "1,5" becomes "1.5", and "1,2,3" becomes
    // "1.2,3" with its second comma kept.
    f.txtSph = FormValue::typed(QStringLiteral("1,5"));
    f.txtDefocV = FormValue::typed(QStringLiteral("1,2,3"));
    const QString params = linesOf(writeCtfText(f, LineStyles()).text)[1];
    // Each value is right-justified in its 12 columns: nine spaces and "1.5".
    QCOMPARE(params.mid(0, 12), QStringLiteral("         1.5"));
    QCOMPARE(params.mid(12, 12), QStringLiteral("       1.2,3"));
    ParameterForm back;
    readCtfText(writeCtfText(f, LineStyles()).text, back);
    QCOMPARE(back.txtSph.text(), QStringLiteral("1.5"));
}

void TestCtfFile::decimalCommasReadAsWritten_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("drawn"); // in the plot's record
    // The columns count from 1: C3 at 1, defocus at 13, spread at 25, convergence at 37, range at
    // 49, voltage at 61 and C5 at 102, each 12 wide.
    QTest::newRow("C3") << 1 << "1,5"
                        << "1.5" << 1.5;
    QTest::newRow("defocus") << 13 << "-512,25"
                             << "-512.25" << -512.25;
    QTest::newRow("defocus spread") << 25 << "30,5"
                                    << "30.5" << 30.5;
    QTest::newRow("beam convergence") << 37 << "0,02"
                                      << "0.02" << 0.02;
    // ",75" is shown as ".75" and drawn as 0.75.
    QTest::newRow("calculation range") << 49 << ",75"
                                       << ".75" << 0.75;
    QTest::newRow("voltage") << 61 << "300,5"
                             << "300.5" << 300.5;
    QTest::newRow("only the first comma") << 1 << "1,2,3"
                                          << "1.2,3" << 1.2;
    // When a point comes before the comma, the text is shown unchanged and the plot takes 1.5.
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
    QStringList lines = linesOf(writeCtfText(defaultForm(), LineStyles()).text);
    // The written text replaces the 12 columns starting at column - 1, right-justified like the
    // writer's own values.
    lines[1].replace(column - 1, 12, written.rightJustified(12));
    const QString text = lines.join(QLatin1Char('\n'));
    ParameterForm f;
    readCtfText(text, f);
    // The field is chosen by column. Any column not listed, which here is 102, falls through to
    // C5.
    const QString shown = column == 1    ? f.txtSph.text()
                          : column == 13 ? f.txtDefocV.text()
                          : column == 25 ? f.txtDefocS.text()
                          : column == 37 ? f.txtBeam.text()
                          : column == 49 ? f.txtAper.text()
                          : column == 61 ? f.txtAcc.text()
                                         : f.txtFifthSphAbe.text();
    QTEST(shown, "shown");
    // Saved and read again, the text stays as it is shown.
    ParameterForm again;
    readCtfText(writeCtfText(f, LineStyles()).text, again);
    // Pointers to members walk all seven value fields. After a second save and read, each must
    // hold FormatEx of the text the first read gave.
    for (auto field : {&ParameterForm::txtSph, &ParameterForm::txtDefocV, &ParameterForm::txtDefocS,
                       &ParameterForm::txtBeam, &ParameterForm::txtAper, &ParameterForm::txtAcc,
                       &ParameterForm::txtFifthSphAbe})
        QCOMPARE((again.*field).text(), FormatEx((f.*field).text()));
    const LoadedPlot plot = plotFromCtfText(text, QStringLiteral("comma.CTF"), QSize(1920, 1080));
    QCOMPARE(plot.error, QString());
    // The plot, built from the same text, must carry the number with its comma read as a point.
    const double value = column == 1    ? plot.p.c3Mm
                         : column == 13 ? plot.p.defocus
                         : column == 25 ? plot.p.defocusSpread
                         : column == 37 ? plot.p.beamConvergence
                         : column == 49 ? plot.p.frequencyRange
                         : column == 61 ? plot.p.voltageKv
                                        : plot.p.c5Mm;
    QCOMPARE(value, drawn);
    if (column == 61) // the wavelength of 300.5 kV, not of 300
        QCOMPARE(f.lblWaveLength, WaveLength(300.5, true));
}

void TestCtfFile::emptyC5WritesBlanksAndReadsZero() {
    ParameterForm f = defaultForm();
    f.txtFifthSphAbe = FormValue();
    f.txtDefocS = FormValue();
    const QString text = writeCtfText(f, LineStyles()).text;
    const QString params = linesOf(text)[1];
    // With C5 empty, the parameter line still has its full 113 characters, and columns 102 to 113
    // are blank.
    QCOMPARE(params.size(), 113);
    QCOMPARE(params.mid(101), QString(12, QLatin1Char(' ')));
    ParameterForm back;
    readCtfText(text, back);
    // An empty C5 reads back as "0.0", while the empty defocus spread stays empty.
    QCOMPARE(back.txtFifthSphAbe.text(), QStringLiteral("0.0"));
    QCOMPARE(back.txtDefocS.text(), QString()); // other empty values stay empty
}

void TestCtfFile::readsFixtureWithEveryOption() {
    ParameterForm f;
    const DisplaySettings s = readCtfText(readFixture(QStringLiteral("nm_mrad_minus.CTF")), f);
    QCOMPARE(f.txtTitle, QString());
    QCOMPARE(f.txtSph.text(), QStringLiteral("1.5"));
    QCOMPARE(f.txtDefocV.text(), QStringLiteral("-50"));
    QCOMPARE(f.txtBeam.text(), QStringLiteral("0.251"));
    QCOMPARE(f.txtAper.text(), QStringLiteral("5"));
    QCOMPARE(f.txtAcc.text(), QStringLiteral("300"));
    QCOMPARE(f.txtHeight.text(), QStringLiteral("200"));
    QCOMPARE(f.txtWidth.text(), QStringLiteral("400"));
    QVERIFY(f.chkSin && f.chkCos && !f.chkEnv && !f.chkEf && !f.chkEs);
    QCOMPARE(f.txtFifthSphAbe.text(), QStringLiteral("0.0"));
    QVERIFY(!s.units.angstrom && s.units.mrad);
    QCOMPARE(s.styles[Series::Sin].width, 2);
    QCOMPARE(s.styles[Series::Cos].width, 1);
    QCOMPARE(s.styles[Series::Sin].color, 16777215);
    QCOMPARE(s.styles[Series::Cos].color, 65280);
    QCOMPARE(s.styles[Series::Envelope].color, 5649426);
    QCOMPARE(f.defocusSign, 1);
    QVERIFY(f.units() == (UnitSetting{false, true}));
    QCOMPARE(f.lblWaveLength, QStringLiteral("0.001969")); // recomputed in nm
}

void TestCtfFile::shortFileLoadsWithDefaults() {
    ParameterForm f;
    // The sign is set to 1 beforehand so the check below shows that the reader sets it to 0 for a
    // file with only two lines.
    f.defocusSign = 1;
    const DisplaySettings s = readCtfText(readFixture(QStringLiteral("two_lines.CTF")), f);
    QCOMPARE(f.txtTitle, QStringLiteral("My title"));
    QCOMPARE(f.txtFifthSphAbe.text(), QStringLiteral("0.0"));
    QVERIFY(!s.units.angstrom && !s.units.mrad);
    // With no line styles in the file, the settings hold default-constructed LineStyles.
    QVERIFY(s.styles == LineStyles());
    QCOMPARE(f.defocusSign, 0);
    QVERIFY(f.units() == (UnitSetting{false, false}));
}

void TestCtfFile::flagAndUnitColumnsTolerateAnyCharacter_data() {
    QTest::addColumn<QString>("flagChar");
    QTest::addColumn<QString>("unitChar");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("angstrom");
    // In these rows, only '1' turns the flag on, and only '0' in the unit column means Angstrom.
    // Every other character reads as the opposite setting, without an error.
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
    QStringList lines = linesOf(writeCtfText(defaultForm(), LineStyles()).text);
    lines[1][96] = flagChar[0]; // chkSin
    lines[2][0] = unitChar[0];
    ParameterForm f;
    const DisplaySettings s = readCtfText(lines.join(QLatin1Char('\n')), f);
    QTEST(f.chkSin, "on");
    QTEST(s.units.angstrom, "angstrom");
}

void TestCtfFile::roundTripKeepsEverything() {
    ParameterForm f = defaultForm();
    f.txtTitle = QStringLiteral("Lens, 300 kV");
    f.txtFifthSphAbe = FormValue::typed(QStringLiteral("-12.5"));
    f.chkSin = false;
    f.chkCos = true;
    f.chkEs = false;
    // Every field is moved off its default so that a value lost in the round trip would show.
    f.setUnits(UnitSetting{false, true});
    f.defocusSign = 1;
    LineStyles styles;
    styles[Series::Sin].color = 16777215;
    styles[Series::Cos].color = 1;
    styles[Series::Envelope].color = 5649426;
    styles[Series::Sin].width = 2;
    styles[Series::Envelope].width = 1;
    // The file must read the same with each of the three line endings.
    for (const char* ending : {"\n", "\r", "\r\n"}) {
        QString text = writeCtfText(f, styles).text;
        text.replace(QLatin1Char('\n'), QLatin1String(ending));
        ParameterForm back;
        const DisplaySettings s = readCtfText(text, back);
        QCOMPARE(back.txtTitle, f.txtTitle);
        QCOMPARE(back.txtSph.text(), f.txtSph.text());
        QCOMPARE(back.txtFifthSphAbe.text(), f.txtFifthSphAbe.text());
        QCOMPARE(back.txtDefocV.text(), f.txtDefocV.text());
        QCOMPARE(back.txtDefocS.text(), f.txtDefocS.text());
        QCOMPARE(back.txtBeam.text(), f.txtBeam.text());
        QCOMPARE(back.txtAper.text(), f.txtAper.text());
        QCOMPARE(back.txtAcc.text(), f.txtAcc.text());
        QCOMPARE(back.txtHeight.text(), f.txtHeight.text());
        QCOMPARE(back.txtWidth.text(), f.txtWidth.text());
        QCOMPARE(back.chkSin, f.chkSin);
        QCOMPARE(back.chkCos, f.chkCos);
        QCOMPARE(back.chkEnv, f.chkEnv);
        QCOMPARE(back.chkEf, f.chkEf);
        QCOMPARE(back.chkEs, f.chkEs);
        QVERIFY(s.styles == styles);
        QVERIFY(!s.units.angstrom && s.units.mrad);
        QVERIFY(back.units() == (UnitSetting{false, true}));
        QCOMPARE(back.defocusSign, 1);
    }
}

void TestCtfFile::refusesValuesWiderThanTheirColumns() {
    ParameterForm f = defaultForm();
    // Thirteen characters in a 12-column field make the writer refuse: the text is empty and the
    // error names the field.
    f.txtDefocV = FormValue::typed(QStringLiteral("1234567890123"));
    CtfSaveResult r = writeCtfText(f, LineStyles());
    QVERIFY(r.text.isEmpty());
    QVERIFY(r.error.contains(QLatin1String("Defocus")));
    f = defaultForm();
    // "0.00000000001" has 13 characters, so a value may not be shortened to fit.
    f.txtFifthSphAbe = FormValue::typed(QStringLiteral("0.00000000001"));
    r = writeCtfText(f, LineStyles());
    QCOMPARE(r.error, QStringLiteral("C5 \"0.00000000001\" is longer than the 12 characters a "
                                     "parameter file holds."));
    f = defaultForm();
    f.txtAstigAmp = FormValue::typed(QStringLiteral("-1234567890.5")); // on the fifth line
    r = writeCtfText(f, LineStyles());
    QVERIFY(r.text.isEmpty());
    QCOMPARE(r.error, QStringLiteral("Astigmatism \"-1234567890.5\" is longer than the 12 "
                                     "characters a parameter file holds."));
    f = defaultForm();
    // A value of exactly 12 characters fills its column and is written.
    f.txtSph = FormValue::typed(QStringLiteral("123456789012")); // exactly 12 fits
    QVERIFY(writeCtfText(f, LineStyles()).error.isEmpty());
}

void TestCtfFile::documentReadsOnlyTheBound_data() {
    QTest::addColumn<int>("signLineLength");
    QTest::addColumn<QString>("bfactor");
    // The fourth line is padded to the given length. When it is 1, the fifth line is read, and the
    // B factor is "25". When it is kReadLimit, the fifth line lies past the bound, and the B
    // factor stays "0".
    QTest::newRow("fifth line within the bound") << 1 << "25";
    QTest::newRow("fifth line beyond the bound") << int(ParameterDocument::kReadLimit) << "0";
}

void TestCtfFile::documentReadsOnlyTheBound() {
    QFETCH(int, signLineLength);
    QFETCH(QString, bfactor);
    ParameterForm f = defaultForm();
    f.txtBfactor = FormValue::typed(QStringLiteral("25"));
    QStringList lines = linesOf(writeCtfText(f, LineStyles()).text);
    // The writer's text has five lines, and the split adds an empty element after the last line
    // end.
    QCOMPARE(lines.size(), 6); // five lines and the end
    // leftJustified never shortens, so a length of 1 leaves the fourth line as it was.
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
    QCOMPARE(document.form().txtBfactor.text(), bfactor);
    // Lines before the bound are still read, whatever is cut off after it.
    QCOMPARE(document.form().txtSph.text(), QStringLiteral("1.2"));
    // textOf keeps only the first kReadLimit characters of 100,000 bytes.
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
    // The message gives the path with the platform's separators, then ": not found".
    QCOMPARE(error, QDir::toNativeSeparators(missing) + QStringLiteral(": not found"));
    // A folder named like a parameter file must be refused with its own message.
    QVERIFY(dir.path() != QString() && QDir(dir.path()).mkdir(QStringLiteral("folder.CTF")));
    QVERIFY(!document.readFile(dir.filePath(QStringLiteral("folder.CTF")), error));
    QVERIFY2(error.endsWith(QLatin1String(": is a folder, not a parameter file")),
             qPrintable(error));
    // Neither failed read changed the document. Its text is still the form written with empty line
    // styles, as DisplaySettings() was given.
    QCOMPARE(document.text().text, writeCtfText(f, LineStyles()).text); // nothing was changed
}

void TestCtfFile::documentRoundTripThroughAFile() {
    ParameterDocument read;
    QString error;
    // The settings are read from the file, not left at their defaults: nm units with mrad.
    QVERIFY(read.readFile(QStringLiteral(ABERLY_TEST_DATA "/nm_mrad_minus.CTF"), error));
    QVERIFY(!read.settings().units.angstrom && read.settings().units.mrad);
    const CtfSaveResult written = read.text();
    QVERIFY(written.error.isEmpty());
    ParameterDocument again;
    again.readText(written.text);
    QVERIFY(again.settings().styles == read.settings().styles);
    QCOMPARE(again.settings().units.mrad, read.settings().units.mrad);
    // Writing, reading the text back and writing again must give identical text.
    QCOMPARE(again.text().text, written.text);
}
// The default file's lines, changed by edit.
QString editedDefault(const std::function<void(QStringList&)>& edit) {
    QStringList lines = linesOf(writeCtfText(defaultForm(), LineStyles::builtInDefaults()).text);
    // The empty element after the final line end is dropped, so the join below ends the text with
    // exactly one line end.
    lines.removeLast(); // the empty text after the last line end
    edit(lines);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TestCtfFile::linesWithoutTheirColumnsAreRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // how the refusal begins
    QTest::newRow("blank line first")
        << editedDefault([](QStringList& l) { l.prepend({}); }) << "line 1: ";
    QTest::newRow("blanks first") << editedDefault([](QStringList& l) { l.prepend("   "); })
                                  << "line 1: ";
    QTest::newRow("empty file") << QString() << "the file is empty";
    QTest::newRow("title line only")
        << editedDefault([](QStringList& l) { l = l.mid(0, 1); }) << "line 2: ";
    // A second title line takes the place of the parameter line, and the message reports its 78
    // characters.
    QTest::newRow("title line twice")
        << editedDefault([](QStringList& l) { l.prepend(l[0]); }) << "line 2: 78 characters";
    QTest::newRow("parameter line cut short")
        << editedDefault([](QStringList& l) { l[1].truncate(96); }) << "line 2: 96 characters";
    QTest::newRow("words in the voltage columns")
        << editedDefault([](QStringList& l) { l[1].replace(60, 12, " fault 200kV"); })
        << "line 2: columns 61-72 (Accelerating voltage) hold \"fault 200kV\"";
    // "1.2 500" spills across columns 1 to 24, so C3's 12 columns hold two words and are refused.
    QTest::newRow("values out of their columns")
        << editedDefault([](QStringList& l) { l[1].replace(0, 24, "1.2 500" + QString(17, ' ')); })
        << "line 2: columns 1-12 (C3)";
    QTest::newRow("word in the C5 columns")
        << editedDefault([](QStringList& l) { l[1].replace(101, 12, "        zero"); })
        << "line 2: columns 102-113 (C5)";
    QTest::newRow("blank line before the options")
        << editedDefault([](QStringList& l) { l.insert(2, {}); }) << "line 3: 0 characters";
    QTest::newRow("options line twice")
        << editedDefault([](QStringList& l) { l.insert(2, l[2]); }) << "line 4: 37 characters";
    // An appended line of words becomes the fifth line, and its first columns must hold a number.
    QTest::newRow("words in the fifth line")
        << editedDefault([](QStringList& l) { l.append("notes on this lens"); })
        << "line 5: columns 1-12 (Amplitude contrast)";
}

void TestCtfFile::linesWithoutTheirColumnsAreRefused() {
    QFETCH(QString, text);
    QFETCH(QString, problem);
    ParameterForm before = defaultForm();
    // The defocus is 777 before reading, so a document reset to its defaults can be told from one
    // left unchanged.
    before.txtDefocV = FormValue::typed(QStringLiteral("777"));
    ParameterDocument document(before, DisplaySettings());
    // readText returns an empty string on success and the reason otherwise. The reason starts with
    // the line number.
    const QString said = document.readText(text);
    QVERIFY2(said.startsWith(problem), qPrintable(said));
    QCOMPARE(document.text().text, writeCtfText(before, LineStyles()).text); // nothing was changed
    // A file: the message names the whole path before the line.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.CTF"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();
    QString error;
    QVERIFY(!document.readFile(path, error));
    // For a file, the message is the path with native separators, ": " and the same reason that
    // readText gives.
    QCOMPARE(error, QDir::toNativeSeparators(path) + QStringLiteral(": ") + said);
    QCOMPARE(document.text().text, writeCtfText(before, LineStyles()).text);
    // The command line and the Python module draw from the same reader.
    QCOMPARE(plotFromCtfFile(path, QSize(1920, 1080)).error, error);
}

void TestCtfFile::validFilesStillRead_data() {
    QTest::addColumn<QString>("text");
    const QString lf = writeCtfText(defaultForm(), LineStyles::builtInDefaults()).text;
    // The text the writer gives by default is the base, and each other row is a variant of it that
    // must still be accepted.
    QTest::newRow("LF") << lf;
    QTest::newRow("CR") << QString(lf).replace('\n', '\r');
    QTest::newRow("CR LF") << QString(lf).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // chopped(1) drops the final '\n', leaving no line end after the last line.
    QTest::newRow("no last line end") << lf.chopped(1);
    // Trailing lines that are empty or hold only spaces are accepted.
    QTest::newRow("blank lines after the last") << lf + QStringLiteral("\n  \n\n");
    QTest::newRow("empty title") << editedDefault(
        [](QStringList& l) { l[0] = QString(73, ' ') + "Title"; });
    QTest::newRow("fifth line") << QString::fromUtf8(fileBytes(fixture("extended.CTF")));
    QTest::newRow("old Mac file") << QString::fromUtf8(fileBytes(fixture("nm_mrad_minus.CTF")));
    QTest::newRow("two lines") << QString::fromUtf8(fileBytes(fixture("two_lines.CTF")));
    // A decimal comma in C3 and a lone minus in the defocus columns are both accepted.
    QTest::newRow("decimal commas and a lone minus") << editedDefault(
        [](QStringList& l) { l[1].replace(0, 24, QStringLiteral("         1,5           -")); });
}

void TestCtfFile::validFilesStillRead() {
    QFETCH(QString, text);
    ParameterDocument document;
    // Reading must succeed with no message, and writing must then give the same text as a document
    // built from readCtfText's own results.
    QCOMPARE(document.readText(text), QString());
    ParameterForm direct;
    const DisplaySettings s = readCtfText(text, direct);
    QCOMPARE(document.text().text, ParameterDocument(direct, s).text().text);
}

// No window or display is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCtfFile)
#include "tst_ctffile.moc"
