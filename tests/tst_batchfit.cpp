// aberly --fit on many micrographs as a facility runs it: results in the order given past a
// broken micrograph, a run that goes on from its own summary (and refuses to overwrite anyone
// else's file), RELION's STAR file written and read, and micrographs named by a micrographs.star
// or a quoted pattern.
#include "FitJob.h"
#include "MicrographFile.h"
#include "MicrographFit.h"
#include "MrcFile.h"
#include "RunAberly.h"
#include "SimulatedMicrograph.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace aberly;

class TestBatchFit : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QStringList m_micrographs; // m1 ... m4, defocus 1 12000, 16000, 20000, 24000 Å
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
};

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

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
    QStringList names;
    for (const QString& l : QString::fromUtf8(contents(file)).split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("# Micrograph ")))
            names << l.section(QLatin1String(": "), 1).section(QLatin1String(" ; "), 0, 0);
    }
    return names;
}

QStringList fitCall(const QString& out, const QStringList& micrographs,
                    const QStringList& more = {}) {
    return QStringList{QStringLiteral("--fit"), out} + micrographs +
           QStringList{QStringLiteral("--voltage"), QStringLiteral("300"),
                       QStringLiteral("--cs"),      QStringLiteral("2.7"),
                       QStringLiteral("--box"),     QStringLiteral("256")} +
           more;
}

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
    QVERIFY(m_dir.isValid());
    for (int i = 0; i < 4; ++i) {
        m_defocus << 12000 + 4000 * i;
        m_micrographs << m_dir.filePath(QStringLiteral("m%1.mrc").arg(i + 1));
        QCOMPARE(writeMicrographBytes(m_micrographs.last(),
                                      mrcBytes(simulated(m_defocus.last(), unsigned(i + 1)), 2)),
                 QString());
    }
    QVERIFY(write(m_dir.filePath(QStringLiteral("garbage.mrc")), QByteArray(4000, 'x')));
    // The same micrograph with no cell in its header, and one too small for a spectrum.
    QByteArray unsized = mrcBytes(simulated(m_defocus.first(), 9), 2);
    unsized.replace(40, 12, QByteArray(12, '\0'));
    QCOMPARE(writeMicrographBytes(m_dir.filePath(QStringLiteral("unsized.mrc")), unsized),
             QString());
    Micrograph tiny;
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
    QTest::newRow("cancelled") << "m1" << 0.0 << 5.0 << true << int(F::Spectrum) << 1.2
                               << toSpectrum;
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
    const QString path = m_dir.filePath(name + QStringLiteral(".mrc"));
    FitSettings settings;
    settings.pixelSize = pixel;
    settings.box = 256;
    settings.highResolution = highResolution;
    QStringList seen;
    const std::atomic<bool> cancel{cancelled};
    MicrographFitHooks hooks;
    hooks.noPixelSize = QStringLiteral("say it");
    hooks.cancel = &cancel;
    hooks.stageDone = [&seen](const char* stage) { seen << QString::fromUtf8(stage); };
    const MicrographFit fit = fitMicrograph(path, settings, hooks);
    const FittedMicrograph& m = fit.micrograph;
    QCOMPARE(int(fit.failure), failure);
    QVERIFY2(std::abs(fit.pixelSize - fittedPixel) < 1e-6,
             qPrintable(QString::number(fit.pixelSize)));
    QCOMPARE(seen, stages);
    QCOMPARE(m.file, path);
    if (failure == int(MicrographFitFailure::None)) {
        QVERIFY2(m.result.error.isEmpty(), qPrintable(m.result.error));
        QCOMPARE(m.result.pixelSize, fit.pixelSize);
        QVERIFY(std::abs(m.result.ctf.defocus1 - m_defocus.first()) < 300);
        return;
    }
    QVERIFY2(m.result.error.startsWith(path + QStringLiteral(": ")), qPrintable(m.result.error));
    if (failure == int(MicrographFitFailure::PixelSize))
        QCOMPARE(m.result.error, path + QStringLiteral(": say it"));
}

void TestBatchFit::resultsInOrderPastBrokenMicrographs_data() {
    QTest::addColumn<QStringList>("names"); // m1 ... m4, or a broken one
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
    const QString star = QString(out).replace(QLatin1String(".txt"), QLatin1String(".star"));
    const Run r = runAberly(fitCall(out, files, {QStringLiteral("--star"), star}));
    const bool broken =
        names.contains(QStringLiteral("missing")) || names.contains(QStringLiteral("garbage"));
    QCOMPARE(r.code, broken ? 1 : 0);
    // Standard error is no terminal here: one plain line per micrograph.
    for (int i = 1; i <= files.size(); ++i)
        QVERIFY2(r.err.contains(
                     QStringLiteral("aberly: fitted %1/%2 (").arg(i).arg(files.size()).toUtf8()),
                 r.err.constData());
    const QStringList lines = dataLines(out);
    int line = 0;
    for (int i = 0; i < names.size(); ++i) {
        if (!names[i].startsWith(QLatin1Char('m')) || names[i] == QLatin1String("missing")) {
            QVERIFY2(r.err.contains(files[i].toUtf8() + ": "), r.err.constData());
            continue;
        }
        QVERIFY(line < lines.size());
        const QStringList columns = lines[line++].split(QLatin1Char(' '));
        QCOMPARE(columns[0].toDouble(), double(i + 1)); // its place in the call
        const double expected = m_defocus[names[i].mid(1).toInt() - 1];
        QVERIFY2(std::fabs(columns[1].toDouble() - expected) < 0.02 * expected,
                 qPrintable(lines[line - 1]));
    }
    QCOMPARE(line, lines.size());
    QCOMPARE(
        dataLines(QString(out).replace(QLatin1String(".txt"), QLatin1String("_avrot.txt"))).size(),
        6 * lines.size());
    QCOMPARE(namedMicrographs(out).size(), names.size());
    QVERIFY(QFile::exists(star));
}

void TestBatchFit::resumedRunEqualsOneRun_data() {
    QTest::addColumn<QStringList>("first");  // fitted in the first run
    QTest::addColumn<QStringList>("second"); // the call that goes on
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
    const auto paths = [&work](const QStringList& names) {
        QStringList p;
        for (const QString& n : names)
            p << work.filePath(n + QStringLiteral(".mrc"));
        return p;
    };
    for (const QString& n : second)
        QVERIFY(QFile::copy(m_dir.filePath(n + QStringLiteral(".mrc")),
                            work.filePath(n + QStringLiteral(".mrc"))));
    const QStringList one{QStringLiteral("--threads"), QStringLiteral("1")};
    const QString whole = work.filePath(QStringLiteral("whole.txt"));
    QCOMPARE(runAberly(fitCall(whole, paths(second),
                               one + QStringList{QStringLiteral("--star"),
                                                 work.filePath(QStringLiteral("whole.star"))}))
                 .code,
             0);

    const QString out = work.filePath(QStringLiteral("resumed.txt"));
    QVERIFY(runAberly(fitCall(out, paths(first), one)).code <= 1);
    // Micrographs in the summary are not read again: replace them by garbage.
    for (const QString& n : first) {
        if (n != QLatin1String("missing")) {
            QFile::remove(work.filePath(n + QStringLiteral(".mrc")));
            QVERIFY(write(work.filePath(n + QStringLiteral(".mrc")), "broken"));
        }
    }
    const Run r =
        runAberly(fitCall(out, paths(second),
                          one + QStringList{QStringLiteral("--star"),
                                            work.filePath(QStringLiteral("resumed.star"))}));
    QVERIFY2(r.code == 0, r.err.constData());
    QVERIFY2(r.err.contains(QStringLiteral("aberly: %1 of the micrographs are in %2 already")
                                .arg(kept)
                                .arg(out)
                                .toUtf8()),
             r.err.constData());
    const int fitted = int(second.size()) - kept;
    QCOMPARE(r.err.contains(QStringLiteral("aberly: fitted %1/%1").arg(fitted).toUtf8()),
             fitted > 1);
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
    QFile::remove(m_dir.filePath(QStringLiteral("someone_avrot.txt")));
    const Run r = runAberly(fitCall(out, {m_micrographs[0]}));
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(out.toUtf8() + " is there and is not Aberly's fit summary"),
             r.err.constData());
    QCOMPARE(contents(out), text);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("someone_avrot.txt"))));
}

void TestBatchFit::otherSettingsAreFittedAgain() {
    const QString out = m_dir.filePath(QStringLiteral("settings.txt"));
    QCOMPARE(runAberly(fitCall(out, {m_micrographs[1]})).code, 0);
    QFile::remove(m_dir.filePath(QStringLiteral("settings_avrot.txt")));
    // The same settings: kept, though its averages are gone: it is fitted again whole.
    Run r = runAberly(fitCall(out, {m_micrographs[1]}));
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains("every micrograph is fitted again"), r.err.constData());
    QCOMPARE(dataLines(m_dir.filePath(QStringLiteral("settings_avrot.txt"))).size(), 6);
    // Another voltage: the old results are no results of this call.
    r = runAberly(QStringList{QStringLiteral("--fit"), out, m_micrographs[1],
                              QStringLiteral("--voltage"), QStringLiteral("200"),
                              QStringLiteral("--cs"), QStringLiteral("2.7"),
                              QStringLiteral("--box"), QStringLiteral("256")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains("was fitted with other settings"), r.err.constData());
    QVERIFY(contents(out).contains("# Acceleration voltage: 200.0 keV"));
    QCOMPARE(dataLines(out).size(), 1);
}

void TestBatchFit::starFileIsReadByRelion() {
    // Relative names, as RELION's project folders have them; the STAR file in the same folder.
    const QString out = QStringLiteral("relion.txt"), star = QStringLiteral("relion.star");
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(QStringLiteral(ABERLY_BINARY),
            fitCall(out, {QStringLiteral("m2.mrc"), QStringLiteral("missing.mrc")},
                    {QStringLiteral("--star"), star, QStringLiteral("--phase-shift")}));
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 1);
    // Going on: m1 fitted, m2 kept; the STAR file holds both.
    p.start(QStringLiteral(ABERLY_BINARY),
            fitCall(out, {QStringLiteral("m1.mrc"), QStringLiteral("m2.mrc")},
                    {QStringLiteral("--star"), star, QStringLiteral("--phase-shift")}));
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    p.setWorkingDirectory(m_dir.path());
    p.start(QStringLiteral("relion_star_printtable"),
            {star, QStringLiteral("data_micrographs"), QStringLiteral("rlnMicrographName"),
             QStringLiteral("rlnDefocusU"), QStringLiteral("rlnDefocusV"),
             QStringLiteral("rlnDefocusAngle"), QStringLiteral("rlnPhaseShift"),
             QStringLiteral("rlnOpticsGroup")});
    QVERIFY(p.waitForFinished(30000));
    const QStringList rows =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList summary = dataLines(m_dir.filePath(out));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(summary.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList v = rows[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QStringList s = summary[i].split(QLatin1Char(' '));
        QCOMPARE(v.size(), 6);
        QCOMPARE(v[0], i == 0 ? QStringLiteral("m1.mrc") : QStringLiteral("m2.mrc"));
        QVERIFY(std::fabs(v[1].toDouble() - s[1].toDouble()) < 0.01);
        QVERIFY(std::fabs(v[2].toDouble() - s[2].toDouble()) < 0.01);
        QVERIFY(std::fabs(v[3].toDouble() - s[3].toDouble()) < 0.01);
        QVERIFY(std::fabs(v[4].toDouble() - s[4].toDouble() * 180 / M_PI) < 1e-3); // degrees
        QCOMPARE(v[5], QStringLiteral("1"));
    }
    p.start(QStringLiteral("relion_star_printtable"),
            {star, QStringLiteral("data_optics"), QStringLiteral("rlnMicrographPixelSize"),
             QStringLiteral("rlnVoltage"), QStringLiteral("rlnSphericalAberration")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).simplified(),
             QStringLiteral("1.200000 300.000000 2.700000"));
}

void TestBatchFit::micrographsFromStarFile() {
    // A RELION project: the list names the micrographs from the project folder; here the list
    // sits in the project folder, as RELION's own Import job's does not, so names are taken
    // from its folder.
    QDir(m_dir.path()).mkpath(QStringLiteral("project/MotionCorr"));
    const QString project = m_dir.filePath(QStringLiteral("project"));
    for (int i : {3, 0})
        QVERIFY(QFile::copy(m_micrographs[i],
                            project + QStringLiteral("/MotionCorr/m%1.mrc").arg(i + 1)));
    const QString list = project + QStringLiteral("/micrographs.star");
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
    QVERIFY(std::fabs(lines[0].split(QLatin1Char(' '))[1].toDouble() - 24000) < 480);
    // A list that is no list: refused before anything is fitted.
    const QString bad = m_dir.filePath(QStringLiteral("particles.star"));
    QVERIFY(write(bad, "data_particles\nloop_\n_rlnImageName #1\n1@a.mrcs\n"));
    const Run refused = runAberly(fitCall(m_dir.filePath(QStringLiteral("bad.txt")), {bad}));
    QCOMPARE(refused.code, 2);
    QVERIFY2(refused.err.contains("no table with the column _rlnMicrographName"),
             refused.err.constData());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bad.txt"))));
}

void TestBatchFit::quotedPatterns_data() {
    QTest::addColumn<QString>("pattern");   // in the folder "glob"
    QTest::addColumn<QStringList>("names"); // the micrographs named, in order
    QTest::newRow("*") << QStringLiteral("g_*.mrc") << QStringList{"g_a.mrc", "g_b.mrc"};
    QTest::newRow("?") << QStringLiteral("g_?.mrc") << QStringList{"g_a.mrc", "g_b.mrc"};
    QTest::newRow("[...]") << QStringLiteral("g_[b].mrc") << QStringList{"g_b.mrc"};
    QTest::newRow("a file of that very name is no pattern")
        << QStringLiteral("odd[1].mrc") << QStringList{"odd[1].mrc"};
    QTest::newRow("nothing matches: reported as not found")
        << QStringLiteral("none_*.mrc") << QStringList{"none_*.mrc"};
}

void TestBatchFit::quotedPatterns() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    const QString folder = m_dir.filePath(QStringLiteral("glob"));
    if (!QFileInfo::exists(folder)) {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("glob")));
        QVERIFY(QFile::copy(m_micrographs[0], folder + QStringLiteral("/g_b.mrc")));
        QVERIFY(QFile::copy(m_micrographs[1], folder + QStringLiteral("/g_a.mrc")));
        QVERIFY(QFile::copy(m_micrographs[2], folder + QStringLiteral("/odd[1].mrc")));
        QVERIFY(QFile::copy(m_micrographs[3], folder + QStringLiteral("/odd1.mrc")));
    }
    const QString out = m_dir.filePath(QStringLiteral("glob.txt"));
    QFile::remove(out);
    const Run r = runAberly(fitCall(out, {folder + QLatin1Char('/') + pattern}));
    const bool found = !pattern.startsWith(QLatin1String("none"));
    QCOMPARE(r.code, found ? 0 : 1);
    if (!found) {
        QVERIFY2(r.err.contains(folder.toUtf8() + "/none_*.mrc: not found"), r.err.constData());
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
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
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
    std::thread watch([&] {
        while (!stop) {
            most = std::max(most.load(), threadCount());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    QTest::qWait(20);
    const int before = threadCount(); // this thread and the watch
    FitSettings s;
    s.voltage = 300;
    s.cs = 2.7;
    s.box = 256;
    FitJobOptions options;
    options.cores = cores;
    const FitJobOutcome o =
        runFitJob(m_micrographs, s, m_dir.filePath(QStringLiteral("cores.txt")), {}, options);
    stop = true;
    watch.join();
    QCOMPARE(o.problems, QStringList());
    // One core: the fit runs on the calling thread alone; more: the calling thread waits while
    // at most `cores` threads fit.
    QVERIFY2(most - before <= (cores > 1 ? cores : 0),
             qPrintable(QStringLiteral("%1 threads at most, %2 before").arg(most).arg(before)));
}

QTEST_GUILESS_MAIN(TestBatchFit)
#include "tst_batchfit.moc"
