// aberly --fit on many micrographs as a facility runs it: results in the order given past a
// broken micrograph, a run stopped by a signal that keeps what it fitted, a run that goes on from
// its own summary (and refuses to overwrite anyone else's file or drop earlier results), RELION's
// STAR file written and read, and micrographs named by a micrographs.star or a quoted pattern.
#include "FitJob.h"
#include "FitResultsFile.h"
#include "MicrographFile.h"
#include "MicrographFit.h"
#include "MrcFile.h"
#include "RunAberly.h"
#include "SimulatedMicrograph.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <thread>

using namespace aberly;

// Runs the aberly binary (through runAberly or QProcess) and the in-process fitMicrograph and
// runFitJob on micrographs simulated once in initTestCase; m_dir keeps those shared files for the
// whole run, while tests that change or garble files work in a QTemporaryDir of their own.
class TestBatchFit : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QStringList m_micrographs; // m1 ... m4, defocus 1 12000, 16000, 20000, 24000 Å
    // The defocus each micrograph was simulated with, by index: fits of "mk" are checked against
    // m_defocus[k - 1].
    QList<double> m_defocus;

private slots:
    void initTestCase();
    void oneMicrographEachStep_data();
    void oneMicrographEachStep();
    void resultsInOrderPastBrokenMicrographs_data();
    void resultsInOrderPastBrokenMicrographs();
    void resumedRunEqualsOneRun_data();
    void resumedRunEqualsOneRun();
    void othersFilesAreNotOverwritten_data();
    void othersFilesAreNotOverwritten();
    void otherSettingsAreFittedAgain();
    void starFileIsReadByRelion();
    void micrographsFromStarFile();
    void quotedPatterns_data();
    void quotedPatterns();
    void threadsStayWithinTheCores_data();
    void threadsStayWithinTheCores();
    void stoppedRunKeepsWhatItFitted_data();
    void stoppedRunKeepsWhatItFitted();
    void earlierResultsAreNotDropped_data();
    void earlierResultsAreNotDropped();
    void resumeComparesEverySetting_data();
    void resumeComparesEverySetting();
    void replacedMicrographIsFittedAgain();
    void sameMicrographTwiceIsFittedOnce();
    void namedPipeIsRefusedAtOnce();
};

namespace {

// Whole file as bytes, or an empty array when it cannot be opened, so a missing file and an empty
// one compare equal.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when every byte was written; a short write counts as a failure.
bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The file's bytes made garbage, its size and modification time as they were.
bool garble(const QString& path) {
    QFile f(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    // ReadWrite does not truncate, so every byte is overwritten with 'x' in place (a 4000-byte
    // file gets 4000 'x'), then the old modification time is put back: size and time match the
    // original while the content does not.
    return f.open(QIODevice::ReadWrite) && f.write(QByteArray(int(f.size()), 'x')) == f.size() &&
           f.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Lines that are neither empty nor '#' comments: one per fitted micrograph in a summary, six per
// micrograph in an averages file.
QStringList dataLines(const QString& file) {
    QStringList lines;
    for (const QString& l : QString::fromUtf8(contents(file)).split(QLatin1Char('\n'))) {
        if (!l.isEmpty() && !l.startsWith(QLatin1Char('#')))
            lines << l;
    }
    return lines;
}

// The "# Micrograph N: NAME ; ..." names of a summary, in order.
QStringList namedMicrographs(const QString& file) {
    // For "# Micrograph 2: /w/m1.mrc ; pixel size: ..." the text after the first ": " and before
    // the first " ; " is taken, giving "/w/m1.mrc".
    QStringList names;
    for (const QString& l : QString::fromUtf8(contents(file)).split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("# Micrograph ")))
            names << l.section(QLatin1String(": "), 1).section(QLatin1String(" ; "), 0, 0);
    }
    return names;
}

// Argument list of one --fit call: output file, micrographs, then voltage 300, Cs 2.7 and box 256,
// then the caller's extra options appended after them.
QStringList fitCall(const QString& out, const QStringList& micrographs,
                    const QStringList& more = {}) {
    return QStringList{QStringLiteral("--fit"), out} + micrographs +
           QStringList{QStringLiteral("--voltage"), QStringLiteral("300"),
                       QStringLiteral("--cs"),      QStringLiteral("2.7"),
                       QStringLiteral("--box"),     QStringLiteral("256")} +
           more;
}

// A 512 × 512 micrograph at 1.2 Å per pixel, with the second defocus 800 Å below the first, so
// every simulated micrograph is astigmatic.
Micrograph simulated(double defocus, unsigned seed) {
    Simulation s;
    s.size = 512;
    s.pixelSize = 1.2;
    s.defocus1 = defocus;
    s.defocus2 = defocus - 800;
    s.signal = 3;
    s.seed = seed;
    return simulatedMicrograph(s);
}

} // namespace

void TestBatchFit::initTestCase() {
    // Every file made below lives in this folder, shared by all tests for the whole run.
    QVERIFY(m_dir.isValid());
    for (int i = 0; i < 4; ++i) {
        // i = 0..3 gives defocus 12000, 16000, 20000 and 24000 Å for m1.mrc to m4.mrc.
        m_defocus << 12000 + 4000 * i;
        m_micrographs << m_dir.filePath(QStringLiteral("m%1.mrc").arg(i + 1));
        // writeMicrographBytes returns an empty QString on success, which QCOMPARE checks here and
        // below.
        QCOMPARE(writeMicrographBytes(m_micrographs.last(),
                                      mrcBytes(simulated(m_defocus.last(), unsigned(i + 1)), 2)),
                 QString());
    }
    // 4000 'x' bytes under an .mrc name: the "not a micrograph" case.
    QVERIFY(write(m_dir.filePath(QStringLiteral("garbage.mrc")), QByteArray(4000, 'x')));
    // The same micrograph with no cell in its header, and one too small for a spectrum.
    QByteArray unsized = mrcBytes(simulated(m_defocus.first(), 9), 2);
    // Twelve zero bytes from offset 40 blank the header's cell; the "no pixel size" row fails on
    // this file, while the "pixel size given" row fits it with 1.2 from the settings.
    unsized.replace(40, 12, QByteArray(12, '\0'));
    QCOMPARE(writeMicrographBytes(m_dir.filePath(QStringLiteral("unsized.mrc")), unsized),
             QString());
    Micrograph tiny;
    // 16 × 16 pixels with values cycling 0 to 6: readable and with a pixel size of its own, so it
    // fails only when the spectrum is made.
    tiny.width = tiny.height = 16;
    tiny.pixelSize = 1.2;
    for (int i = 0; i < 16 * 16; ++i)
        tiny.pixels.push_back(float(i % 7));
    QCOMPARE(writeMicrographBytes(m_dir.filePath(QStringLiteral("tiny.mrc")), mrcBytes(tiny, 2)),
             QString());
}

// The one fit the command line, the results window and the Python module share: where it stops,
// with the file's path before each message and the caller's words for a missing pixel size.
void TestBatchFit::oneMicrographEachStep_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("pixel"); // the settings' pixel size; 0: the file's
    QTest::addColumn<double>("highResolution");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<int>("failure"); // MicrographFitFailure
    QTest::addColumn<double>("fittedPixel");
    QTest::addColumn<QStringList>("stages");
    // The stage names hooks.stageDone reports, in order, for a fit that goes all the way; failed
    // fits stop earlier, e.g. a missing file reports only "read" and a failed search reports
    // "read" and "spectrum".
    const QStringList fitStages{"read", "spectrum", "search", "refinement", "diagnostics"};
    const QStringList toSpectrum{"read", "spectrum"};
    using F = MicrographFitFailure;
    QTest::newRow("fitted, the file's pixel size")
        << "m1" << 0.0 << 5.0 << false << int(F::None) << 1.2 << fitStages;
    QTest::newRow("fitted, the pixel size given")
        << "unsized" << 1.2 << 5.0 << false << int(F::None) << 1.2 << fitStages;
    QTest::newRow("missing") << "missing" << 1.2 << 5.0 << false << int(F::Read) << 0.0
                             << QStringList{"read"};
    QTest::newRow("not a micrograph")
        << "garbage" << 0.0 << 5.0 << false << int(F::Read) << 0.0 << QStringList{"read"};
    QTest::newRow("no pixel size")
        << "unsized" << 0.0 << 5.0 << false << int(F::PixelSize) << 0.0 << QStringList{"read"};
    QTest::newRow("too small for a spectrum")
        << "tiny" << 0.0 << 5.0 << false << int(F::Spectrum) << 1.2 << toSpectrum;
    // With the cancel flag set from the start, read and spectrum are still reported and the
    // failure is recorded as Spectrum, with the file's pixel size already known.
    QTest::newRow("cancelled") << "m1" << 0.0 << 5.0 << true << int(F::Spectrum) << 1.2
                               << toSpectrum;
    // A 40 Å high-resolution limit is the row's reversed range; it fails as F::Fit after read and
    // spectrum.
    QTest::newRow("resolution range reversed")
        << "m1" << 0.0 << 40.0 << false << int(F::Fit) << 1.2 << toSpectrum;
}

void TestBatchFit::oneMicrographEachStep() {
    QFETCH(QString, name);
    QFETCH(double, pixel);
    QFETCH(double, highResolution);
    QFETCH(bool, cancelled);
    QFETCH(int, failure);
    QFETCH(double, fittedPixel);
    QFETCH(QStringList, stages);
    // Names resolve in the shared folder, e.g. "missing" gives m_dir/missing.mrc, a file that is
    // never created.
    const QString path = m_dir.filePath(name + QStringLiteral(".mrc"));
    FitSettings settings;
    // Zero leaves the pixel size to the file, as the "pixel" column says; the unsized file then
    // has none.
    settings.pixelSize = pixel;
    settings.box = 256;
    settings.highResolution = highResolution;
    QStringList seen;
    // A const atomic set once from the row and handed to the fit through hooks.cancel.
    const std::atomic<bool> cancel{cancelled};
    MicrographFitHooks hooks;
    hooks.noPixelSize = QStringLiteral("say it");
    hooks.cancel = &cancel;
    hooks.stageDone = [&seen](const char* stage) { seen << QString::fromUtf8(stage); };
    // One call gives the failure kind, the pixel size used and the FittedMicrograph, whatever the
    // outcome.
    const MicrographFit fit = fitMicrograph(path, settings, hooks);
    const FittedMicrograph& m = fit.micrograph;
    QCOMPARE(int(fit.failure), failure);
    // Compared with a tolerance since the pixel size is a double; 0.0 is expected where the fit
    // never learnt one (Read and PixelSize failures).
    QVERIFY2(std::abs(fit.pixelSize - fittedPixel) < 1e-6,
             qPrintable(QString::number(fit.pixelSize)));
    QCOMPARE(seen, stages);
    // The micrograph's file is the path given, on success and failure alike.
    QCOMPARE(m.file, path);
    if (failure == int(MicrographFitFailure::None)) {
        QVERIFY2(m.result.error.isEmpty(), qPrintable(m.result.error));
        QCOMPARE(m.result.pixelSize, fit.pixelSize);
        // m1 and unsized both come from m_defocus.first(), 12000 Å: the fit must land within 300 Å
        // of it.
        QVERIFY(std::abs(m.result.ctf.defocus1 - m_defocus.first()) < 300);
        return;
    }
    // Every failure message starts with the file's path and ": ", e.g. "m_dir/missing.mrc: ...".
    QVERIFY2(m.result.error.startsWith(path + QStringLiteral(": ")), qPrintable(m.result.error));
    if (failure == int(MicrographFitFailure::PixelSize))
        QCOMPARE(m.result.error, path + QStringLiteral(": say it"));
}

void TestBatchFit::resultsInOrderPastBrokenMicrographs_data() {
    QTest::addColumn<QStringList>("names"); // m1 ... m4, or a broken one
    // The rows mix the order of the micrographs and where broken ones sit, so a row's first column
    // must be its place in the call, not the order of fitting.
    QTest::newRow("all fitted") << QStringList{"m1", "m2", "m3", "m4"};
    QTest::newRow("missing first") << QStringList{"missing", "m3", "m1", "m2"};
    QTest::newRow("garbage in the middle") << QStringList{"m4", "m2", "garbage", "m1"};
    QTest::newRow("two broken, last") << QStringList{"m2", "m3", "garbage", "missing"};
}

void TestBatchFit::resultsInOrderPastBrokenMicrographs() {
    QFETCH(QStringList, names);
    QStringList files;
    for (const QString& n : names)
        files << m_dir.filePath(n + QStringLiteral(".mrc"));
    const QString out =
        m_dir.filePath(QStringLiteral("order_%1.txt").arg(names.join(QLatin1Char('_'))));
    // The STAR file sits beside the summary: order_m1_m2.txt gives order_m1_m2.star.
    const QString star = QString(out).replace(QLatin1String(".txt"), QLatin1String(".star"));
    const Run r = runAberly(fitCall(out, files, {QStringLiteral("--star"), star}));
    const bool broken =
        names.contains(QStringLiteral("missing")) || names.contains(QStringLiteral("garbage"));
    // 1 when any micrograph failed though the run went through the rest; 0 when all were fitted.
    QCOMPARE(r.code, broken ? 1 : 0);
    // Standard error is no terminal here: one plain line per micrograph.
    for (int i = 1; i <= files.size(); ++i)
        QVERIFY2(r.err.contains(
                     QStringLiteral("aberly: fitted %1/%2 (").arg(i).arg(files.size()).toUtf8()),
                 r.err.constData());
    const QStringList lines = dataLines(out);
    int line = 0;
    for (int i = 0; i < names.size(); ++i) {
        // "garbage" and "missing" give no row, only their path and ": " on standard error;
        // "missing" begins with 'm', so it is named apart from the m1..m4 test.
        if (!names[i].startsWith(QLatin1Char('m')) || names[i] == QLatin1String("missing")) {
            QVERIFY2(r.err.contains(files[i].toUtf8() + ": "), r.err.constData());
            continue;
        }
        QVERIFY(line < lines.size());
        const QStringList columns = lines[line++].split(QLatin1Char(' '));
        // With {"missing", "m3", "m1", "m2"} the first row belongs to m3 and starts 2.000000.
        QCOMPARE(columns[0].toDouble(), double(i + 1)); // its place in the call
        // "m3".mid(1) is 3, so m_defocus[2] = 20000 Å; the fitted defocus must be within 2 %, 400
        // Å.
        const double expected = m_defocus[names[i].mid(1).toInt() - 1];
        QVERIFY2(std::fabs(columns[1].toDouble() - expected) < 0.02 * expected,
                 qPrintable(lines[line - 1]));
    }
    // Every data line was matched to a fitted micrograph: no extra rows.
    QCOMPARE(line, lines.size());
    // The averages file beside the summary has six data lines per fitted micrograph.
    QCOMPARE(
        dataLines(QString(out).replace(QLatin1String(".txt"), QLatin1String("_avrot.txt"))).size(),
        6 * lines.size());
    // Every micrograph of the call, broken ones included, has a "# Micrograph" line in the
    // summary.
    QCOMPARE(namedMicrographs(out).size(), names.size());
    QVERIFY(QFile::exists(star));
}

void TestBatchFit::resumedRunEqualsOneRun_data() {
    QTest::addColumn<QStringList>("first");  // fitted in the first run
    QTest::addColumn<QStringList>("second"); // the call that goes on
    // "kept": how many micrographs of the second call the resumed run reports as in the summary
    // already; a failed "missing" in the first run does not count.
    QTest::addColumn<int>("kept");
    QTest::newRow("two of three done")
        << QStringList{"m1", "m2"} << QStringList{"m1", "m2", "m3"} << 2;
    QTest::newRow("the last one done") << QStringList{"m3"} << QStringList{"m1", "m2", "m3"} << 1;
    QTest::newRow("a broken one is tried again")
        << QStringList{"m1", "missing", "m3"} << QStringList{"m1", "m2", "m3"} << 2;
    QTest::newRow("all done") << QStringList{"m1", "m2", "m3"} << QStringList{"m1", "m2", "m3"}
                              << 3;
}

void TestBatchFit::resumedRunEqualsOneRun() {
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(int, kept);
    // Copies of the micrographs that the resumed run may lose: what it kept it did not read.
    QTemporaryDir work;
    // Paths of micrographs in the run's own folder, e.g. "m2" gives work/m2.mrc.
    const auto paths = [&work](const QStringList& names) {
        QStringList p;
        for (const QString& n : names)
            p << work.filePath(n + QStringLiteral(".mrc"));
        return p;
    };
    // Only the second call's micrographs are copied, so "missing" in the first call has no file.
    for (const QString& n : second)
        QVERIFY(QFile::copy(m_dir.filePath(n + QStringLiteral(".mrc")),
                            work.filePath(n + QStringLiteral(".mrc"))));
    // One thread for both the reference run and the runs compared with it.
    const QStringList one{QStringLiteral("--threads"), QStringLiteral("1")};
    const QString whole = work.filePath(QStringLiteral("whole.txt"));
    // Reference: all of `second` fitted in one run, whose summary, averages and STAR file the
    // resumed run must match byte for byte.
    QCOMPARE(runAberly(fitCall(whole, paths(second),
                               one + QStringList{QStringLiteral("--star"),
                                                 work.filePath(QStringLiteral("whole.star"))}))
                 .code,
             0);

    const QString out = work.filePath(QStringLiteral("resumed.txt"));
    // The first run may end with 1 where `first` names "missing".
    QVERIFY(runAberly(fitCall(out, paths(first), one)).code <= 1);
    // Micrographs in the summary are not read again: replace them by garbage of the same size
    // and time (a run that goes on knows a file by them).
    for (const QString& n : first) {
        // "missing" has no file to garble.
        if (n != QLatin1String("missing"))
            QVERIFY(garble(work.filePath(n + QStringLiteral(".mrc"))));
    }
    const Run r =
        runAberly(fitCall(out, paths(second),
                          one + QStringList{QStringLiteral("--star"),
                                            work.filePath(QStringLiteral("resumed.star"))}));
    // Garbled micrographs must not be read again, or this run would fail on them.
    QVERIFY2(r.code == 0, r.err.constData());
    // e.g. "two of three done": "aberly: 2 of the micrographs are in work/resumed.txt already".
    QVERIFY2(r.err.contains(QStringLiteral("aberly: %1 of the micrographs are in %2 already")
                                .arg(kept)
                                .arg(out)
                                .toUtf8()),
             r.err.constData());
    // Only the micrographs left are fitted in this run: 3 - 2 = 1 for "two of three done".
    const int fitted = int(second.size()) - kept;
    // The "fitted F/F" line must appear exactly when F > 1: "the last one done" fits F = 2 and
    // shows it; F = 1 and F = 0 must not.
    QCOMPARE(r.err.contains(QStringLiteral("aberly: fitted %1/%1").arg(fitted).toUtf8()),
             fitted > 1);
    // Equal bytes mean the resumed summary numbers and orders its rows as the single run does,
    // including the rows kept for micrographs that are now garbage.
    QCOMPARE(contents(out), contents(whole));
    QCOMPARE(contents(work.filePath(QStringLiteral("resumed_avrot.txt"))),
             contents(work.filePath(QStringLiteral("whole_avrot.txt"))));
    QCOMPARE(contents(work.filePath(QStringLiteral("resumed.star"))),
             contents(work.filePath(QStringLiteral("whole.star"))));
}

void TestBatchFit::othersFilesAreNotOverwritten_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a note") << QByteArray("my notes, not to be lost\n");
    QTest::newRow("empty") << QByteArray();
    // Text that looks like a fit summary, and Aberly's own averages header, still do not count as
    // Aberly's fit summary.
    QTest::newRow("a CTFFIND-style summary")
        << QByteArray("# Input file: /data/x.mrc ; Number of micrographs: 1\n"
                      "1.000000 21034.56 20512.25 34.50 0.000000 0.2345 3.8\n");
    QTest::newRow("Aberly's rotational averages")
        << QByteArray("# Aberly 0.1.0: CTF fit rotational averages\n");
}

void TestBatchFit::othersFilesAreNotOverwritten() {
    QFETCH(QByteArray, text);
    const QString out = m_dir.filePath(QStringLiteral("someone.txt"));
    QVERIFY(write(out, text));
    // A stale averages file is removed first, so its absence afterwards shows that the refused run
    // wrote nothing.
    QFile::remove(m_dir.filePath(QStringLiteral("someone_avrot.txt")));
    const Run r = runAberly(fitCall(out, {m_micrographs[0]}));
    // 2 for a refused call; the file must be byte for byte what the test wrote.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(out.toUtf8() + " is there and is not Aberly's fit summary"),
             r.err.constData());
    QCOMPARE(contents(out), text);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("someone_avrot.txt"))));
}

void TestBatchFit::otherSettingsAreFittedAgain() {
    const QString out = m_dir.filePath(QStringLiteral("settings.txt"));
    // A first fit of m2 sets up a summary with the fitCall settings.
    QCOMPARE(runAberly(fitCall(out, {m_micrographs[1]})).code, 0);
    // Only the averages file goes; the summary stays as it was.
    QFile::remove(m_dir.filePath(QStringLiteral("settings_avrot.txt")));
    // The same settings: kept, though its averages are gone: it is fitted again whole.
    Run r = runAberly(fitCall(out, {m_micrographs[1]}));
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains("every micrograph is fitted again"), r.err.constData());
    // The one micrograph's six lines are back in the averages.
    QCOMPARE(dataLines(m_dir.filePath(QStringLiteral("settings_avrot.txt"))).size(), 6);
    // Another voltage: the old results are no results of this call.
    r = runAberly(QStringList{QStringLiteral("--fit"), out, m_micrographs[1],
                              QStringLiteral("--voltage"), QStringLiteral("200"),
                              QStringLiteral("--cs"), QStringLiteral("2.7"),
                              QStringLiteral("--box"), QStringLiteral("256")});
    // The old summary names only this micrograph, so it is replaced rather than refused.
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains("was fitted with other settings"), r.err.constData());
    // The header now records 200 keV, and there is one row, not the old one plus a new one.
    QVERIFY(contents(out).contains("# Acceleration voltage: 200.0 keV"));
    QCOMPARE(dataLines(out).size(), 1);
}

void TestBatchFit::starFileIsReadByRelion() {
    // Relative names, as RELION's project folders have them; the STAR file in the same folder.
    const QString out = QStringLiteral("relion.txt"), star = QStringLiteral("relion.star");
    // QProcess is used directly so the working directory can be set and the names stay relative in
    // the STAR file.
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    // ABERLY_BINARY has to expand to a string literal, the path of the executable started here.
    p.start(QStringLiteral(ABERLY_BINARY),
            fitCall(out, {QStringLiteral("m2.mrc"), QStringLiteral("missing.mrc")},
                    {QStringLiteral("--star"), star, QStringLiteral("--phase-shift")}));
    QVERIFY(p.waitForFinished(120000));
    // 1 for missing.mrc; m2 is fitted and its row kept for the second call.
    QCOMPARE(p.exitCode(), 1);
    // Going on: m1 fitted, m2 kept; the STAR file holds both.
    p.start(QStringLiteral(ABERLY_BINARY),
            fitCall(out, {QStringLiteral("m1.mrc"), QStringLiteral("m2.mrc")},
                    {QStringLiteral("--star"), star, QStringLiteral("--phase-shift")}));
    QVERIFY(p.waitForFinished(120000));
    // Standard error is shown on failure.
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    p.setWorkingDirectory(m_dir.path());
    // relion_star_printtable prints the named columns of one table, a row per line; it is looked
    // up on PATH, and waitForFinished fails the test when it cannot be started.
    p.start(QStringLiteral("relion_star_printtable"),
            {star, QStringLiteral("data_micrographs"), QStringLiteral("rlnMicrographName"),
             QStringLiteral("rlnDefocusU"), QStringLiteral("rlnDefocusV"),
             QStringLiteral("rlnDefocusAngle"), QStringLiteral("rlnPhaseShift"),
             QStringLiteral("rlnOpticsGroup")});
    QVERIFY(p.waitForFinished(30000));
    const QStringList rows =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList summary = dataLines(m_dir.filePath(out));
    // Two rows: the second call names m1 and m2 only, so missing.mrc from the first call is not in
    // either file.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(summary.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList v = rows[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QStringList s = summary[i].split(QLatin1Char(' '));
        QCOMPARE(v.size(), 6);
        // Names as given, relative, in the second call's order: m1, then m2, though m2 was fitted
        // first.
        QCOMPARE(v[0], i == 0 ? QStringLiteral("m1.mrc") : QStringLiteral("m2.mrc"));
        QVERIFY(std::fabs(v[1].toDouble() - s[1].toDouble()) < 0.01);
        QVERIFY(std::fabs(v[2].toDouble() - s[2].toDouble()) < 0.01);
        QVERIFY(std::fabs(v[3].toDouble() - s[3].toDouble()) < 0.01);
        // The summary's fifth column holds the phase shift in radians and RELION's rlnPhaseShift
        // is in degrees: 0.5 must print as 28.6479.
        QVERIFY(std::fabs(v[4].toDouble() - s[4].toDouble() * 180 / M_PI) < 1e-3); // degrees
        // One optics group for every micrograph.
        QCOMPARE(v[5], QStringLiteral("1"));
    }
    p.start(QStringLiteral("relion_star_printtable"),
            {star, QStringLiteral("data_optics"), QStringLiteral("rlnMicrographPixelSize"),
             QStringLiteral("rlnVoltage"), QStringLiteral("rlnSphericalAberration")});
    QVERIFY(p.waitForFinished(30000));
    // The optics table: pixel size 1.2 from the file, 300 kV and 2.7 mm from fitCall, with six
    // decimals each.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).simplified(),
             QStringLiteral("1.200000 300.000000 2.700000"));
}

void TestBatchFit::micrographsFromStarFile() {
    // A RELION project: the list names the micrographs from the project folder; here the list
    // sits in the project folder, as RELION's own Import job's does not, so names are taken
    // from its folder.
    QDir(m_dir.path()).mkpath(QStringLiteral("project/MotionCorr"));
    const QString project = m_dir.filePath(QStringLiteral("project"));
    // m4 is copied first and m1 second, and listed in that order, so the summary's order follows
    // the list.
    for (int i : {3, 0})
        QVERIFY(QFile::copy(m_micrographs[i],
                            project + QStringLiteral("/MotionCorr/m%1.mrc").arg(i + 1)));
    const QString list = project + QStringLiteral("/micrographs.star");
    // Two blocks: data_optics, then data_micrographs, whose rlnMicrographName column names
    // MotionCorr/m4.mrc and MotionCorr/m1.mrc relative to the project folder.
    QVERIFY(write(list, "\n# version 30001\n\ndata_optics\n\nloop_\n_rlnOpticsGroupName #1\n"
                        "_rlnOpticsGroup #2\nopticsGroup1 1\n\n# version 30001\n\n"
                        "data_micrographs\n\nloop_\n_rlnMicrographName #1\n_rlnOpticsGroup #2\n"
                        "MotionCorr/m4.mrc 1\nMotionCorr/m1.mrc 1\n"));
    const QString out = m_dir.filePath(QStringLiteral("fromstar.txt"));
    const Run r = runAberly(fitCall(out, {list}));
    QVERIFY2(r.code == 0, r.err.constData());
    // Named in the summary as the list names them.
    QCOMPARE(namedMicrographs(out), (QStringList{QStringLiteral("MotionCorr/m4.mrc"),
                                                 QStringLiteral("MotionCorr/m1.mrc")}));
    const QStringList lines = dataLines(out);
    QCOMPARE(lines.size(), 2);
    // The first row is m4, simulated at 24000 Å: within 2 %, 480 Å.
    QVERIFY(std::fabs(lines[0].split(QLatin1Char(' '))[1].toDouble() - 24000) < 480);
    // A list that is no list: refused before anything is fitted.
    const QString bad = m_dir.filePath(QStringLiteral("particles.star"));
    // A particles table: rlnImageName but no rlnMicrographName column.
    QVERIFY(write(bad, "data_particles\nloop_\n_rlnImageName #1\n1@a.mrcs\n"));
    const Run refused = runAberly(fitCall(m_dir.filePath(QStringLiteral("bad.txt")), {bad}));
    // Refused with 2, and bad.txt is never created.
    QCOMPARE(refused.code, 2);
    QVERIFY2(refused.err.contains("no table with the column _rlnMicrographName"),
             refused.err.constData());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bad.txt"))));
}

void TestBatchFit::quotedPatterns_data() {
    QTest::addColumn<QString>("pattern");   // in the folder "glob"
    QTest::addColumn<QStringList>("names"); // the micrographs named, in order
    // "*" and "?" both match g_a and g_b, which come in name order, though g_b was copied first.
    QTest::newRow("*") << QStringLiteral("g_*.mrc") << QStringList{"g_a.mrc", "g_b.mrc"};
    QTest::newRow("?") << QStringLiteral("g_?.mrc") << QStringList{"g_a.mrc", "g_b.mrc"};
    QTest::newRow("[...]") << QStringLiteral("g_[b].mrc") << QStringList{"g_b.mrc"};
    // A file literally named odd[1].mrc is taken by that name; odd1.mrc, which "[1]" as a pattern
    // would match, is not fitted.
    QTest::newRow("a file of that very name is no pattern")
        << QStringLiteral("odd[1].mrc") << QStringList{"odd[1].mrc"};
    QTest::newRow("nothing matches: reported as not found")
        << QStringLiteral("none_*.mrc") << QStringList{"none_*.mrc"};
}

void TestBatchFit::quotedPatterns() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    const QString folder = m_dir.filePath(QStringLiteral("glob"));
    // The first row creates and fills the folder; the later rows of this data set reuse it.
    if (!QFileInfo::exists(folder)) {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("glob")));
        QVERIFY(QFile::copy(m_micrographs[0], folder + QStringLiteral("/g_b.mrc")));
        QVERIFY(QFile::copy(m_micrographs[1], folder + QStringLiteral("/g_a.mrc")));
        QVERIFY(QFile::copy(m_micrographs[2], folder + QStringLiteral("/odd[1].mrc")));
        QVERIFY(QFile::copy(m_micrographs[3], folder + QStringLiteral("/odd1.mrc")));
    }
    const QString out = m_dir.filePath(QStringLiteral("glob.txt"));
    // Earlier output of this test is removed, so each row starts with no summary to resume from or
    // be refused by.
    QFile::remove(out);
    QFile::remove(m_dir.filePath(QStringLiteral("glob_avrot.txt")));
    // The pattern reaches aberly as one unexpanded argument, as a quoted pattern does from a
    // shell.
    const Run r = runAberly(fitCall(out, {folder + QLatin1Char('/') + pattern}));
    const bool found = !pattern.startsWith(QLatin1String("none"));
    QCOMPARE(r.code, found ? 0 : 1);
    if (!found) {
        // An unmatched pattern is reported under its literal text as not found, with exit 1.
        QVERIFY2(r.err.contains(folder.toUtf8() + "/none_*.mrc: not found"), r.err.constData());
        QVERIFY(!QFile::exists(out)); // nothing is written
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("glob_avrot.txt"))));
        return;
    }
    QStringList expected;
    for (const QString& n : names)
        expected << folder + QLatin1Char('/') + n;
    QCOMPARE(namedMicrographs(out), expected);
}

namespace {

// The process's threads now (Linux).
int threadCount() {
    // Linux's per-process status file; -1 where it cannot be opened or has no Threads line, which
    // the test turns into a skip.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // "Threads:" is eight characters long, so "Threads:\t5" gives 5 after mid(8) and trimming.
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

} // namespace

void TestBatchFit::threadsStayWithinTheCores_data() {
    QTest::addColumn<int>("cores");
    QTest::newRow("one core") << 1;
    QTest::newRow("two cores") << 2;
    QTest::newRow("three cores, four micrographs") << 3;
}

// Micrographs fitted at once times each fit's own threads: never more threads than cores, however
// many the machine has.
void TestBatchFit::threadsStayWithinTheCores() {
    QFETCH(int, cores);
    if (threadCount() < 0)
        QSKIP("no /proc/self/status to count threads in");
    std::atomic<bool> stop{false};
    std::atomic<int> most{0};
    // Polls every 200 µs, keeping the highest thread count seen during the job; the watcher is
    // itself one of the threads counted.
    std::thread watch([&] {
        while (!stop) {
            most = std::max(most.load(), threadCount());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // A short wait so the watcher thread exists when the baseline is taken.
    QTest::qWait(20);
    const int before = threadCount(); // this thread and the watch
    FitSettings s;
    s.voltage = 300;
    s.cs = 2.7;
    s.box = 256;
    FitJobOptions options;
    options.cores = cores;
    // The job runs in this process, so its threads show up in /proc/self/status.
    const FitJobOutcome o =
        runFitJob(m_micrographs, s, m_dir.filePath(QStringLiteral("cores.txt")), {}, options);
    stop = true;
    watch.join();
    // No problems reported: all four micrographs were fitted.
    QCOMPARE(o.problems, QStringList());
    // One core: the fit runs on the calling thread alone; more: the calling thread waits while
    // at most `cores` threads fit.
    QVERIFY2(most - before <= (cores > 1 ? cores : 0),
             qPrintable(QStringLiteral("%1 threads at most, %2 before").arg(most).arg(before)));
}

namespace {

// Copies of the micrographs m1 ... m4, in turn, as s1 ... sN in folder.
QStringList copies(const QStringList& micrographs, const QString& folder, int n) {
    QStringList files;
    for (int i = 0; i < n; ++i) {
        files << folder + QStringLiteral("/s%1.mrc").arg(i + 1);
        // Copies cycle through the originals: with four micrographs and n = 6, s5 and s6 are
        // copies of m1 and m2; a failed copy returns an empty list, which the caller's size check
        // catches.
        if (!QFile::copy(micrographs[i % micrographs.size()], files.last()))
            return {};
    }
    return files;
}

// Every data line of a summary has its ten columns, and the file ends with a whole line.
bool wholeRows(const QString& summary) {
    const QByteArray bytes = contents(summary);
    // An empty or missing file counts as whole; otherwise the last byte has to be a newline, so a
    // half-written row fails.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return false;
    for (const QString& l : dataLines(summary)) {
        // Ten space-separated columns in each summary row.
        if (l.split(QLatin1Char(' ')).size() != 10)
            return false;
    }
    return true;
}

} // namespace

void TestBatchFit::stoppedRunKeepsWhatItFitted_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("code"); // the exit status; -1: killed
    // 143 and 130 are 128 plus the signal number (15 and 2), a shell's exit status for a process
    // ended by that signal; SIGKILL cannot be caught, so only a crash exit is checked.
    QTest::newRow("SIGTERM: a cluster's time limit") << int(SIGTERM) << 143;
    QTest::newRow("SIGINT: Ctrl+C") << int(SIGINT) << 130;
    QTest::newRow("SIGKILL, the last rows cut short") << int(SIGKILL) << -1;
}

// A run stopped after some micrographs keeps them, each row whole, and the same command run
// again writes what one run that was not stopped writes.
void TestBatchFit::stoppedRunKeepsWhatItFitted() {
    QFETCH(int, signal);
    QFETCH(int, code);
    QTemporaryDir work;
    // Six copies, so the run is still fitting when the second row appears.
    const int n = 6;
    const QStringList files = copies(m_micrographs, work.path(), n);
    QCOMPARE(files.size(), n);
    const QStringList one{QStringLiteral("--threads"), QStringLiteral("1")};
    const QString whole = work.filePath(QStringLiteral("whole.txt"));
    // The reference: all six fitted in one run that is never stopped.
    QCOMPARE(runAberly(fitCall(whole, files, one)).code, 0);

    const QString out = work.filePath(QStringLiteral("run.txt"));
    const QString averages = work.filePath(QStringLiteral("run_avrot.txt"));
    QProcess p;
    p.start(QStringLiteral(ABERLY_BINARY), fitCall(out, files, one));
    QVERIFY(p.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // The rows come as the micrographs are fitted, each whole whenever it is read.
    while (dataLines(out).size() < 2 && p.state() == QProcess::Running &&
           clock.elapsed() < 120000) {
        QVERIFY2(wholeRows(out), contents(out).constData());
        p.waitForFinished(10);
    }
    // A run that ended on its own would leave the signal nothing to stop.
    QVERIFY2(p.state() == QProcess::Running, "the run ended before it was stopped");
    // The signal goes to QProcess's process id; 0 means it was sent.
    QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    const int kept = int(dataLines(out).size());
    // At least the two rows seen before the signal, and fewer than all six.
    QVERIFY2(kept >= 2 && kept < n, err.constData());
    QVERIFY2(wholeRows(out), contents(out).constData());
    const int averageRows = int(dataLines(averages).size());
    if (code >= 0) {
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), code);
        QVERIFY2(err.contains(QStringLiteral("aberly: stopped by %1: %2 of %3 micrographs fitted "
                                             "are in %4; run the same command again to go on")
                                  .arg(signal == SIGINT ? "SIGINT" : "SIGTERM")
                                  .arg(kept)
                                  .arg(n)
                                  .arg(out)
                                  .toUtf8()),
                 err.constData());
        // After a caught signal the averages hold exactly six lines for each kept row.
        QCOMPARE(averageRows, 6 * kept);
    } else {
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        // The averages are written before their summary line: one micrograph's may be ahead.
        QVERIFY(averageRows == 6 * kept || averageRows == 6 * kept + 6);
        // As if the kill came while a micrograph's lines were being written.
        QFile summary(out), rows(averages);
        QVERIFY(summary.open(QIODevice::Append) && rows.open(QIODevice::Append));
        // Appends a header and the cut-off row "6.000000 2103" with no newline, plus a partial
        // averages line; the run below must drop both and still match the reference.
        summary.write("# Micrograph 6: " + files[5].toUtf8() +
                      " ; pixel size: 1.2000 Angstroms ; frames: 1\n6.000000 2103");
        rows.write("0 0.0032552 0.0065");
    }
    // The same command again: kept rows are reused, the rest fitted, and both files must equal the
    // reference byte for byte.
    const Run r = runAberly(fitCall(out, files, one));
    QVERIFY2(r.code == 0, r.err.constData());
    QVERIFY2(r.err.contains(QStringLiteral("aberly: %1 of the micrographs are in %2 already")
                                .arg(kept)
                                .arg(out)
                                .toUtf8()),
             r.err.constData());
    QCOMPARE(contents(out), contents(whole));
    QCOMPARE(contents(averages), contents(work.filePath(QStringLiteral("whole_avrot.txt"))));
}

void TestBatchFit::earlierResultsAreNotDropped_data() {
    QTest::addColumn<QStringList>("more");  // this call's options beyond the first's
    QTest::addColumn<bool>("exported");     // the summary is a results table exported
    QTest::addColumn<QStringList>("named"); // this call's micrographs, of m1 m2 m3
    QTest::addColumn<QString>("said");
    // 0.1 differs from the first run's amplitude contrast, given in the messages as 0.070.
    const QStringList contrast{QStringLiteral("--amplitude-contrast"), QStringLiteral("0.1")};
    QTest::newRow("same settings, one more micrograph: the others kept after it")
        << QStringList{} << false << QStringList{"m4"}
        << "3 micrographs of %1 not named this time are kept after the others";
    QTest::newRow("other settings, one micrograph named: refused")
        << contrast << false << QStringList{"m2"}
        << "%1 was fitted with other settings (amplitude contrast: 0.070 there, 0.100 now) and "
           "holds the fits of 2 micrographs this call does not name (%2/m1.mrc, %2/m3.mrc): it "
           "is left as it is";
    QTest::newRow("other settings, all named: fitted again, the rows replaced said")
        << contrast << false << QStringList{"m3", "m1", "m2"}
        << "%1 was fitted with other settings (amplitude contrast: 0.070 there, 0.100 now): "
           "every micrograph is fitted again and its rows of %2/m1.mrc, %2/m2.mrc, %2/m3.mrc "
           "are replaced";
    QTest::newRow("a results table exported, one micrograph more: refused")
        << QStringList{} << true << QStringList{"m4"}
        << "and holds the fits of 3 micrographs this call does not name (%2/m1.mrc, "
           "%2/m2.mrc, %2/m3.mrc): it is left as it is";
}

// A summary's rows are kept, replaced by this call's fits (and said), or the call is refused:
// never dropped without a word.
void TestBatchFit::earlierResultsAreNotDropped() {
    QFETCH(QStringList, more);
    QFETCH(bool, exported);
    QFETCH(QStringList, named);
    QFETCH(QString, said);
    QTemporaryDir work;
    const auto paths = [&](const QStringList& names) {
        QStringList p;
        for (const QString& n : names)
            p << work.filePath(n + QStringLiteral(".mrc"));
        return p;
    };
    for (int i = 0; i < 4; ++i)
        QVERIFY(QFile::copy(m_micrographs[i], work.filePath(QStringLiteral("m%1.mrc").arg(i + 1))));
    const QString out = work.filePath(QStringLiteral("out.txt"));
    // The first run fits m1, m2 and m3 with the fitCall settings.
    QCOMPARE(runAberly(fitCall(out, paths({"m1", "m2", "m3"}))).code, 0);
    if (exported) {
        // Read as a results table and written back by writeFitResults, with the averages removed,
        // out.txt becomes an exported table rather than the run's own summary.
        const FitResultsRead table = readFitResults(out);
        QCOMPARE(table.error, QString());
        QFile::remove(out);
        QFile::remove(work.filePath(QStringLiteral("out_avrot.txt")));
        QCOMPARE(writeFitResults(out, table.table), QString());
    }
    const QByteArray before = contents(out);
    const Run r = runAberly(fitCall(out, paths(named), more));
    // "%1" becomes the summary's path and "%2" the work folder, so "%2/m1.mrc" reads work/m1.mrc.
    said.replace(QLatin1String("%1"), out).replace(QLatin1String("%2"), work.path());
    QVERIFY2(r.err.contains(said.toUtf8()), r.err.constData());
    // 2 means refused: the file has to be exactly what it was before the call.
    if (r.code == 2) {
        QCOMPARE(contents(out), before);
        return;
    }
    QVERIFY2(r.code == 0, r.err.constData());
    // Expected order: this call's micrographs first, then the earlier ones it does not name; {m4}
    // gives m4, m1, m2, m3.
    QStringList all = paths(named);
    for (const QString& p : paths({"m1", "m2", "m3"})) {
        if (!all.contains(p))
            all << p;
    }
    QCOMPARE(namedMicrographs(out), all);
    QCOMPARE(dataLines(out).size(), all.size());
}

void TestBatchFit::resumeComparesEverySetting_data() {
    QTest::addColumn<QStringList>("first");  // the first call's options beyond fitCall's
    QTest::addColumn<QStringList>("second"); // the second call's
    QTest::addColumn<QString>("said");       // "": kept
    const QString other = QStringLiteral("was fitted with other settings (%1 there, %2 now)");
    // Every row made by this lambda runs the first call with fitCall's options alone and changes
    // one setting in the second.
    const auto row = [&](const char* name, const QStringList& second, const QString& said) {
        QTest::newRow(name) << QStringList{} << second << said;
    };
    row("nothing changed", {}, QString());
    // The message gives the old setting in the header's wording and the new value, e.g.
    // "(Acceleration voltage: 300.0 keV there, 200.0 keV now)".
    row("voltage", {"--voltage", "200"}, other.arg("Acceleration voltage: 300.0 keV", "200.0 keV"));
    row("C3", {"--cs", "2.0"}, other.arg("spherical aberration: 2.70 mm", "2.00 mm"));
    row("amplitude contrast", {"--amplitude-contrast", "0.1"},
        other.arg("amplitude contrast: 0.070", "0.100"));
    row("box", {"--box", "384"}, other.arg("Box size: 256 pixels", "384 pixels"));
    // The high-resolution end changes from the 5.0 Å of the first run to 6.0 Å.
    row("resolution range", {"--resolution", "30:6"},
        other.arg("max. res.: 5.0 Angstroms", "6.0 Angstroms"));
    // The largest defocus searched changes from 50000 Å to 40000 Å.
    row("defocus range", {"--defocus", "3000:40000"},
        other.arg("max. def.: 50000.0 Angstroms", "40000.0 Angstroms"));
    row("phase shift", {"--phase-shift"}, other.arg("phase shift fitted: no", "yes"));
    row("astigmatism restraint", {"--restrain-astigmatism", "500"},
        other.arg("astigmatism restrained to: none", "500.0 Angstroms"));
    // With a pixel size given on both calls, a different one is named with --pixel and the new
    // value; the same one keeps the row.
    QTest::newRow("pixel size given")
        << QStringList{"--pixel", "1.2"} << QStringList{"--pixel", "1.25"}
        << QStringLiteral("were fitted with another pixel size and are fitted again with "
                          "--pixel 1.2500");
    QTest::newRow("the same pixel size given")
        << QStringList{"--pixel", "1.2"} << QStringList{"--pixel", "1.2"} << QString();
}

// A run goes on from a summary only when every setting is the same: each changed in turn.
void TestBatchFit::resumeComparesEverySetting() {
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, said);
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("out.txt"));
    const QString micrograph = work.filePath(QStringLiteral("m1.mrc"));
    QVERIFY(QFile::copy(m_micrographs[0], micrograph));
    // The second call's options replace the first's of the same name.
    QStringList call = fitCall(out, {micrograph}, first);
    // An option already in the call has its value replaced, so --voltage 300 becomes --voltage
    // 200; an absent one is appended with its value, or alone when it takes none, as --phase-shift
    // does.
    for (int i = 0; i < second.size(); ++i) {
        if (!second[i].startsWith(QLatin1String("--")))
            continue;
        const int at = int(call.indexOf(second[i]));
        const bool value = i + 1 < second.size() && !second[i + 1].startsWith(QLatin1String("--"));
        if (at >= 0 && value)
            call[at + 1] = second[i + 1];
        else if (at < 0)
            call << (value ? second.mid(i, 2) : second.mid(i, 1));
    }
    // The first run uses fitCall and `first` only, not the merged call.
    QCOMPARE(runAberly(fitCall(out, {micrograph}, first)).code, 0);
    const Run r = runAberly(call);
    QVERIFY2(r.code == 0, r.err.constData());
    // The resume message must appear exactly when the row expects no change.
    const bool kept = r.err.contains("1 of the micrographs are in");
    QVERIFY2(kept == said.isEmpty(), r.err.constData());
    QVERIFY2(r.err.contains(said.toUtf8()), r.err.constData());
}

// A micrograph replaced at the same path (another image, another pixel size) is fitted again.
void TestBatchFit::replacedMicrographIsFittedAgain() {
    QTemporaryDir work;
    const QString micrograph = work.filePath(QStringLiteral("m.mrc"));
    const QString out = work.filePath(QStringLiteral("out.txt"));
    QVERIFY(QFile::copy(m_micrographs[0], micrograph));
    QCOMPARE(runAberly(fitCall(out, {micrograph})).code, 0);
    // Kept so the replacement can be given a time 60 s later.
    const QDateTime modified = QFileInfo(micrograph).lastModified();
    // Another micrograph of the same size in bytes, at another pixel size; then the same time.
    Simulation s;
    s.size = 512;
    s.pixelSize = 1.5;
    s.defocus1 = m_defocus[3];
    s.defocus2 = m_defocus[3] - 800;
    s.signal = 3;
    const QByteArray other = mrcBytes(simulatedMicrograph(s), 2);
    // The replacement has the same number of bytes, so only the time and content set it apart.
    QCOMPARE(other.size(), int(QFileInfo(micrograph).size()));
    {
        QFile f(micrograph);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(other) == other.size());
        // The time moves 60 s on: the same size at another time makes the file another one.
        QVERIFY(f.setFileTime(modified.addSecs(60), QFileDevice::FileModificationTime));
    }
    const Run r = runAberly(fitCall(out, {micrograph}));
    QVERIFY2(r.code == 0, r.err.constData());
    // The message counts the micrographs that are no longer the files fitted.
    QVERIFY2(r.err.contains("1 micrographs are not the files fitted there"), r.err.constData());
    const QStringList lines = dataLines(out);
    QCOMPARE(lines.size(), 1);
    // The new fit follows the replacement: within 500 Å of 24000 Å, with the header now giving 1.5
    // Å.
    QVERIFY2(std::fabs(lines[0].split(QLatin1Char(' '))[1].toDouble() - m_defocus[3]) < 500,
             qPrintable(lines[0]));
    QVERIFY(contents(out).contains(" ; pixel size: 1.5000 Angstroms"));
}

void TestBatchFit::sameMicrographTwiceIsFittedOnce() {
    const QString out = m_dir.filePath(QStringLiteral("twice.txt"));
    QFile::remove(out);
    // "/./m1.mrc" is another spelling of m1's path; the run must see that it is the same file.
    const QString again = m_dir.path() + QStringLiteral("/./m1.mrc");
    const Run r = runAberly(fitCall(out, {m_micrographs[0], m_micrographs[1], again}));
    QVERIFY2(r.code == 0, r.err.constData());
    QVERIFY2(r.err.contains("given more than once, fitted once: " + again.toUtf8()),
             r.err.constData());
    // Named once each, in the order first given; the second spelling is dropped.
    QCOMPARE(namedMicrographs(out), m_micrographs.mid(0, 2));
    QCOMPARE(dataLines(out).size(), 2);
}

// A named pipe waits for a writer when it is opened: it is refused, not opened.
void TestBatchFit::namedPipeIsRefusedAtOnce() {
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.mrc"));
    QFile::remove(pipe);
    // mkfifo makes a FIFO; opening it to read would block until a writer came, and none does here.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString out = m_dir.filePath(QStringLiteral("pipe.txt"));
    const Run r = runAberly(fitCall(out, {pipe, m_micrographs[0]}));
    QFile::remove(pipe);
    // 1 because the pipe is refused, while m1 is still fitted: one row.
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(pipe.toUtf8() + ": is not a plain file"), r.err.constData());
    QCOMPARE(dataLines(out).size(), 1);
}

// No QApplication is needed, since nothing here makes widgets.
QTEST_GUILESS_MAIN(TestBatchFit)
#include "tst_batchfit.moc"
