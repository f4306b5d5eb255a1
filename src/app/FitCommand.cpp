/*
 * Runs --fit, the batch CTF fit of micrographs from the command line, and maps its outcome onto
 * exit statuses: 0, 1 for files that fail or can't be written, 2 for a wrong call, and 128 plus
 * the signal number when a run is stopped. run parses the fit options, expands the micrograph
 * arguments with micrographsNamed, and merges option values with the optics groups of a micrograph
 * list into a FitSettings and per-micrograph overrides. It checks the settings and the output
 * folders before runFitJob does the work. While the job runs, StopSignals routes SIGINT and
 * SIGTERM into the shared g_stop flag the job polls, and Progress reports on standard error. An
 * optional STAR file is then written from the summary read back.
 */
#include "FitCommand.h"

#include "CtfFitter.h"
#include "FitJob.h"
#include "FitResultsFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <signal.h>
#include <unistd.h>

namespace aberly {

namespace {

// The "FitCommand" context keeps these strings apart from those of CommandLine in the
// translations.
QString tr(const char* text) {
    return QCoreApplication::translate("FitCommand", text);
}

// Same prefix as the other command-line messages, always on standard error.
void say(const QString& message) {
    std::fprintf(stderr, "aberly: %s\n", qPrintable(message));
}

// value is changed only on success; surrounding blanks are allowed, and text that parses to an
// infinity or a NaN is refused.
bool readNumber(const QString& text, double& value) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// "A:B" into two numbers.
bool readRange(const QString& text, double& a, double& b) {
    // Exactly one colon: "30:5" gives 30 and 5, while "30:5:1" or "30" fail; the order of the two
    // numbers is left to the settings check.
    const QStringList parts = text.split(QLatin1Char(':'));
    return parts.size() == 2 && readNumber(parts[0], a) && readNumber(parts[1], b);
}

// "7 min 45 s", "52 s", "3 h 05 min".
QString duration(double seconds) {
    // Rounded to whole seconds, negative values count as 0; 465 gives "7 min 45 s", 3900 gives "1
    // h 05 min", and seconds after minutes are not zero-padded, so 65 gives "1 min 5 s".
    const qint64 s = qint64(std::lround(std::max(0.0, seconds)));
    if (s >= 3600)
        return QStringLiteral("%1 h %2 min")
            .arg(s / 3600)
            .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
    if (s >= 60)
        return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 s").arg(s);
}

// A micrograph the arguments name: the file to read and, when a micrograph list names it, the
// name it has there and its optics group.
struct NamedMicrograph {
    QString path;
    QString name; // empty: not from a list
    // True only for list entries that have an optics row; the optics and pixelSize fields mean
    // something only then.
    bool grouped = false;
    MicrographOptics optics; // voltage 0, C3 and amplitude contrast NaN: not in the list
    double pixelSize = 0;    // 0: not in the list
};

// The micrographs the arguments name: a micrograph list (.star) read, a quoted pattern such as
// "Movies/*.mrc" (when no file has that very name) expanded as a shell would; anything else as
// given. A list that can't be read is an error; the patterns that match nothing are put in
// unmatched.
std::vector<NamedMicrograph> micrographsNamed(const QStringList& arguments, QString& error,
                                              QStringList& unmatched) {
    std::vector<NamedMicrograph> files;
    // A plain argument or pattern match carries no list name and no optics.
    const auto add = [&files](const QString& path) {
        NamedMicrograph m;
        m.path = path;
        files.push_back(m);
    };
    for (const QString& a : arguments) {
        // The ending is compared case-insensitively; the list's entries keep the list's order and
        // the arguments after it follow.
        if (a.endsWith(QLatin1String(".star"), Qt::CaseInsensitive)) {
            const MicrographList list = readMicrographList(a);
            if (!list.error.isEmpty()) {
                error = list.error;
                return {};
            }
            for (int i = 0; i < list.paths.size(); ++i) {
                NamedMicrograph m;
                m.path = list.paths[i];
                m.name = list.names[i];
                // Entries beyond the optics the list gives stay ungrouped, with only a path and a
                // name.
                if (size_t(i) < list.optics.size()) {
                    m.grouped = true;
                    m.optics = list.optics[size_t(i)];
                    m.pixelSize = list.pixelSizes[size_t(i)];
                }
                files.push_back(m);
            }
            continue;
        }
        const int slash = int(a.lastIndexOf(QLatin1Char('/')));
        const QString folder = slash >= 0 ? a.left(slash + 1) : QString();
        const QString pattern = a.mid(slash + 1);
        const bool wild = pattern.contains(QLatin1Char('*')) ||
                          pattern.contains(QLatin1Char('?')) || pattern.contains(QLatin1Char('['));
        // A file whose name really holds *, ? or [ is used as it stands.
        if (!wild || QFileInfo::exists(a)) {
            add(a);
            continue;
        }
        // Only readable plain files match, sorted by name, and each is given back with the folder
        // prefix as written.
        const QStringList names =
            QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                .entryList(QStringList{pattern}, QDir::Files | QDir::Readable, QDir::Name);
        // A pattern with no match is not an error by itself; run reports every unmatched pattern
        // before it gives up.
        if (names.isEmpty()) {
            unmatched << a;
            continue;
        }
        for (const QString& name : names)
            add(folder + name);
    }
    return files;
}

// Progress of a batch on standard error: one line rewritten in place on a terminal, plain lines
// otherwise.
class Progress {
public:
    // started is held by reference, so rates are measured from the start of the run, not from the
    // first report.
    Progress(int total, const QElapsedTimer& started)
        : m_total(total), m_terminal(isatty(fileno(stderr)) != 0), m_clock(started) {}
    void operator()(int done) {
        const double minutes = m_clock.elapsed() / 60000.0;
        // Micrographs per minute so far; for example 10 done after 2 minutes of 40 gives 5 per
        // minute and (40 - 10) / 5 * 60 = 360 s, shown as "6 min 0 s"; before any time has passed
        // the time left is "?".
        const double rate = minutes > 0 ? done / minutes : 0;
        const QString left =
            rate > 0 ? duration((m_total - done) / rate * 60) : QStringLiteral("?");
        // One decimal below 10 per minute ("5.0"), whole numbers from there on.
        const QString rateText = QString::number(rate, 'f', rate < 10 ? 1 : 0);
        // On a terminal, \r goes back to the line start and \033[K erases what an earlier, longer
        // line left; the line ends only when every micrograph is done.
        if (m_terminal) {
            std::fprintf(stderr, "\raberly: %d/%d fitted, %s micrographs/min, %s left\033[K%s",
                         done, m_total, qPrintable(rateText), qPrintable(left),
                         done == m_total ? "\n" : "");
        } else {
            std::fprintf(stderr, "aberly: fitted %d/%d (%s micrographs/min, %s left)\n", done,
                         m_total, qPrintable(rateText), qPrintable(left));
        }
        std::fflush(stderr);
    }

private:
    int m_total;
    bool m_terminal;
    const QElapsedTimer& m_clock; // since the run began
};

// Why path can't be written (it is a folder, or its folder is not there or not writable); empty
// when it can.
QString folderProblem(const QString& path) {
    // Checked in order: the path itself is a folder, then its parent folder is missing, is not a
    // folder, or can't be written in.
    if (QFileInfo(path).isDir())
        return tr("%1: is a folder").arg(path);
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return tr("%1: the folder %2 is not there").arg(path, folder.filePath());
    if (!folder.isDir())
        return tr("%1: %2 is not a folder").arg(path, folder.filePath());
    if (!folder.isWritable())
        return tr("%1: the folder %2 can't be written in").arg(path, folder.filePath());
    return {};
}

// SIGINT and SIGTERM stop a run between micrographs: the signal's number, 0 while none came.
std::atomic<int> g_stopSignal{0};
// Polled by the fit job through FitJobOptions::stop; the stopped outcome then keeps what was
// already fitted.
std::atomic<bool> g_stop{false};

// Only stores to lock-free atomics, which is what a signal handler may do.
extern "C" void stopRun(int signal) {
    g_stopSignal.store(signal);
    g_stop.store(true);
}

// The handlers for the time of a run, the ones before put back after it. A second signal of the
// same kind ends the program at once (SA_RESETHAND).
class StopSignals {
public:
    // The previous handlers are saved in m_int and m_term; an empty mask blocks no other signal
    // while the handler runs.
    StopSignals() {
        struct sigaction stop {};
        stop.sa_handler = stopRun;
        sigemptyset(&stop.sa_mask);
        // After the first signal the default action is back, so a second Ctrl+C ends the program
        // instead of waiting for the current micrograph.
        stop.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &stop, &m_int);
        sigaction(SIGTERM, &stop, &m_term);
    }
    // Restored on leaving run's inner scope, so the rest of the program sees the handlers it had
    // before.
    ~StopSignals() {
        sigaction(SIGINT, &m_int, nullptr);
        sigaction(SIGTERM, &m_term, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction m_int {};
    struct sigaction m_term {};
};

} // namespace

// Only "--fit" and "--fit=OUT" count; the arguments reaching here have already lost Qt's options.
bool FitCommand::isFitCall(const QStringList& arguments) {
    for (const QString& a : arguments) {
        if (a == QLatin1String("--fit") || a.startsWith(QLatin1String("--fit=")))
            return true;
    }
    return false;
}

// run looks options up by their first name, so the names here and the names asked for in run must
// stay the same.
QList<QCommandLineOption> FitCommand::options() {
    const QString with = tr("With --fit: ");
    return {
        QCommandLineOption(QStringLiteral("fit"),
                           tr("Fit the CTF of the MRC or TIFF micrographs named after the "
                              "options (stacks are summed; needs --voltage and --cs) and write "
                              "the summary to OUT, the rotational averages beside it "
                              "(OUT_avrot.txt). Micrographs are fitted in parallel; a quoted "
                              "pattern (\"Movies/*.mrc\") and RELION's micrographs.star name "
                              "them too. When OUT is a summary of the same settings, the "
                              "micrographs in it are kept and not fitted again. Ctrl+C or "
                              "SIGTERM stops a run and keeps the micrographs fitted."),
                           QStringLiteral("OUT")),
        QCommandLineOption(QStringLiteral("star"),
                           with + tr("also write the results as RELION's micrographs STAR file "
                                     "(data_optics and data_micrographs)."),
                           QStringLiteral("OUT.star")),
        QCommandLineOption(QStringLiteral("pixel"),
                           with + tr("pixel size in Å (default: from the file's header)."),
                           QStringLiteral("A")),
        QCommandLineOption(QStringLiteral("voltage"), with + tr("accelerating voltage, kV."),
                           QStringLiteral("KV")),
        QCommandLineOption(QStringLiteral("cs"), with + tr("spherical aberration C3, mm."),
                           QStringLiteral("MM")),
        QCommandLineOption(QStringLiteral("amplitude-contrast"),
                           with + tr("amplitude contrast W, 0 to below 1 (default 0.07)."),
                           QStringLiteral("W"), QStringLiteral("0.07")),
        QCommandLineOption(QStringLiteral("phase-shift"),
                           with + tr("fit a phase plate's phase shift too.")),
        QCommandLineOption(QStringLiteral("restrain-astigmatism"),
                           with + tr("restrain the astigmatism: a difference of defocus 1 and "
                                     "2 beyond A Å is penalised."),
                           QStringLiteral("A")),
        QCommandLineOption(QStringLiteral("resolution"),
                           with + tr("the fitted range, from LOW to HIGH resolution in Å "
                                     "(default 30:5)."),
                           QStringLiteral("LOW:HIGH"), QStringLiteral("30:5")),
        QCommandLineOption(QStringLiteral("defocus"),
                           with + tr("the defocus searched, Å, underfocus positive (default "
                                     "3000:50000)."),
                           QStringLiteral("MIN:MAX"), QStringLiteral("3000:50000")),
        QCommandLineOption(QStringLiteral("box"),
                           with + tr("the spectrum's tile size in pixels (default 512)."),
                           QStringLiteral("N"), QStringLiteral("512")),
        QCommandLineOption(QStringLiteral("threads"),
                           with + tr("use at most N cores (default: every core)."),
                           QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("timing"),
                           with + tr("print the wall time of each stage on standard error.")),
    };
}

// Checks go from the parse, through the micrographs, the microscope values and the other settings,
// to the output folders, so that a wrong call returns 2 before anything is read or written.
int FitCommand::run(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Fits the CTF of micrographs (MRC or TIFF): defocus 1 and 2, the azimuth of "
           "astigmatism and, with --phase-shift, a phase plate's phase shift. Writes OUT and "
           "OUT_avrot.txt."));
    const QList<QCommandLineOption> all = options();
    for (const QCommandLineOption& o : all)
        parser.addOption(o);
    // Finds an option of the list above by its first name; a name not in the list is unreachable
    // by contract.
    const auto option = [&all](const char* name) {
        for (const QCommandLineOption& o : all) {
            if (o.names().constFirst() == QLatin1String(name))
                return o;
        }
        Q_UNREACHABLE();
    };
    const QCommandLineOption fit = option("fit"), pixel = option("pixel"),
                             voltage = option("voltage"), cs = option("cs"),
                             amplitude = option("amplitude-contrast"),
                             phase = option("phase-shift"),
                             restrain = option("restrain-astigmatism"),
                             resolution = option("resolution"), defocus = option("defocus"),
                             box = option("box"), timing = option("timing"), star = option("star"),
                             threads = option("threads");
    // Added by hand here, not through addHelpOption, so that the parser knows -h, --help and
    // --help-all.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  tr("Show this help."));
    const QCommandLineOption helpAll(QStringLiteral("help-all"), tr("Show this help."));
    parser.addOption(help);
    parser.addOption(helpAll);
    parser.addPositionalArgument(QStringLiteral("MICROGRAPH"),
                                 tr("MRC or TIFF micrographs (stacks are summed), quoted "
                                    "patterns, or RELION's micrographs.star."),
                                 QStringLiteral("MICROGRAPH..."));
    // parse treats the first element as the program name, so one is put in front of the arguments.
    if (!parser.parse(QStringList{QStringLiteral("aberly")} + arguments)) {
        say(parser.errorText());
        return 2;
    }
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QString needs = tr("--fit OUT needs micrographs, --voltage KV and --cs MM (see --help)");
    if (parser.positionalArguments().isEmpty()) {
        say(needs);
        return 2;
    }
    QString listError;
    QStringList unmatched;
    // Lists are read here, so a list that can't be read fails as a wrong call (2), while patterns
    // matching nothing fail as a missing file (1).
    const std::vector<NamedMicrograph> named =
        micrographsNamed(parser.positionalArguments(), listError, unmatched);
    if (!listError.isEmpty()) {
        say(listError);
        return 2;
    }
    if (!unmatched.isEmpty()) {
        for (const QString& pattern : unmatched)
            say(tr("%1: not found: no file matches the pattern; nothing is fitted").arg(pattern));
        return 1;
    }
    // Reached when the arguments are only lists that name no micrograph.
    if (named.empty()) {
        say(tr("%1 names no micrograph; nothing is fitted")
                .arg(parser.positionalArguments().join(QLatin1Char(' '))));
        return 1;
    }
    // The microscope: the options', else each micrograph's optics group's (a micrograph list's
    // data_optics); the run's own values (the summary's settings lines) are the first
    // micrograph's then.
    const auto everyGroupGives = [&named](const std::function<bool(const NamedMicrograph&)>& has) {
        // True only when every micrograph is a grouped list entry for which has holds; a single
        // plain file or unlisted entry makes the group values unusable.
        return !named.empty() &&
               std::all_of(named.begin(), named.end(),
                           [&has](const NamedMicrograph& m) { return m.grouped && has(m); });
    };
    // A group's voltage of 0 means none was listed; a missing C3 is a NaN.
    const bool groupVoltages =
        everyGroupGives([](const NamedMicrograph& m) { return m.optics.voltage > 0; });
    const bool groupCs =
        everyGroupGives([](const NamedMicrograph& m) { return std::isfinite(m.optics.cs); });
    // Each of voltage and C3 needs either the option or a value from every group.
    if ((!parser.isSet(voltage) && !groupVoltages) || (!parser.isSet(cs) && !groupCs)) {
        say(needs);
        return 2;
    }
    FitSettings s;
    const auto wrong = [](const QString& option, const QString& value) {
        say(tr("%1 takes %2").arg(option, value));
        return 2;
    };
    // The pixel size is left as FitSettings has it when the option is absent, so the file headers
    // or the groups can supply it.
    if (parser.isSet(pixel) && (!readNumber(parser.value(pixel), s.pixelSize) || s.pixelSize <= 0))
        return wrong(QStringLiteral("--pixel"),
                     tr("a pixel size in Å above 0, not \"%1\"").arg(parser.value(pixel)));
    // Without the option the voltage is the first micrograph's group value; the same applies to C3
    // below, and the per-micrograph overrides further on supply the rest.
    if (!parser.isSet(voltage))
        s.voltage = named.front().optics.voltage;
    else if (!readNumber(parser.value(voltage), s.voltage))
        return wrong(QStringLiteral("--voltage"),
                     tr("a voltage in kV, not \"%1\"").arg(parser.value(voltage)));
    if (!parser.isSet(cs))
        s.cs = named.front().optics.cs;
    else if (!readNumber(parser.value(cs), s.cs))
        return wrong(QStringLiteral("--cs"), tr("C3 in mm, not \"%1\"").arg(parser.value(cs)));
    // The parser's default "0.07" is read first, then replaced by the first micrograph's group
    // value when the option is absent and the group lists one.
    if (!readNumber(parser.value(amplitude), s.amplitudeContrast))
        return wrong(QStringLiteral("--amplitude-contrast"),
                     tr("a fraction, not \"%1\"").arg(parser.value(amplitude)));
    if (!parser.isSet(amplitude) && !named.empty() && named.front().grouped &&
        std::isfinite(named.front().optics.amplitudeContrast))
        s.amplitudeContrast = named.front().optics.amplitudeContrast;
    if (!readRange(parser.value(resolution), s.lowResolution, s.highResolution))
        return wrong(QStringLiteral("--resolution"),
                     tr("LOW:HIGH in Å, such as 30:5, not \"%1\"").arg(parser.value(resolution)));
    if (!readRange(parser.value(defocus), s.minDefocus, s.maxDefocus))
        return wrong(QStringLiteral("--defocus"), tr("MIN:MAX in Å, such as 3000:50000, not "
                                                     "\"%1\"")
                                                      .arg(parser.value(defocus)));
    // Only whole-number parsing is checked here; the allowed box sizes are left to
    // fitSettingsProblem.
    bool boxIsNumber = false;
    s.box = parser.value(box).toInt(&boxIsNumber);
    if (!boxIsNumber)
        return wrong(QStringLiteral("--box"),
                     tr("a whole number of pixels, not \"%1\"").arg(parser.value(box)));
    s.fitPhaseShift = parser.isSet(phase);
    // Written as !(x > 0) so that zero, negative values and NaN are all refused.
    if (parser.isSet(restrain) && (!readNumber(parser.value(restrain), s.expectedAstigmatism) ||
                                   !(s.expectedAstigmatism > 0)))
        return wrong(QStringLiteral("--restrain-astigmatism"),
                     tr("an astigmatism in Å above 0, not \"%1\"").arg(parser.value(restrain)));
    // The settings are checked once with a stand-in pixel size when the files give theirs.
    FitSettings check = s;
    // A pixel size not above 0 is replaced by 1 for this check only, so the other settings can be
    // judged before any file is read.
    if (!(check.pixelSize > 0))
        check.pixelSize = 1;
    const QString problem = fitSettingsProblem(check);
    if (!problem.isEmpty()) {
        say(problem);
        return 2;
    }
    // A listed micrograph is fitted with its group's values where the options give none, and
    // named in the outputs as the list names it.
    QStringList micrographs;
    std::vector<MicrographOverride> overrides;
    // Overrides are made only when some micrograph comes from a list; then every micrograph gets
    // one, plain files named by their path.
    const bool listed = std::any_of(named.begin(), named.end(),
                                    [](const NamedMicrograph& m) { return !m.name.isEmpty(); });
    for (const NamedMicrograph& m : named) {
        micrographs << m.path;
        if (!listed)
            continue;
        MicrographOverride o{s, m.name.isEmpty() ? m.path : m.name, {}};
        if (m.grouped) {
            o.optics.group = m.optics.group;
            o.optics.groupName = m.optics.groupName;
            // Each option given on the command line wins over the group's value; the group fills
            // in only what the options leave out.
            if (!parser.isSet(pixel) && m.pixelSize > 0)
                o.settings.pixelSize = m.pixelSize;
            if (!parser.isSet(voltage))
                o.settings.voltage = m.optics.voltage;
            if (!parser.isSet(cs))
                o.settings.cs = m.optics.cs;
            if (!parser.isSet(amplitude) && std::isfinite(m.optics.amplitudeContrast))
                o.settings.amplitudeContrast = m.optics.amplitudeContrast;
            // Every group's own combination is checked like the run's settings, so an entry whose
            // group gives, for example, an unusable voltage stops the run before fitting with its
            // name and group number.
            FitSettings own = o.settings;
            if (!(own.pixelSize > 0))
                own.pixelSize = 1;
            const QString groupProblem = fitSettingsProblem(own);
            if (!groupProblem.isEmpty()) {
                say(tr("%1 (optics group %2): %3")
                        .arg(m.name)
                        .arg(m.optics.group)
                        .arg(groupProblem));
                return 2;
            }
        }
        overrides.push_back(o);
    }
    const QString out = parser.value(fit);
    const QString starOut = parser.value(star);
    // Compared as absolute paths, so "out.star" and "./out.star" count as the same file.
    if (parser.isSet(star) &&
        (QFileInfo(starOut).absoluteFilePath() == QFileInfo(out).absoluteFilePath() ||
         !starOut.endsWith(QLatin1String(".star"), Qt::CaseInsensitive))) {
        say(tr("--star takes a file ending in .star other than OUT, not \"%1\"").arg(starOut));
        return 2;
    }
    // Where the results go, before anything is fitted.
    for (const QString& written :
         parser.isSet(star) ? QStringList{out, starOut} : QStringList{out}) {
        // Both outputs are checked before any micrograph is fitted, so a bad folder costs no
        // fitting time.
        const QString problem = folderProblem(written);
        if (!problem.isEmpty()) {
            say(problem);
            return 1;
        }
    }
    const bool timed = parser.isSet(timing);
    FitJobOptions options;
    // resume keeps the micrographs that an existing summary of the same settings already holds,
    // which is what lets a stopped run go on.
    options.resume = true;
    options.overrides = overrides;
    // Without --threads, options.cores keeps its FitJobOptions default.
    if (parser.isSet(threads)) {
        bool ok = false;
        options.cores = parser.value(threads).toInt(&ok);
        if (!ok || options.cores < 1)
            return wrong(QStringLiteral("--threads"),
                         tr("a number of cores from 1 on, not \"%1\"").arg(parser.value(threads)));
    }
    std::unique_ptr<Progress> progress;
    QElapsedTimer started;
    started.start();
    // The Progress is made on the first report, when the total is known; runs of one micrograph
    // print none.
    options.progress = [&progress, &started](int done, int total) {
        if (total < 2)
            return; // one micrograph: nothing to count
        if (!progress)
            progress = std::make_unique<Progress>(total, started);
        (*progress)(done);
    };
    // Cleared before each run, so a signal from an earlier run in the same process can't stop this
    // one.
    g_stop.store(false);
    g_stopSignal.store(0);
    options.stop = &g_stop;
    FitJobOutcome outcome;
    {
        // The handlers are in place only for the duration of runFitJob and are put back before any
        // message below is printed.
        const StopSignals stopSignals;
        outcome = runFitJob(
            micrographs, s, out,
            [timed](const QString& line) {
                if (timed)
                    std::fprintf(stderr, "%s\n", qPrintable(line));
            },
            options);
    }
    // The progress line on a terminal ends with a newline only once every micrograph is done, so a
    // stopped run needs one here.
    if (progress && outcome.stopped && isatty(fileno(stderr)))
        std::fputc('\n', stderr); // below the progress line
    // A refusal means the job would not start with these settings or outputs, which counts as a
    // wrong call.
    if (!outcome.refusal.isEmpty()) {
        say(outcome.refusal);
        return 2;
    }
    // Notes, then problems, then warnings are all printed before the exit status is decided, so
    // none is lost on an early return.
    for (const QString& n : outcome.notes)
        say(n);
    for (const QString& p : outcome.problems)
        say(p);
    for (const QString& w : outcome.warnings)
        say(tr("warning: %1").arg(w));
    if (!outcome.writeError.isEmpty()) {
        say(outcome.writeError);
        return 1;
    }
    // A stop outranks the STAR file: it is not written until a run completes.
    if (outcome.stopped) {
        const int signal = g_stopSignal.load();
        say(tr("stopped by %1: %2 of %3 micrographs fitted are in %4; run the same command "
               "again to go on")
                .arg(signal == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"))
                .arg(outcome.inSummary)
                .arg(outcome.given)
                .arg(out));
        // The shell convention for a death by signal: SIGINT (2) gives 130 and SIGTERM (15) gives
        // 143; a stop with no signal recorded exits as SIGTERM.
        return 128 + (signal > 0 ? signal : SIGTERM);
    }
    if (parser.isSet(star)) {
        // From the summary as written, so that micrographs kept from an earlier run and those
        // fitted now carry the same digits, and a run that went on writes what one run would.
        const FitResultsRead written = readFitResults(out);
        // When the summary can't be read back, the table is built from this run's results instead.
        const QString error = writeFitResults(
            starOut,
            written.error.isEmpty() ? written.table : fitResultsTable(outcome.micrographs, s));
        if (!error.isEmpty()) {
            say(error);
            return 1;
        }
    }
    // Micrographs that failed make the exit status 1 even though the results were written.
    return outcome.problems.isEmpty() ? 0 : 1;
}

} // namespace aberly
