// aberly --fit as a user runs it: both files in their layouts, an unreadable micrograph named on
// standard error without stopping the others, and wrong calls refused with exit status 2.
#include "FitResultsFile.h"
#include "MicrographFile.h"
#include "MrcFile.h"
#include "RunAberly.h"
#include "SimulatedMicrograph.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <tuple>

using namespace aberly;

// Drives the aberly command line through runAberly and checks its exit code, standard error,
// standard output and the files it writes. Most tests write into the one temporary folder m_dir
// and fit the one micrograph made by initTestCase, so each picks its own output names to keep its
// files apart from the others'.
class TestFitCommand : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the 512-pixel simulated micrograph: 1.2 Å pixels, defocus 16000 and 15000 Å, so 1000
    // Å of astigmatism. The defocus tolerances and the astigmatism ranges of the tests below rest
    // on these numbers.
    QString m_micrograph;

private slots:
    void initTestCase();
    void writesSummaryAndAverages();
    void unreadableMicrographStopsNothingElse();
    void wrongCallsAreRefused_data();
    void wrongCallsAreRefused();
    void helpListsTheFitOptions_data();
    void helpListsTheFitOptions();
    void fitOptionsWithoutFitAreRefused();
    void restrainedAstigmatism_data();
    void restrainedAstigmatism();
    void unwritableOutputIsSaidFirst_data();
    void unwritableOutputIsSaidFirst();
    void headerNamesTheBoxUsed();
    void micrographsWithoutRingsAreNotFitted_data();
    void micrographsWithoutRingsAreNotFitted();
    void starNamesRelionCantReadAreRefused_data();
    void starNamesRelionCantReadAreRefused();
    void micrographListGivesTheOptics_data();
    void micrographListGivesTheOptics();
};

// Runs once before every other test. If writing fails here, Qt runs none of the test functions,
// since they all need the file.
void TestFitCommand::initTestCase() {
    Simulation s;
    s.size = 512;
    s.pixelSize = 1.2;
    s.defocus1 = 16000;
    s.defocus2 = 15000;
    // A signal of 3 is the same level the fitting tests call "clean", so the rings are plain
    // enough for every call here to be fitted.
    s.signal = 3;
    m_micrograph = m_dir.filePath(QStringLiteral("m.mrc"));
    // writeMicrographBytes returns an error message, and an empty string means it wrote the file.
    QCOMPARE(writeMicrographBytes(m_micrograph, mrcBytes(simulatedMicrograph(s), 2)), QString());
}

namespace {

// Keeps the lines that are neither empty nor start with '#', so header and "not fitted" comment
// lines drop out and only result rows are counted. The empty piece left after a trailing newline
// drops out too. A file that can't be opened gives an empty list, so a size check then fails
// instead of the test crashing.
QStringList dataLines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (!l.isEmpty() && !l.startsWith(QLatin1Char('#')))
            lines << l;
    }
    return lines;
}

} // namespace

void TestFitCommand::writesSummaryAndAverages() {
    const QString out = m_dir.filePath(QStringLiteral("fit.txt"));
    // No --pixel: the pixel size comes from the header.
    const Run r =
        runAberly({QStringLiteral("--fit"), out, m_micrograph, QStringLiteral("--voltage"),
                   QStringLiteral("300"), QStringLiteral("--cs"), QStringLiteral("2.7"),
                   QStringLiteral("--timing")});
    // QCOMPARE on the code comes first, so a failed run stops here before its missing files are
    // read.
    QCOMPARE(r.code, 0);
    // --timing makes each stage's name appear on standard error. QVERIFY2 prints that output when
    // a stage is missing.
    for (const char* stage : {"read", "spectrum", "search", "refinement", "diagnostics", "write"})
        QVERIFY2(r.err.contains(stage), r.err.constData());
    const QStringList summary = dataLines(out);
    QCOMPARE(summary.size(), 1);
    const QStringList columns = summary[0].split(QLatin1Char(' '));
    // A summary row holds ten space-separated columns. Column 0 is the micrograph's number, 1 for
    // the only one given.
    QCOMPARE(columns.size(), 10);
    QCOMPARE(columns[0].toDouble(), 1.0);
    // 160 is 1 % of 16000, and 150 in the next check is 1 % of 15000.
    QVERIFY(std::fabs(columns[1].toDouble() - 16000) < 160); // defocus 1 within 1 %
    QVERIFY(std::fabs(columns[2].toDouble() - 15000) < 150);
    // The averages file is named after OUT with _avrot added before the extension: fit.txt gives
    // fit_avrot.txt.
    const QStringList rows = dataLines(m_dir.filePath(QStringLiteral("fit_avrot.txt")));
    // One micrograph gives six rows of averages, and every row has the same number of columns.
    QCOMPARE(rows.size(), 6);
    const int n = int(rows[0].split(QLatin1Char(' ')).size());
    for (const QString& row : rows)
        QCOMPARE(int(row.split(QLatin1Char(' ')).size()), n);
    // The last value of the first row is the Nyquist frequency, 0.5 / 1.2 ≈ 0.4167 1/Å. It can
    // only be that if the 1.2 Å pixel size was read from the MRC header, since no --pixel was
    // given.
    QVERIFY(std::fabs(rows[0].split(QLatin1Char(' ')).last().toDouble() - 0.5 / 1.2) < 1e-3);
    // The averages go back into a plot as measured data: the average and the CTF fit.
    const QString svg = m_dir.filePath(QStringLiteral("averages.svg"));
    // The averages file is fed back through --render as --data. Its name must appear in the SVG
    // both as its own text, ending at '<', and as the label of the CTF fit curve.
    const Run plot =
        runAberly({QStringLiteral("--render"), svg, QStringLiteral(ABERLY_TEST_DATA "/Default.CTF"),
                   QStringLiteral("--data"), m_dir.filePath(QStringLiteral("fit_avrot.txt"))});
    QCOMPARE(plot.code, 0);
    QFile drawn(svg);
    QVERIFY(drawn.open(QIODevice::ReadOnly));
    const QByteArray text = drawn.readAll();
    QVERIFY(text.contains("fit_avrot.txt<"));
    QVERIFY(text.contains("fit_avrot.txt (CTF fit)"));
}

void TestFitCommand::unreadableMicrographStopsNothingElse() {
    const QString out = m_dir.filePath(QStringLiteral("two.txt"));
    const QString missing = m_dir.filePath(QStringLiteral("missing.mrc"));
    // The missing file comes first, so the good micrograph is the second one named.
    const Run r =
        runAberly({QStringLiteral("--fit"), out, missing, m_micrograph, QStringLiteral("--voltage"),
                   QStringLiteral("300"), QStringLiteral("--cs"), QStringLiteral("2.7"),
                   QStringLiteral("--pixel"), QStringLiteral("1.2")});
    // Exit status 1 marks a run in which some micrograph failed, yet the good micrograph is still
    // fitted and written.
    QCOMPARE(r.code, 1);
    // The error names the path as given, followed by ": not found".
    QVERIFY2(r.err.contains(missing.toUtf8() + ": not found"), r.err.constData());
    const QStringList summary = dataLines(out);
    QCOMPARE(summary.size(), 1);
    // The fitted row is numbered 2, its place on the command line, not renumbered to 1 after the
    // failure.
    QVERIFY(summary[0].startsWith(QLatin1String("2.000000 "))); // it keeps its number
    QCOMPARE(dataLines(m_dir.filePath(QStringLiteral("two_avrot.txt"))).size(), 6);
}

// Each row pairs the arguments that follow "--fit OUT" with the start of the message expected on
// standard error. The check only tests containment, so a row needs just the message's opening
// words.
void TestFitCommand::wrongCallsAreRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString m = QStringLiteral("m.mrc");
    QTest::newRow("no voltage") << QStringList{m, QStringLiteral("--cs"), QStringLiteral("2.7")}
                                << "needs micrographs, --voltage KV and --cs MM";
    // "5" is a single value, not the LOW:HIGH pair --resolution takes.
    QTest::newRow("range not A:B") << QStringList{m,
                                                  QStringLiteral("--voltage"),
                                                  QStringLiteral("300"),
                                                  QStringLiteral("--cs"),
                                                  QStringLiteral("2.7"),
                                                  QStringLiteral("--resolution"),
                                                  QStringLiteral("5")}
                                   << "--resolution takes LOW:HIGH";
    // A range of 5000:100 runs from high to low.
    QTest::newRow("range reversed") << QStringList{m,
                                                   QStringLiteral("--voltage"),
                                                   QStringLiteral("300"),
                                                   QStringLiteral("--cs"),
                                                   QStringLiteral("2.7"),
                                                   QStringLiteral("--defocus"),
                                                   QStringLiteral("5000:100")}
                                    << "the defocus range must run";
    QTest::newRow("box too small") << QStringList{m,
                                                  QStringLiteral("--voltage"),
                                                  QStringLiteral("300"),
                                                  QStringLiteral("--cs"),
                                                  QStringLiteral("2.7"),
                                                  QStringLiteral("--box"),
                                                  QStringLiteral("8")}
                                   << "the box must be";
    // 0 is refused, since the restraint must be above 0.
    QTest::newRow("restraint not above 0") << QStringList{m,
                                                          QStringLiteral("--voltage"),
                                                          QStringLiteral("300"),
                                                          QStringLiteral("--cs"),
                                                          QStringLiteral("2.7"),
                                                          QStringLiteral("--restrain-astigmatism"),
                                                          QStringLiteral("0")}
                                           << "--restrain-astigmatism takes an astigmatism in";
}

void TestFitCommand::wrongCallsAreRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString out = m_dir.filePath(QStringLiteral("wrong.txt"));
    QStringList args{QStringLiteral("--fit"), out};
    for (const QString& a : arguments)
        args << (a == QLatin1String("m.mrc") ? m_micrograph : a);
    const Run r = runAberly(args);
    // Status 2 marks a refused call, unlike the 1 of a run in which a micrograph failed.
    QCOMPARE(r.code, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    // A refused call writes nothing. OUT is the same for every row, so a file left by one row
    // would also fail the rows after it.
    QVERIFY(!QFile::exists(out));
}

// Covers both help options, alone and after "--fit x". In the exit-0 rows, help is printed and
// nothing is fitted, even with an OUT of x.
void TestFitCommand::helpListsTheFitOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    // The manual page is made from the plain --help: it must name --fit's options too.
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")};
    QTest::newRow("--help-all") << QStringList{QStringLiteral("--help-all")};
    QTest::newRow("--fit x --help")
        << QStringList{QStringLiteral("--fit"), QStringLiteral("x"), QStringLiteral("--help")};
    QTest::newRow("--fit x --help-all")
        << QStringList{QStringLiteral("--fit"), QStringLiteral("x"), QStringLiteral("--help-all")};
}

void TestFitCommand::helpListsTheFitOptions() {
    QFETCH(QStringList, arguments);
    const Run r = runAberly(arguments);
    QCOMPARE(r.code, 0);
    // Each option must appear on standard output after two spaces of indentation, as a help
    // listing shows it. The option itself is the failure message.
    for (const char* option :
         {"--fit <OUT>", "--pixel <A>", "--voltage <KV>", "--cs <MM>", "--amplitude-contrast <W>",
          "--phase-shift", "--restrain-astigmatism <A>", "--resolution <LOW:HIGH>",
          "--defocus <MIN:MAX>", "--box <N>", "--timing"})
        QVERIFY2(r.out.contains(QByteArray("  ") + option), option);
}

// --voltage belongs to --fit, so using it with --info is a wrong call, refused with status 2.
void TestFitCommand::fitOptionsWithoutFitAreRefused() {
    const Run r =
        runAberly({QStringLiteral("--info"), QStringLiteral("--voltage"), QStringLiteral("300"),
                   QStringLiteral(ABERLY_TEST_DATA "/Default.CTF")});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains("--voltage goes with --fit"), r.err.constData());
}

void TestFitCommand::restrainedAstigmatism_data() {
    // The micrograph's astigmatism is 1000 Å.
    QTest::addColumn<QStringList>("restraint");
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("most");
    // With no restraint, the fit should find the true 1000 Å, give or take 100.
    QTest::newRow("free") << QStringList{} << 900.0 << 1100.0;
    QTest::newRow("expected 2000 A: within it, no pull")
        << QStringList{QStringLiteral("--restrain-astigmatism"), QStringLiteral("2000")} << 900.0
        << 1100.0;
    // An expected astigmatism of 100 Å, far under the true 1000, must pull the fit down to 500 Å
    // or less.
    QTest::newRow("expected 100 A: pulled in")
        << QStringList{QStringLiteral("--restrain-astigmatism"), QStringLiteral("100")} << 0.0
        << 500.0;
}

void TestFitCommand::restrainedAstigmatism() {
    QFETCH(QStringList, restraint);
    QFETCH(double, least);
    QFETCH(double, most);
    const QString out = m_dir.filePath(QStringLiteral("restrained.txt"));
    const Run r = runAberly(QStringList{QStringLiteral("--fit"), out, m_micrograph,
                                        QStringLiteral("--voltage"), QStringLiteral("300"),
                                        QStringLiteral("--cs"), QStringLiteral("2.7")} +
                            restraint);
    QCOMPARE(r.code, 0);
    const QStringList summary = dataLines(out);
    QCOMPARE(summary.size(), 1);
    const QStringList columns = summary[0].split(QLatin1Char(' '));
    // Astigmatism is taken as defocus 1 minus defocus 2, for example 16000 − 15000 = 1000.
    const double astigmatism = columns[1].toDouble() - columns[2].toDouble();
    QVERIFY2(astigmatism >= least && astigmatism <= most, qPrintable(summary[0]));
}

// OUT and the STAR path are relative to the test's own work folder. In each message, %1 becomes
// that folder's path, and the whole message is then prefixed with it.
void TestFitCommand::unwritableOutputIsSaidFirst_data() {
    QTest::addColumn<QString>("out");  // in the test's folder
    QTest::addColumn<QString>("star"); // "": none
    QTest::addColumn<QString>("message");
    QTest::newRow("OUT's folder not there")
        << "none/out.txt" << QString() << "none/out.txt: the folder %1/none is not there";
    QTest::newRow("OUT's folder read-only") << "readonly/out.txt" << QString()
                                            << "readonly/out.txt: the folder %1/readonly can't be "
                                               "written in";
    QTest::newRow("the STAR file's folder not there")
        << "out.txt"
        << "none/out.star"
        << "none/out.star: the folder %1/none is not there";
    // OUT is named as an existing folder, which cannot be written as a file.
    QTest::newRow("OUT a folder") << "folder" << QString() << "folder: is a folder";
}

// Where the results go is checked before anything is read or fitted.
void TestFitCommand::unwritableOutputIsSaidFirst() {
    QFETCH(QString, out);
    QFETCH(QString, star);
    QFETCH(QString, message);
    // A fresh folder for each row, so the read-only folder and its permissions never reach m_dir.
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("readonly")));
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("folder")));
    // Owner read and search, but no write, so nothing can be created inside it.
    QVERIFY(QFile::setPermissions(work.filePath(QStringLiteral("readonly")),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // A user who can still write there, such as root, would not get the error, so that row is
    // skipped.
    if (out.startsWith(QLatin1String("readonly")) &&
        QFileInfo(work.filePath(QStringLiteral("readonly"))).isWritable())
        QSKIP("this user writes in read-only folders (root)");
    // --timing is here for the check further down: had a micrograph been read, standard error
    // would hold "timing: micrograph".
    QStringList args{QStringLiteral("--fit"),     work.filePath(out),        m_micrograph,
                     QStringLiteral("--voltage"), QStringLiteral("300"),     QStringLiteral("--cs"),
                     QStringLiteral("2.7"),       QStringLiteral("--timing")};
    if (!star.isEmpty())
        args << QStringLiteral("--star") << work.filePath(star);
    const Run r = runAberly(args);
    QCOMPARE(r.code, 1);
    message.replace(QLatin1String("%1"), work.path());
    // work.filePath turns "none/out.txt: the folder <work>/none is not there" into
    // "<work>/none/out.txt: …", the full path the program names.
    QVERIFY2(r.err.contains(work.filePath(message).toUtf8()), r.err.constData());
    QVERIFY2(!r.err.contains("timing: micrograph"), r.err.constData()); // nothing was read
    // Even in the STAR row, where OUT's own folder is writable, the summary is not written,
    // because the check comes before any output.
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("out.txt"))));
}

// A box larger than the image: the spectrum's tiles are the image's size, and the header says
// so; the same call again goes on from it.
void TestFitCommand::headerNamesTheBoxUsed() {
    const QString out = m_dir.filePath(QStringLiteral("bigbox.txt"));
    const QStringList call{QStringLiteral("--fit"),
                           out,
                           m_micrograph,
                           QStringLiteral("--voltage"),
                           QStringLiteral("300"),
                           QStringLiteral("--cs"),
                           QStringLiteral("2.7"),
                           QStringLiteral("--box"),
                           QStringLiteral("1024")};
    // A box of 1024 on a 512-pixel image.
    Run r = runAberly(call);
    QVERIFY2(r.code == 0, r.err.constData());
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The header gives the box actually used, 512, beside the one asked for. The minimum
    // resolution is shown as 30.0 Å.
    QVERIFY2(text.contains("\n# Box size: 512 pixels (1024 asked) ; min. res.: 30.0 Angstroms"),
             text.constData());
    // The identical call again goes on from the first run's file: it reports the one micrograph as
    // already in and still exits 0.
    r = runAberly(call);
    QVERIFY2(r.code == 0, r.err.constData());
    QVERIFY2(r.err.contains("1 of the micrographs are in"), r.err.constData());
}

void TestFitCommand::micrographsWithoutRingsAreNotFitted_data() {
    QTest::addColumn<QString>("kind");
    // An empty reason means the micrograph is expected to be fitted.
    QTest::addColumn<QString>("reason"); // empty: fitted
    QTest::newRow("all zero") << QStringLiteral("zero") << QStringLiteral("the image is blank");
    QTest::newRow("white noise") << QStringLiteral("noise")
                                 << QStringLiteral("no CTF rings found: the fit's score");
    // A single 3e38 pixel in a ringed image must still be fitted, not turned into a blank or a NaN
    // result.
    QTest::newRow("rings and a pixel of 3e38") << QStringLiteral("hot") << QString();
}

// A micrograph without rings is named on standard error with its reason and left out of every
// result as one that was not fitted (the summary's comment lines say why); no file holds a value
// that is not a number, and Aberly's readers take both files back.
void TestFitCommand::micrographsWithoutRingsAreNotFitted() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Simulation sim;
    sim.size = 512;
    sim.pixelSize = 1.2;
    sim.defocus1 = 16000;
    sim.defocus2 = 15000;
    // Signal 0 leaves only noise, so there are no rings to find.
    sim.signal = kind == QLatin1String("noise") ? 0 : 3;
    Micrograph image = simulatedMicrograph(sim);
    if (kind == QLatin1String("zero"))
        std::fill(image.pixels.begin(), image.pixels.end(), 0.f);
    if (kind == QLatin1String("hot"))
        image.pixels[1000] = 3e38f;
    const QString bad = m_dir.filePath(kind + QStringLiteral(".mrc"));
    QCOMPARE(writeMicrographBytes(bad, mrcBytes(image, 2)), QString());
    const QString out = m_dir.filePath(kind + QStringLiteral("_fit.txt"));
    const QString star = m_dir.filePath(kind + QStringLiteral("_fit.star"));
    // The bad micrograph comes first, so it is micrograph 1 in the summary's "not fitted" comment.
    const Run r =
        runAberly({QStringLiteral("--fit"), out, bad, m_micrograph, QStringLiteral("--voltage"),
                   QStringLiteral("300"), QStringLiteral("--cs"), QStringLiteral("2.7"),
                   QStringLiteral("--star"), star});
    const bool fitted = reason.isEmpty();
    // Status 1 when the bad one was not fitted, 0 when both were.
    QCOMPARE(r.code, fitted ? 0 : 1);
    // The comment line names the micrograph's number, its path and its reason, for example "#
    // Micrograph 1: not fitted: …/zero.mrc: the image is blank".
    const QString notFitted = QStringLiteral("# Micrograph 1: not fitted: %1: %2").arg(bad, reason);
    if (!fitted) {
        QVERIFY2(QString::fromUtf8(r.err).contains(bad + QStringLiteral(": ") + reason),
                 r.err.constData());
        QFile summary(out);
        QVERIFY(summary.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(summary.readAll()).contains(notFitted));
    }
    // Only fitted micrographs give data rows: 2 when the hot-pixel image is fitted, otherwise just
    // the good one.
    const int rows = fitted ? 2 : 1;
    QCOMPARE(dataLines(out).size(), rows);
    // Six rows of averages for each fitted micrograph.
    QCOMPARE(dataLines(m_dir.filePath(kind + QStringLiteral("_fit_avrot.txt"))).size(), 6 * rows);
    for (const QString& file :
         {out, m_dir.filePath(kind + QStringLiteral("_fit_avrot.txt")), star}) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Lower-casing catches NaN, nan, Inf and INF alike, in all three files.
        const QByteArray text = f.readAll().toLower();
        QVERIFY2(!text.contains("nan") && !text.contains("inf"), qPrintable(file));
    }
    for (const QString& file : {out, star}) {
        // readFitResults reads both the summary and the STAR file. A row with a non-empty error is
        // one that was not fitted, so only rows without one are counted.
        const FitResultsRead read = readFitResults(file);
        QCOMPARE(read.error, QString());
        size_t fittedRows = 0;
        for (const FitResultsRow& row : read.table.rows)
            fittedRows += row.error.isEmpty() ? 1 : 0;
        QCOMPARE(fittedRows, size_t(rows));
    }
}

void TestFitCommand::starNamesRelionCantReadAreRefused_data() {
    QTest::addColumn<QString>("name");
    // When listed, the micrograph is named inside a micrograph list the test writes, not on the
    // command line.
    QTest::addColumn<bool>("listed"); // named by a micrograph list (relative, in quotes)
    QTest::newRow("a space") << QStringLiteral("a space.mrc") << false;
    QTest::newRow("loop_ inside") << QStringLiteral("loop_1.mrc") << false;
    // A name starting with an underscore, given quoted in a list.
    QTest::newRow("listed as _underscore.mrc") << QStringLiteral("_underscore.mrc") << true;
}

// --star with a micrograph RELION can't read the name of: the summary is written, the STAR file
// is not, and the message names the micrograph.
void TestFitCommand::starNamesRelionCantReadAreRefused() {
    QFETCH(QString, name);
    QFETCH(bool, listed);
    const QString micrograph = m_dir.filePath(name);
    // QFile::copy does not overwrite an existing file, so the earlier copy is removed first.
    QFile::remove(micrograph);
    QVERIFY(QFile::copy(m_micrograph, micrograph));
    QString named = micrograph;
    if (listed) {
        // The list is named after the micrograph, for example _underscore.star, and quotes the
        // name relative to the list's folder.
        named = m_dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".star"));
        QFile list(named);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("data_micrographs\nloop_\n_rlnMicrographName #1\n\"" + name.toUtf8() + "\"\n");
    }
    // OUT is named after the micrograph too, for example "a space.txt", so the rows don't share a
    // summary.
    const QString out = m_dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".txt"));
    const QString star = m_dir.filePath(QStringLiteral("named.star"));
    // Removed first, so the check that the file doesn't exist proves this run wrote no STAR file.
    QFile::remove(star);
    const Run r = runAberly({QStringLiteral("--fit"), out, named, QStringLiteral("--voltage"),
                             QStringLiteral("300"), QStringLiteral("--cs"), QStringLiteral("2.7"),
                             QStringLiteral("--star"), star});
    QCOMPARE(r.code, 1);
    // The message quotes the name as it reached the program: the list's relative name when listed,
    // otherwise the full path.
    QVERIFY2(QString::fromUtf8(r.err).contains(
                 QStringLiteral("\"%1\"").arg(listed ? name : micrograph)) &&
                 r.err.contains("RELION can't read the name"),
             r.err.constData());
    QVERIFY(!QFile::exists(star));
    // The summary is still written, with its one fitted row.
    QCOMPARE(dataLines(out).size(), 1);
}

void TestFitCommand::micrographListGivesTheOptics_data() {
    QTest::addColumn<QStringList>("options");
    // The amplitude contrast expected in the STAR file for both optics groups.
    QTest::addColumn<double>("amplitudeContrast"); // as written for both groups
    QTest::newRow("the list's values") << QStringList{} << 0.07;
    QTest::newRow("--amplitude-contrast overrides")
        << QStringList{QStringLiteral("--amplitude-contrast"), QStringLiteral("0.1")} << 0.1;
}

// RELION 3.1's micrographs.star of two optics groups, each micrograph's header giving a wrong
// pixel size: each is fitted with its group's pixel size, voltage, C3 and amplitude contrast
// (no --voltage or --cs needed), named in the outputs as the list names it, and the STAR file
// keeps the groups; a second run keeps both fits by those names.
void TestFitCommand::micrographListGivesTheOptics() {
    QFETCH(QStringList, options);
    QFETCH(double, amplitudeContrast);
    // The list names its micrographs relative to its own folder, project/, so they are written in
    // project/MotionCorr.
    QDir(m_dir.path()).mkpath(QStringLiteral("project/MotionCorr"));
    const auto simulate = [this](const char* name, double pixel, double kv, double d1, double d2) {
        Simulation sim;
        sim.size = 512;
        sim.pixelSize = pixel;
        sim.voltage = kv;
        sim.defocus1 = d1;
        sim.defocus2 = d2;
        sim.signal = 3;
        Micrograph image = simulatedMicrograph(sim);
        // The header's pixel size of 1.0 is wrong for both images. Defocus within 1 % only comes
        // out if each group's 1.2 or 1.5 Å is used instead.
        image.pixelSize = 1.0; // the header's, wrong
        return writeMicrographBytes(
            m_dir.filePath(QStringLiteral("project/MotionCorr/") + QLatin1String(name)),
            mrcBytes(image, 2));
    };
    QCOMPARE(simulate("a.mrc", 1.2, 300, 16000, 15000), QString());
    QCOMPARE(simulate("b.mrc", 1.5, 200, 12000, 11500), QString());
    const QString list = m_dir.filePath(QStringLiteral("project/micrographs.star"));
    QFile f(list);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Two optics groups, krios (1.2 Å, 300 kV) and glacios (1.5 Å, 200 kV), both with C3 2.7 and
    // amplitude contrast 0.07. The check on each STAR row's pixel size shows that
    // _rlnMicrographPixelSize, not the original pixel size, is the one expected.
    f.write("\n# version 30001\n\ndata_optics\n\nloop_\n_rlnOpticsGroupName #1\n"
            "_rlnOpticsGroup #2\n_rlnMicrographOriginalPixelSize #3\n_rlnVoltage #4\n"
            "_rlnSphericalAberration #5\n_rlnAmplitudeContrast #6\n_rlnMicrographPixelSize #7\n"
            "krios 1 0.6 300 2.7 0.07 1.2\nglacios 2 0.75 200 2.7 0.07 1.5\n\n"
            "# version 30001\n\ndata_micrographs\n\nloop_\n_rlnMicrographName #1\n"
            "_rlnOpticsGroup #2\nMotionCorr/a.mrc 1\nMotionCorr/b.mrc 2\n");
    f.close();
    const QString out = m_dir.filePath(QStringLiteral("listed.txt"));
    const QString star = m_dir.filePath(QStringLiteral("listed.star"));
    // Both rows write to the same OUT. Removing it first makes the first run fit from scratch, so
    // the rerun at the end is the only one that finds the fits already in.
    QFile::remove(out);
    const QStringList args =
        QStringList{QStringLiteral("--fit"), out, list, QStringLiteral("--star"), star} + options;
    const Run r = runAberly(args);
    QCOMPARE(r.code, 0);
    const QStringList summary = dataLines(out);
    QCOMPARE(summary.size(), 2);
    // Each row is checked against its own simulated defocus values, within 1 %.
    for (const auto& [row, d1, d2] : {std::tuple{0, 16000.0, 15000.0}, {1, 12000.0, 11500.0}}) {
        const QStringList columns = summary[row].split(QLatin1Char(' '));
        QVERIFY2(std::fabs(columns[1].toDouble() - d1) < 0.01 * d1 &&
                     std::fabs(columns[2].toDouble() - d2) < 0.01 * d2,
                 qPrintable(summary[row]));
    }
    const FitResultsRead read = readFitResults(star);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.table.rows.size(), size_t(2));
    // Each STAR row must keep the list's micrograph name, group number, group name, pixel size and
    // voltage, with the row's expected amplitude contrast.
    for (const auto& [row, name, group, groupName, pixel, kv] :
         {std::tuple{0, "MotionCorr/a.mrc", 1, "krios", 1.2, 300.0},
          {1, "MotionCorr/b.mrc", 2, "glacios", 1.5, 200.0}}) {
        const FitResultsRow& got = read.table.rows[size_t(row)];
        QCOMPARE(got.micrograph, QLatin1String(name));
        QCOMPARE(got.optics.group, group);
        QCOMPARE(got.optics.groupName, QLatin1String(groupName));
        QVERIFY(std::fabs(got.pixelSize - pixel) < 1e-4);
        QVERIFY(std::fabs(got.optics.voltage - kv) < 1e-4);
        QVERIFY(std::fabs(got.optics.amplitudeContrast - amplitudeContrast) < 1e-4);
    }
    // Run again: both are in the summary by the names the list gives them.
    const Run again = runAberly(args);
    QCOMPARE(again.code, 0);
    // The rerun finds both micrographs by the names the list gives them.
    QVERIFY2(again.err.contains("2 of the micrographs are in"), again.err.constData());
}

// Builds main around a QCoreApplication, since none of these tests needs a GUI.
QTEST_GUILESS_MAIN(TestFitCommand)
#include "tst_fitcommand.moc"
