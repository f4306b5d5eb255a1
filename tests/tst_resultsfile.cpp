// Results tables in the files other programs exchange them in: RELION's own tools read the STAR
// file we write, our readers give back what was written (Aberly's summary, a CTFFIND-style
// summary, RELION's STAR files), and broken files are refused with a message naming the fault.
#include "FitReport.h"
#include "FitResultsFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <tuple>

using namespace aberly;

// Every file goes into one temporary folder made with the test object and removed with it; tests
// that reuse a file name remove the old file first.
class TestResultsFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void starIsReadByRelion_data();
    void starIsReadByRelion();
    void starNamesAreThoseRelionReads_data();
    void starNamesAreThoseRelionReads();
    void tablesReadBack_data();
    void tablesReadBack();
    void ctffindSummary_data();
    void ctffindSummary();
    void aberlySummaryNamesItsMicrographs();
    void summaryReadBackIsWrittenAgainUnchanged();
    void brokenFilesAreRefused_data();
    void brokenFilesAreRefused();
    void hugeFileIsRefusedUnread();
    void micrographList_data();
    void micrographList();
    void micrographListGivesEachItsOpticsGroup_data();
    void micrographListGivesEachItsOpticsGroup();
    void opticsGroupsAreKept_data();
    void opticsGroupsAreKept();
    void valuesNotNumbersAreNotWritten_data();
    void valuesNotNumbersAreNotWritten();
};

namespace {

// Writes the bytes whole and returns an empty string, or else a message naming the path, so a
// QCOMPARE against QString() shows why a write failed.
QString write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QStringLiteral("could not write ") + path;
    return {};
}

// Gives an empty array when the file can't be opened, so a missing file fails the contains checks
// instead of stopping the test.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every argument is stored as given, and the rest of the row keeps its defaults.
FitResultsRow row(const QString& name, double d1, double d2, double azimuth, double phase,
                  double score, double resolution) {
    FitResultsRow r;
    r.micrograph = name;
    r.defocus1 = d1;
    r.defocus2 = d2;
    r.azimuth = azimuth;
    r.phaseShift = phase;
    r.score = score;
    r.fitResolution = resolution;
    return r;
}

// Three micrographs fitted and one that was not.
FitResultsTable sampleTable(bool phase, bool images, bool twoPixelSizes) {
    // The rows end up as a_001, a_002, a_003 (not fitted) and a_004, because the broken row is
    // inserted at index 2; index 1 is therefore the second fitted row and index 3 the third.
    FitResultsTable t;
    t.pixelSize = 1.06;
    t.voltage = 300;
    t.cs = 2.7;
    t.amplitudeContrast = 0.1;
    t.phaseShiftFitted = phase;
    // Only a_002 and a_004 get a phase shift, and only when phase is set, so a fitted 0 stands
    // beside real values.
    t.rows = {row(QStringLiteral("Movies/a_001.mrc"), 21034.56, 20512.25, 34.5, 0, 0.2345, 3.8),
              row(QStringLiteral("Movies/a_002.mrc"), 15500, 15499.5, 179.25, phase ? 87.5 : 0,
                  0.125, 4.25),
              row(QStringLiteral("Movies/a_004.mrc"), 30000.125, 28000, 0.75, phase ? 12 : 0,
                  0.0625, 6.5)};
    FitResultsRow broken;
    broken.micrograph = QStringLiteral("Movies/a_003.mrc");
    broken.error = QStringLiteral("Movies/a_003.mrc: not found");
    t.rows.insert(t.rows.begin() + 2, broken);
    // Each row names a picture, the broken one as well: Movies/a_001.mrc becomes
    // Movies/a_001.ctf:mrc.
    if (images) {
        for (FitResultsRow& r : t.rows)
            r.ctfImage =
                QString(r.micrograph).replace(QLatin1String(".mrc"), QLatin1String(".ctf:mrc"));
    }
    // Only a_004 gets a pixel size of its own, which the STAR writer must place in a second optics
    // group.
    if (twoPixelSizes)
        t.rows.back().pixelSize = 0.83;
    return t;
}

// relion_star_printtable's lines for these labels of a table.
QList<QStringList> relionTable(const QString& star, const QString& table,
                               const QStringList& labels) {
    // Runs the program with the file, the table and the labels, waits up to 30 seconds, and gives
    // one list of values per non-empty output line, split on spaces; a program that times out,
    // can't start or exits non-zero gives an empty list, which then fails the row counts.
    QProcess p;
    p.start(QStringLiteral("relion_star_printtable"), QStringList{star, table} + labels);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<QStringList> rows;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QStringList values =
            QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!values.isEmpty())
            rows << values;
    }
    return rows;
}

// Relative tolerance of one part in a million of b, but never below 1e-6: for b = 21034.56 the
// values may differ by about 0.021, and for b = 0.1 by 1e-6.
bool near(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
}

} // namespace

void TestResultsFile::starIsReadByRelion_data() {
    QTest::addColumn<bool>("phase");
    QTest::addColumn<bool>("images");
    QTest::addColumn<bool>("twoPixelSizes");
    QTest::newRow("defocus only") << false << false << false;
    QTest::newRow("phase shift fitted") << true << false << false;
    QTest::newRow("diagnostic pictures") << false << true << false;
    // This row also fits the phase, so the second optics group is checked together with the phase
    // column.
    QTest::newRow("two pixel sizes: two optics groups") << true << false << true;
}

void TestResultsFile::starIsReadByRelion() {
    QFETCH(bool, phase);
    QFETCH(bool, images);
    QFETCH(bool, twoPixelSizes);
    const FitResultsTable table = sampleTable(phase, images, twoPixelSizes);
    // (relion_star_printtable takes no spaces in a file's name)
    const QString star = m_dir.filePath(QStringLiteral("relion_%1%2%3.star")
                                            .arg(int(phase))
                                            .arg(int(images))
                                            .arg(int(twoPixelSizes)));
    QCOMPARE(writeFitResults(star, table), QString());
    const QByteArray text = contents(star);
    // The phase and picture columns must appear in the raw text only when they were asked for.
    QCOMPARE(text.contains("_rlnPhaseShift"), phase);
    QCOMPARE(text.contains("_rlnCtfImage"), images);

    const QList<QStringList> optics = relionTable(
        star, QStringLiteral("data_optics"),
        {QStringLiteral("rlnOpticsGroupName"), QStringLiteral("rlnOpticsGroup"),
         QStringLiteral("rlnMicrographPixelSize"), QStringLiteral("rlnVoltage"),
         QStringLiteral("rlnSphericalAberration"), QStringLiteral("rlnAmplitudeContrast")});
    // One optics group per pixel size here: 1.06 for every row but a_004, which gets the second
    // group.
    QCOMPARE(optics.size(), twoPixelSizes ? 2 : 1);
    for (int g = 0; g < optics.size(); ++g) {
        QCOMPARE(optics[g].size(), 6);
        // Groups are numbered from 1 in the order they are printed.
        QCOMPARE(optics[g][1].toInt(), g + 1);
        QVERIFY(near(optics[g][2].toDouble(), g == 0 ? 1.06 : 0.83));
        QVERIFY(near(optics[g][3].toDouble(), 300));
        QVERIFY(near(optics[g][4].toDouble(), 2.7));
        QVERIFY(near(optics[g][5].toDouble(), 0.1));
    }
    QStringList labels{
        QStringLiteral("rlnMicrographName"),   QStringLiteral("rlnOpticsGroup"),
        QStringLiteral("rlnDefocusU"),         QStringLiteral("rlnDefocusV"),
        QStringLiteral("rlnCtfAstigmatism"),   QStringLiteral("rlnDefocusAngle"),
        QStringLiteral("rlnCtfFigureOfMerit"), QStringLiteral("rlnCtfMaxResolution")};
    if (phase)
        labels << QStringLiteral("rlnPhaseShift");
    if (images)
        labels << QStringLiteral("rlnCtfImage");
    const QList<QStringList> rows = relionTable(star, QStringLiteral("data_micrographs"), labels);
    QCOMPARE(rows.size(), 3); // the micrograph not fitted is left out
    int i = 0;
    for (const FitResultsRow& r : table.rows) {
        // i counts fitted rows only, so it indexes RELION's output, which has no line for a_003.
        if (!r.error.isEmpty())
            continue;
        const QStringList& v = rows[i++];
        QCOMPARE(v.size(), labels.size());
        QCOMPARE(v[0], r.micrograph);
        // i has already been incremented, so i == 3 is the third fitted row, a_004, the one with
        // 0.83 and so group 2.
        QCOMPARE(v[1].toInt(), twoPixelSizes && i == 3 ? 2 : 1);
        QVERIFY(near(v[2].toDouble(), r.defocus1));
        QVERIFY(near(v[3].toDouble(), r.defocus2));
        // Astigmatism is written as defocus U minus defocus V, for example 21034.56 − 20512.25 =
        // 522.31 for a_001.
        QVERIFY(near(v[4].toDouble(), r.defocus1 - r.defocus2));
        QVERIFY(near(v[5].toDouble(), r.azimuth));
        QVERIFY(near(v[6].toDouble(), r.score));
        QVERIFY(near(v[7].toDouble(), r.fitResolution));
        // The phase column follows the eight fixed labels at index 8, and the picture is always
        // last.
        if (phase)
            QVERIFY(near(v[8].toDouble(), r.phaseShift));
        if (images)
            QCOMPARE(v.last(), r.ctfImage);
    }

    // RELION's own reader (through the optics groups) takes it whole: selecting every row by
    // its figure of merit writes all three again.
    const QString copy = m_dir.filePath(QStringLiteral("copy.star"));
    // Removed first, so an old copy can't pass for the handler's output.
    QFile::remove(copy);
    QProcess handler;
    handler.setWorkingDirectory(m_dir.path());
    // Every sample score is above 0, so selecting from 0 upwards keeps all three rows.
    handler.start(QStringLiteral("relion_star_handler"),
                  {QStringLiteral("--i"), star, QStringLiteral("--o"), copy,
                   QStringLiteral("--select"), QStringLiteral("rlnCtfFigureOfMerit"),
                   QStringLiteral("--minval"), QStringLiteral("0")});
    QVERIFY(handler.waitForFinished(30000));
    QVERIFY2(handler.exitCode() == 0, handler.readAllStandardError().constData());
    QCOMPARE(
        relionTable(copy, QStringLiteral("data_micrographs"), {QStringLiteral("rlnMicrographName")})
            .size(),
        3);
}

void TestResultsFile::starNamesAreThoseRelionReads_data() {
    QTest::addColumn<QString>("name");
    // Rows with an empty refusal must be written and read back; the others must be refused with
    // that reason.
    QTest::addColumn<QString>("refusal"); // why it is refused; empty: written as it is
    // Written bare, and RELION 3.1 reads them as they are.
    QTest::newRow("a path") << QStringLiteral("Movies/a_1.mrc") << QString();
    QTest::newRow("a quotation mark inside") << QStringLiteral("a\"1.mrc") << QString();
    QTest::newRow("an apostrophe inside") << QStringLiteral("a'1.mrc") << QString();
    QTest::newRow("# inside") << QStringLiteral("a#1.mrc") << QString();
    QTest::newRow("; first") << QStringLiteral(";a.mrc") << QString();
    QTest::newRow("not ASCII") << QStringLiteral("Ångström/ü.mrc") << QString();
    // What RELION can't read back however it is written.
    QTest::newRow("a space") << QStringLiteral("Data set/a 1.mrc") << QStringLiteral("white space");
    QTest::newRow("a tab") << QStringLiteral("a\t1.mrc") << QStringLiteral("white space");
    QTest::newRow("begins like a label")
        << QStringLiteral("_underscore.mrc") << QStringLiteral("it begins with _");
    QTest::newRow("begins like a comment")
        << QStringLiteral("#a.mrc") << QStringLiteral("it begins with #");
    QTest::newRow("begins with a quotation mark")
        << QStringLiteral("\"a.mrc") << QStringLiteral("it begins with \"");
    QTest::newRow("begins with an apostrophe")
        << QStringLiteral("'a.mrc'") << QStringLiteral("it begins with '");
    QTest::newRow("begins like a block")
        << QStringLiteral("data_1.mrc") << QStringLiteral("it begins with data_");
    QTest::newRow("holds loop_") << QStringLiteral("Movies/loop_1.mrc")
                                 << QStringLiteral("it holds loop_");
}

// A STAR file names each micrograph so that RELION's readers take it: relion_star_printtable
// (awk, white space only) and its programs (relion_star_handler) read the name and the values
// after it; a name they can't read is refused, naming it, and nothing is written.
void TestResultsFile::starNamesAreThoseRelionReads() {
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    FitResultsTable table = sampleTable(false, false, false);
    // Only a_002, the second fitted micrograph, gets the name under test, so its neighbours show
    // whether the row boundaries survive.
    table.rows[1].micrograph = name;
    const QString star = m_dir.filePath(QStringLiteral("names.star"));
    // Removed first, so the existence check after a refusal shows that nothing was written.
    QFile::remove(star);
    const QString error = writeFitResults(star, table);
    if (!refusal.isEmpty()) {
        // The message must quote the name and give the data row's reason, for example "Data set/a
        // 1.mrc" together with white space.
        QVERIFY2(error.contains(QStringLiteral("\"%1\"").arg(name)) && error.contains(refusal),
                 qPrintable(error));
        QVERIFY(!QFile::exists(star)); // nothing half written
        return;
    }
    QCOMPARE(error, QString());
    // The name is written bare at the start of its line, followed by its optics group 1, with no
    // quotes added.
    QVERIFY(contents(star).contains('\n' + name.toUtf8() + " 1 "));
    const FitResultsRead read = readFitResults(star);
    QCOMPARE(read.error, QString());
    // The STAR file has no line for a_003, so three rows come back and index 1 is a_002.
    QCOMPARE(read.table.rows.size(), size_t(3));
    QCOMPARE(read.table.rows[1].micrograph, name);
    // The round trip through our own reader has already been checked; only RELION's part is
    // skipped when RELION is missing.
    if (QStandardPaths::findExecutable(QStringLiteral("relion_star_printtable")).isEmpty())
        QSKIP("RELION (relion_star_printtable) is not installed");
    const QList<QStringList> rows =
        relionTable(star, QStringLiteral("data_micrographs"),
                    {QStringLiteral("rlnMicrographName"), QStringLiteral("rlnDefocusU")});
    QCOMPARE(rows.size(), 3);
    // a_002's defocus U, 15500, printed with six decimals.
    QCOMPARE(rows[1], (QStringList{name, QStringLiteral("15500.000000")}));
    // RELION's programs read it and write it again as the same name.
    const QString copy = m_dir.filePath(QStringLiteral("namescopy.star"));
    QFile::remove(copy);
    QProcess handler;
    handler.start(QStringLiteral("relion_star_handler"),
                  {QStringLiteral("--i"), star, QStringLiteral("--o"), copy,
                   QStringLiteral("--select"), QStringLiteral("rlnCtfFigureOfMerit"),
                   QStringLiteral("--minval"), QStringLiteral("0")});
    QVERIFY(handler.waitForFinished(30000));
    QVERIFY2(handler.exitCode() == 0, handler.readAllStandardError().constData());
    const QList<QStringList> again =
        relionTable(copy, QStringLiteral("data_micrographs"),
                    {QStringLiteral("rlnMicrographName"), QStringLiteral("rlnDefocusU")});
    QCOMPARE(again.size(), 3);
    // The copy must hold the same name and value in the same place.
    QCOMPARE(again[1], rows[1]);
}

void TestResultsFile::tablesReadBack_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("phase");
    QTest::newRow("STAR") << QStringLiteral("back.star") << false;
    QTest::newRow("STAR, phase shift") << QStringLiteral("backphase.star") << true;
    QTest::newRow("Aberly's summary") << QStringLiteral("back.txt") << false;
    QTest::newRow("Aberly's summary, phase shift") << QStringLiteral("backphase.txt") << true;
}

void TestResultsFile::tablesReadBack() {
    QFETCH(QString, name);
    QFETCH(bool, phase);
    // STAR files are tested with two pixel sizes and summaries with one.
    const bool star = name.endsWith(QLatin1String(".star"));
    FitResultsTable table = sampleTable(phase, false, star);
    // a_002 is flagged so the summary's warning round trip can be checked; a STAR file keeps no
    // warnings.
    table.rows[1].warning = true;
    const QString path = m_dir.filePath(name);
    QCOMPARE(writeFitResults(path, table), QString());
    const FitResultsRead read = readFitResults(path);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.table.phaseShiftFitted, phase);
    QVERIFY(near(read.table.voltage, 300));
    QVERIFY(near(read.table.cs, 2.7));
    QVERIFY(near(read.table.amplitudeContrast, 0.1));
    QVERIFY(near(read.table.pixelSize, 1.06));
    std::vector<FitResultsRow> expected;
    for (const FitResultsRow& r : table.rows) {
        if (!star || r.error.isEmpty()) // a STAR file has no place for a micrograph not fitted
            expected.push_back(r);
    }
    QCOMPARE(read.table.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const FitResultsRow &a = read.table.rows[i], &b = expected[i];
        QCOMPARE(a.micrograph, b.micrograph);
        QCOMPARE(a.error.isEmpty(), b.error.isEmpty());
        if (!b.error.isEmpty())
            continue;
        QVERIFY(std::fabs(a.defocus1 - b.defocus1) < 0.01);
        QVERIFY(std::fabs(a.defocus2 - b.defocus2) < 0.01);
        QVERIFY(std::fabs(a.azimuth - b.azimuth) < 0.01);
        // The phase tolerance is looser than the score's, and the value read is printed on
        // failure.
        QVERIFY2(std::fabs(a.phaseShift - b.phaseShift) < 1e-3,
                 qPrintable(QString::number(a.phaseShift)));
        QVERIFY(std::fabs(a.score - b.score) < 1e-6);
        QVERIFY(std::fabs(a.fitResolution - b.fitResolution) < 1e-3);
        // A row without a pixel size of its own must read back with the table's 1.06.
        QVERIFY(std::fabs(a.pixelSize - (b.pixelSize > 0 ? b.pixelSize : 1.06)) < 1e-6);
        if (!star)
            QCOMPARE(a.warning, b.warning);
    }
}

void TestResultsFile::ctffindSummary_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("first"); // defocus 1, 2, azimuth, phase (degrees)
    // A CTFFIND 4 header: the micrograph's name, pixel size, voltage, Cs and amplitude contrast
    // are taken from these comment lines, separated by " ; ".
    const QByteArray head =
        "# Output from CTFFind version 4.1.14, run on 2026-12-13 10:00:00\n"
        "# Input file: /data/mic_0001.mrc ; Number of micrographs: 1\n"
        "# Pixel size: 1.060 Angstroms ; acceleration voltage: 300.0 keV ; spherical "
        "aberration: 2.70 mm ; amplitude contrast: 0.07\n"
        "# Box size: 512 pixels ; min. res.: 30.0 Angstroms ; max. res.: 5.0 Angstroms ; min. "
        "def.: 5000.0 um; max. def. 50000.0 um\n"
        "# Columns: #1 - micrograph number; #2 - defocus 1 [Angstroms]; #3 - defocus 2; #4 - "
        "azimuth of astigmatism; #5 - additional phase shift [radians]; #6 - cross "
        "correlation; #7 - spacing (in Angstroms) up to which CTF rings were fit "
        "successfully\n";
    QTest::newRow("one micrograph") << head + "1.000000 21034.56 20512.25 34.50 0.000000 "
                                              "0.234500 3.800000\n"
                                    << QStringList{QStringLiteral("/data/mic_0001.mrc")}
                                    << QList<double>{21034.56, 20512.25, 34.5, 0};
    // Written with defocus 1 below defocus 2, the row reads back with the two swapped, the azimuth
    // turned by 90 degrees (10 to 100), and 1.570796 radians of phase shift given as 90 degrees.
    QTest::newRow("phase shift in radians, defoci the other way round")
        << head + "1.000000 20000.00 21000.00 10.00 1.570796 0.2 4.1\n"
        << QStringList{QStringLiteral("/data/mic_0001.mrc")}
        << QList<double>{21000, 20000, 100, 90};
    // With two micrographs in one input file, each line's number becomes a frame prefix, 1@ and
    // 2@, before the file name.
    QTest::newRow("a stack: one line per frame")
        << QByteArray(head).replace("Number of micrographs: 1", "Number of micrographs: 2") +
               "1.000000 21034.56 20512.25 34.50 0.000000 0.2345 3.8\n"
               "2.000000 21000.00 20500.00 35.00 0.000000 0.2 3.9\n"
        << QStringList{QStringLiteral("1@/data/mic_0001.mrc"),
                       QStringLiteral("2@/data/mic_0001.mrc")}
        << QList<double>{21034.56, 20512.25, 34.5, 0};
    // A header count of 4000000000 with only one line present still gives that one row, named
    // without a frame prefix.
    QTest::newRow("a count claimed but not there")
        << QByteArray(head).replace("Number of micrographs: 1",
                                    "Number of micrographs: 4000000000") +
               "1.000000 21034.56 20512.25 34.50 0.000000 0.2345 3.8\n"
        << QStringList{QStringLiteral("/data/mic_0001.mrc")}
        << QList<double>{21034.56, 20512.25, 34.5, 0};
}

// The file takes the name CTFFIND gives its output, and every row's name must come from the Input
// file line.
void TestResultsFile::ctffindSummary() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, first);
    const QString path = m_dir.filePath(QStringLiteral("diagnostic_output.txt"));
    QCOMPARE(write(path, text), QString());
    const FitResultsRead read = readFitResults(path);
    QCOMPARE(read.error, QString());
    QStringList got;
    for (const FitResultsRow& r : read.table.rows)
        got << r.micrograph;
    QCOMPARE(got, names);
    // Only the first row's values are compared; the other rows are checked by name alone.
    const FitResultsRow& r = read.table.rows.front();
    QVERIFY(near(r.defocus1, first[0]));
    QVERIFY(near(r.defocus2, first[1]));
    QVERIFY(near(r.azimuth, first[2]));
    QVERIFY2(std::fabs(r.phaseShift - first[3]) < 1e-3, qPrintable(QString::number(r.phaseShift)));
    QVERIFY(near(read.table.pixelSize, 1.06));
    QVERIFY(near(read.table.voltage, 300));
    QVERIFY(near(read.table.cs, 2.7));
    QVERIFY(near(read.table.amplitudeContrast, 0.07));
}

namespace {

// A fitted micrograph of 3 frames with a fixed score, resolution, pixel size of 1.2345 and phase
// shift of 0.3 radians; the azimuth is given in radians.
FittedMicrograph fitted(const QString& file, double d1, double d2, double azimuthRad,
                        double aliasing) {
    FittedMicrograph m;
    m.file = file;
    m.frames = 3;
    FitResult& r = m.result;
    r.ctf.defocus1 = d1;
    r.ctf.defocus2 = d2;
    r.ctf.azimuth = azimuthRad;
    r.ctf.phaseShift = 0.3;
    r.score = 0.1234567;
    r.fitResolution = 4.321;
    r.pixelSize = 1.2345;
    // A non-zero aliasingFrom shows up as a warning in the summary: c.mrc, with 3.25, reads back
    // flagged, while a, with 0, does not.
    r.aliasingFrom = aliasing;
    // Profiles with awkward numbers: tiny, negative, many digits.
    for (int i = 0; i < 9; ++i) {
        // k runs from 0 to 8/(18 · 1.2345) ≈ 0.360 in nine steps.
        const double k = i / (9 * 2 * 1.2345);
        r.k.push_back(k);
        r.rotational.push_back(std::exp(-i) * 1e-7);
        r.alongRings.push_back(std::sin(i * 1.7) * 12345.678);
        r.fit.push_back(std::sin(i) * std::sin(i));
        r.correlation.push_back(-0.5 + i / 7.0);
        r.noiseLevel.push_back(2.0 / (1 + i));
    }
    return m;
}

// The first name holds " ; ", the separator the CTFFIND-style header lines use, so the summary
// must name it in a way the reader does not split; b.mrc, which has only an error, sits between
// the two fits.
std::vector<FittedMicrograph> sampleFits() {
    FittedMicrograph missing;
    missing.file = QStringLiteral("/d/b.mrc");
    missing.result.error = QStringLiteral("/d/b.mrc: not found");
    return {fitted(QStringLiteral("/d/a ; odd name.mrc"), 21000.25, 20000.5, 0.5, 0), missing,
            fitted(QStringLiteral("/d/c.mrc"), 15000, 14000.75, 3.1, 3.25)};
}

FitSettings sampleSettings() {
    FitSettings s;
    s.voltage = 200;
    s.cs = 1.4;
    s.amplitudeContrast = 0.1;
    // Phase fitting is on, so the summary must say so and read back with phaseShiftFitted set.
    s.fitPhaseShift = true;
    return s;
}

} // namespace

void TestResultsFile::aberlySummaryNamesItsMicrographs() {
    const std::vector<FittedMicrograph> fits = sampleFits();
    const QString path = m_dir.filePath(QStringLiteral("names.txt"));
    QCOMPARE(write(path, fitSummaryText(fits, sampleSettings()).toUtf8()), QString());
    const FitResultsRead read = readFitResults(path);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.table.rows.size(), size_t(3));
    QCOMPARE(read.table.rows[0].micrograph, QStringLiteral("/d/a ; odd name.mrc"));
    QCOMPARE(read.table.rows[1].micrograph, QStringLiteral("/d/b.mrc"));
    QCOMPARE(read.table.rows[1].error, QStringLiteral("/d/b.mrc: not found"));
    QCOMPARE(read.table.rows[2].micrograph, QStringLiteral("/d/c.mrc"));
    QVERIFY(read.table.phaseShiftFitted);
    QVERIFY(near(read.table.voltage, 200));
    QVERIFY(near(read.table.cs, 1.4));
    // Azimuth and phase are stored in radians and read back in degrees: 3.1 rad ≈ 177.62° and 0.3
    // rad ≈ 17.19°.
    QVERIFY(std::fabs(read.table.rows[2].azimuth - 3.1 * 180 / M_PI) < 0.01);
    QVERIFY(std::fabs(read.table.rows[0].phaseShift - 0.3 * 180 / M_PI) < 1e-3);
    QVERIFY(!read.table.rows[0].warning);
    QVERIFY(read.table.rows[2].warning);
    QVERIFY(near(read.table.rows[2].pixelSize, 1.2345));
}

// What a batch that goes on from a summary relies on: the fits read back are written as the
// same bytes, both files.
void TestResultsFile::summaryReadBackIsWrittenAgainUnchanged() {
    const std::vector<FittedMicrograph> fits = sampleFits();
    const FitSettings s = sampleSettings();
    const QString path = m_dir.filePath(QStringLiteral("again.txt"));
    const QString summary = fitSummaryText(fits, s), profiles = fitProfilesText(fits, s);
    QCOMPARE(write(path, summary.toUtf8()), QString());
    QCOMPARE(write(profilesPathFor(path), profiles.toUtf8()), QString());
    // Both files are written before reading, and the profiles text rebuilt from the read fits must
    // equal the one written.
    const FitSummaryRead read = readFitSummary(path);
    QCOMPARE(read.error, QString());
    QVERIFY(read.isSummary);
    QCOMPARE(read.settingsLines, fitSettingsLines(s));
    QCOMPARE(read.micrographs.size(), size_t(2)); // the one not fitted is fitted again
    // b.mrc is put back in its old place from the original list, so the rebuilt list matches the
    // one written.
    const std::vector<FittedMicrograph> kept{read.micrographs[0], fits[1], read.micrographs[1]};
    // Compared line by line, so a failure points at the lines that differ.
    QCOMPARE(fitSummaryText(kept, s).split(QLatin1Char('\n')), summary.split(QLatin1Char('\n')));
    QCOMPARE(fitProfilesText(kept, s), profiles);
}

void TestResultsFile::brokenFilesAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QByteArray star = "data_optics\nloop_\n_rlnOpticsGroupName #1\n_rlnOpticsGroup #2\n"
                            "_rlnMicrographPixelSize #3\n_rlnVoltage #4\n"
                            "_rlnSphericalAberration #5\n_rlnAmplitudeContrast #6\n"
                            "opticsGroup1 1 1.06 300 2.7 0.1\n\n"
                            "data_micrographs\nloop_\n_rlnMicrographName #1\n"
                            "_rlnOpticsGroup #2\n_rlnDefocusU #3\n_rlnDefocusV #4\n"
                            "_rlnDefocusAngle #5\n"
                            "a.mrc 1 21000 20000 30\n";
    // b.mrc gives 3 of the 5 values.
    QTest::newRow("STAR: a row cut short")
        << QStringLiteral("short.star") << star + "b.mrc 1 21000\n"
        << QStringLiteral("line 19: 3 values in a table of 5 columns (data_micrographs)");
    // Both the label and the 30 are removed, so the table stays whole without the angle column.
    QTest::newRow("STAR: no defocus angle")
        << QStringLiteral("noangle.star")
        << QByteArray(star).replace("_rlnDefocusAngle #5\n", "").replace(" 30\n", "\n")
        << QStringLiteral("the table data_micrographs has no column _rlnDefocusAngle");
    QTest::newRow("STAR: no names")
        << QStringLiteral("nonames.star")
        << QByteArray(star).replace("_rlnMicrographName", "_rlnImageName")
        << QStringLiteral("no table with the column _rlnMicrographName");
    // Row 2 is the appended b.mrc, with x where defocus V belongs.
    QTest::newRow("STAR: not a number")
        << QStringLiteral("nan.star") << star + "b.mrc 1 21000 x 20\n"
        << QStringLiteral("data_micrographs, row 2: _rlnDefocusV is not a number: \"x\"");
    // Group 7 matches no row in data_optics, which has only group 1.
    QTest::newRow("STAR: optics group not there")
        << QStringLiteral("group.star") << star + "b.mrc 7 21000 20000 20\n"
        << QStringLiteral("no optics group \"7\" in data_optics");
    QTest::newRow("STAR: quotation not closed")
        << QStringLiteral("quote.star") << star + "\"b.mrc 1 21000 20000 20\n"
        << QStringLiteral("a quotation mark is not closed");
    QTest::newRow("STAR: values before a block")
        << QStringLiteral("noblock.star") << "a.mrc 1 2 3\n" + star
        << QStringLiteral("line 1: a value before the first data_ block");
    const QByteArray summary = fitSummaryText(sampleFits(), sampleSettings()).toUtf8();
    QTest::newRow("summary cut short: a micrograph without its line")
        << QStringLiteral("cut.txt") << summary.left(summary.lastIndexOf("\n3.000000"))
        << QStringLiteral("micrograph 3 (/d/c.mrc) has no results line");
    QTest::newRow("summary: a line of five columns")
        << QStringLiteral("five.txt") << summary + "4.000000 1 2 3 4\n"
        << QStringLiteral("5 columns, a results line has at least 7");
    // The summary names three micrographs, so 9 matches none.
    QTest::newRow("summary: a line for a micrograph it does not name")
        << QStringLiteral("unnamed.txt") << summary + "9.000000 1 2 3 4 5 6 0 0 0\n"
        << QStringLiteral("micrograph 9.000000 is not named in the comment lines");
    QTest::newRow("CTFFIND-style: no results line")
        << QStringLiteral("empty_ctffind.txt")
        << QByteArray("# Input file: /data/x.mrc ; Number of micrographs: 1\n")
        << QStringLiteral("no results line");
    // The literal holds a NUL, so its length, 8, is given: data_ plus three control bytes.
    QTest::newRow("binary") << QStringLiteral("binary.star") << QByteArray("data_\0\1\2", 8)
                            << QStringLiteral("not a text file");
    QTest::newRow("empty") << QStringLiteral("empty.txt") << QByteArray()
                           << QStringLiteral("not a results file");
}

void TestResultsFile::brokenFilesAreRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(name);
    QCOMPARE(write(path, text), QString());
    const FitResultsRead read = readFitResults(path);
    // Every refusal begins with the path and a colon, then the fault.
    QVERIFY2(read.error.startsWith(path + QStringLiteral(": ")), qPrintable(read.error));
    QVERIFY2(read.error.contains(message), qPrintable(read.error));
    // A refused file must not hand back the rows read before the fault.
    QVERIFY(read.table.rows.empty()); // a refused file gives no rows
}

void TestResultsFile::hugeFileIsRefusedUnread() {
    // A sparse file: its size claims gigabytes that are never read.
    const QString path = m_dir.filePath(QStringLiteral("huge.star"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize sets the length without writing data, and the block closes the file before the
        // readers open it.
        QVERIFY(f.resize(kMaxResultsFileBytes + 1));
    }
    // All three readers must refuse on the size alone.
    for (const QString& error :
         {readFitResults(path).error, readMicrographList(path).error, readFitSummary(path).error})
        QVERIFY2(error.contains(QLatin1String("too large for a results table")), qPrintable(error));
    QFile::remove(path);
}

void TestResultsFile::micrographList_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected"); // relative to the star file's folder
    QTest::addColumn<QString>("message");
    QTest::newRow("RELION 3.1: optics and micrographs")
        << QByteArray("\n# version 30001\n\ndata_optics\n\nloop_\n_rlnOpticsGroupName #1\n"
                      "_rlnOpticsGroup #2\nopticsGroup1 1\n\n# version 30001\n\n"
                      "data_micrographs\n\nloop_\n_rlnCtfPowerSpectrum #1\n"
                      "_rlnMicrographName #2\n_rlnOpticsGroup #3\n"
                      "MotionCorr/a_PS.mrc MotionCorr/a.mrc 1\n"
                      "MotionCorr/b_PS.mrc MotionCorr/b.mrc 1\n"
                      "MotionCorr/c_PS.mrc /abs/c.mrc 1\n")
        << QStringList{QStringLiteral("MotionCorr/a.mrc"), QStringLiteral("MotionCorr/b.mrc"),
                       QStringLiteral("/abs/c.mrc")}
        << QString();
    // A quoted name loses its apostrophes.
    QTest::newRow("RELION 3.0: one table, no optics")
        << QByteArray("data_\nloop_\n_rlnMicrographName #1\n_rlnVoltage #2\n"
                      "x.mrc 300\n'with space.mrc' 300\n")
        << QStringList{QStringLiteral("x.mrc"), QStringLiteral("with space.mrc")} << QString();
    // A block without loop_, holding one label and its value on one line.
    QTest::newRow("single pairs") << QByteArray("data_micrographs\n_rlnMicrographName only.mrc\n")
                                  << QStringList{QStringLiteral("only.mrc")} << QString();
    QTest::newRow("particles, not micrographs")
        << QByteArray("data_particles\nloop_\n_rlnImageName #1\n1@a.mrcs\n") << QStringList{}
        << QStringLiteral("no table with the column _rlnMicrographName");
    QTest::newRow("a table without rows")
        << QByteArray("data_micrographs\nloop_\n_rlnMicrographName #1\n") << QStringList{}
        << QStringLiteral("names no micrograph");
}

void TestResultsFile::micrographList() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    // The list sits two folders down, so relative names must be resolved against its own folder,
    // not the working directory.
    QDir(m_dir.path()).mkpath(QStringLiteral("Select/job005"));
    const QString path = m_dir.filePath(QStringLiteral("Select/job005/micrographs.star"));
    QCOMPARE(write(path, text), QString());
    const MicrographList list = readMicrographList(path);
    if (!message.isEmpty()) {
        QVERIFY2(list.error.contains(message), qPrintable(list.error));
        return;
    }
    QCOMPARE(list.error, QString());
    QStringList absolute;
    // Names starting with / are taken as they are; the others are joined to the temporary folder's
    // Select/job005 and cleaned, so MotionCorr/a.mrc becomes .../Select/job005/MotionCorr/a.mrc.
    for (const QString& e : expected)
        absolute << (e.startsWith(QLatin1Char('/'))
                         ? e
                         : QDir::cleanPath(m_dir.filePath(QStringLiteral("Select/job005/")) + e));
    QCOMPARE(list.paths, absolute);
    QCOMPARE(list.names, expected); // as the list gives them
}

void TestResultsFile::micrographListGivesEachItsOpticsGroup_data() {
    QTest::addColumn<QByteArray>("pixelLabels");
    QTest::addColumn<QByteArray>("pixelValues"); // group 1's, then group 2's
    QTest::addColumn<double>("pixel1");
    QTest::addColumn<double>("pixel2");
    // RELION 3.1's layout: the movies' pixel size, then the micrographs' (binned by 2 here).
    QTest::newRow("micrograph pixel size, not the original")
        << QByteArray("_rlnMicrographOriginalPixelSize #6\n_rlnMicrographPixelSize #7\n")
        << QByteArray("0.53 1.06|0.415 0.83") << 1.06 << 0.83;
    QTest::newRow("image pixel size")
        << QByteArray("_rlnImagePixelSize #6\n") << QByteArray("1.06|0.83") << 1.06 << 0.83;
    // Without a pixel size column every size reads as 0; the | still splits into two empty values,
    // which leaves each optics line ending in a space.
    QTest::newRow("none: the files' headers") << QByteArray() << QByteArray("|") << 0.0 << 0.0;
}

void TestResultsFile::micrographListGivesEachItsOpticsGroup() {
    QFETCH(QByteArray, pixelLabels);
    QFETCH(QByteArray, pixelValues);
    QFETCH(double, pixel1);
    QFETCH(double, pixel2);
    const QList<QByteArray> pixels = pixelValues.split('|');
    // Micrograph a is in group 2 and b in group 1, the reverse of the optics table's order.
    const QByteArray text =
        "\n# version 30001\n\ndata_optics\n\nloop_\n_rlnOpticsGroupName #1\n_rlnOpticsGroup #2\n"
        "_rlnVoltage #3\n_rlnSphericalAberration #4\n_rlnAmplitudeContrast #5\n" +
        pixelLabels + "krios 1 300 2.7 0.1 " + pixels[0] + "\nglacios 2 200 1.4 0.07 " + pixels[1] +
        "\n\n# version 30001\n\ndata_micrographs\n\nloop_\n_rlnMicrographName #1\n"
        "_rlnOpticsGroup #2\nMotionCorr/a.mrc 2\nMotionCorr/b.mrc 1\n";
    const QString path = m_dir.filePath(QStringLiteral("optics_micrographs.star"));
    QCOMPARE(write(path, text), QString());
    const MicrographList list = readMicrographList(path);
    QCOMPARE(list.error, QString());
    QCOMPARE(list.names,
             (QStringList{QStringLiteral("MotionCorr/a.mrc"), QStringLiteral("MotionCorr/b.mrc")}));
    QCOMPARE(list.optics.size(), size_t(2));
    QCOMPARE(list.pixelSizes.size(), size_t(2));
    // optics and pixelSizes follow the micrograph order, not the optics table's: index 0 is a, so
    // glacios with group 2's pixel size.
    const MicrographOptics &a = list.optics[0], &b = list.optics[1];
    QCOMPARE(a.group, 2);
    QCOMPARE(a.groupName, QStringLiteral("glacios"));
    QVERIFY(near(a.voltage, 200) && near(a.cs, 1.4) && near(a.amplitudeContrast, 0.07));
    QCOMPARE(b.group, 1);
    QCOMPARE(b.groupName, QStringLiteral("krios"));
    QVERIFY(near(b.voltage, 300) && near(b.cs, 2.7) && near(b.amplitudeContrast, 0.1));
    // In the first row the micrograph pixel size 0.83 is used, not the original 0.415.
    QVERIFY(near(list.pixelSizes[0], pixel2));
    QVERIFY(near(list.pixelSizes[1], pixel1));
}

void TestResultsFile::opticsGroupsAreKept_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("STAR") << QStringLiteral("groups.star");
    QTest::newRow("Aberly's summary") << QStringLiteral("groups.txt");
}

// The optics groups micrographs were listed in, numbers, names and microscopes, go into the
// files as they came (not one group per pixel size) and are read back.
void TestResultsFile::opticsGroupsAreKept() {
    QFETCH(QString, name);
    FitResultsTable table = sampleTable(false, false, false);
    const auto group = [](int number, const char* groupName, double voltage, double cs, double w) {
        MicrographOptics o;
        o.group = number;
        o.groupName = QLatin1String(groupName);
        o.voltage = voltage;
        o.cs = cs;
        o.amplitudeContrast = w;
        return o;
    };
    // a_001 and a_002 share group 3, the unfitted a_003 has none, and a_004 is in group 1 with its
    // own pixel size of 0.83.
    table.rows[0].optics = group(3, "krios", 300, 2.7, 0.1);
    table.rows[1].optics = group(3, "krios", 300, 2.7, 0.1);
    table.rows[3].optics = group(1, "glacios", 200, 1.4, 0.07);
    table.rows[3].pixelSize = 0.83;
    const QString path = m_dir.filePath(name);
    QCOMPARE(writeFitResults(path, table), QString());
    const FitResultsRead read = readFitResults(path);
    QCOMPARE(read.error, QString());
    std::vector<const FitResultsRow*> fitted;
    for (const FitResultsRow& r : read.table.rows) {
        if (r.error.isEmpty())
            fitted.push_back(&r);
    }
    QCOMPARE(fitted.size(), size_t(3));
    // fitted holds a_001, a_002 and a_004 in that order.
    for (const auto& [i, number, groupName, voltage] :
         {std::tuple{0, 3, "krios", 300.0}, {1, 3, "krios", 300.0}, {2, 1, "glacios", 200.0}}) {
        const FitResultsRow& r = *fitted[size_t(i)];
        QCOMPARE(r.optics.group, number);
        QCOMPARE(r.optics.groupName, QLatin1String(groupName));
        // (a summary names a micrograph's microscope where it is not the settings line's)
        QVERIFY(near(r.optics.voltage > 0 ? r.optics.voltage : read.table.voltage, voltage));
    }
    QVERIFY(near(fitted[2]->pixelSize, 0.83));
    QVERIFY(near(fitted[2]->optics.cs, 1.4));
    if (!name.endsWith(QLatin1String(".star")))
        return;
    if (QStandardPaths::findExecutable(QStringLiteral("relion_star_printtable")).isEmpty())
        QSKIP("RELION (relion_star_printtable) is not installed");
    const QList<QStringList> optics = relionTable(
        path, QStringLiteral("data_optics"),
        {QStringLiteral("rlnOpticsGroupName"), QStringLiteral("rlnOpticsGroup"),
         QStringLiteral("rlnMicrographPixelSize"), QStringLiteral("rlnVoltage"),
         QStringLiteral("rlnSphericalAberration"), QStringLiteral("rlnAmplitudeContrast")});
    // Two groups for three rows: the numbers 3 and 1 are kept, not renumbered, and printed in
    // ascending order, glacios first.
    QCOMPARE(optics.size(), 2);
    QCOMPARE(optics[0].mid(0, 2), (QStringList{QStringLiteral("glacios"), QStringLiteral("1")}));
    QVERIFY(near(optics[0][2].toDouble(), 0.83) && near(optics[0][3].toDouble(), 200) &&
            near(optics[0][4].toDouble(), 1.4) && near(optics[0][5].toDouble(), 0.07));
    QCOMPARE(optics[1].mid(0, 2), (QStringList{QStringLiteral("krios"), QStringLiteral("3")}));
    // krios takes the table's 1.06.
    QVERIFY(near(optics[1][2].toDouble(), 1.06) && near(optics[1][3].toDouble(), 300) &&
            near(optics[1][4].toDouble(), 2.7) && near(optics[1][5].toDouble(), 0.1));
    const QList<QStringList> rows =
        relionTable(path, QStringLiteral("data_micrographs"), {QStringLiteral("rlnOpticsGroup")});
    // Each row keeps the group number it was given.
    QCOMPARE(rows, (QList<QStringList>{
                       {QStringLiteral("3")}, {QStringLiteral("3")}, {QStringLiteral("1")}}));
}

void TestResultsFile::valuesNotNumbersAreNotWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("STAR") << QStringLiteral("nan.star");
    QTest::newRow("Aberly's summary") << QStringLiteral("nan.txt");
}

// A row whose fit gave a value that is not a number (a table from Python, say) is written as not
// fitted: no file holds "nan" or "inf", and the file reads back.
void TestResultsFile::valuesNotNumbersAreNotWritten() {
    QFETCH(QString, name);
    FitResultsTable table = sampleTable(false, false, false);
    // a_001's score is NaN and a_002's defocus 2 is infinite.
    table.rows[0].score = std::nan("");
    table.rows[1].defocus2 = HUGE_VAL;
    const QString path = m_dir.filePath(name);
    QCOMPARE(writeFitResults(path, table), QString());
    // Lowered, so NaN, Inf and other spellings are caught as well.
    const QByteArray text = contents(path).toLower();
    QVERIFY2(!text.contains("nan") && !text.contains("inf"), text.constData());
    const FitResultsRead read = readFitResults(path);
    QCOMPARE(read.error, QString());
    const bool star = name.endsWith(QLatin1String(".star"));
    // The STAR file drops both bad rows and a_003, which leaves a_004; the summary keeps all four,
    // with the two bad rows marked as not fitted.
    QCOMPARE(read.table.rows.size(), size_t(star ? 1 : 4));
    if (!star) {
        QVERIFY(read.table.rows[0].error.contains(QLatin1String("not a number")));
        QVERIFY(read.table.rows[1].error.contains(QLatin1String("not a number")));
    }
}

QTEST_GUILESS_MAIN(TestResultsFile)
#include "tst_resultsfile.moc"
