#include "FitJob.h"

#include "FitResultsFile.h"
#include "MicrographFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace aberly {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("FitJob", text);
}

// A micrograph as a resumed run recognises it: its absolute path.
QString key(const QString& file) {
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

struct Slot {
    FittedMicrograph m;
    QString warning;
};

// One micrograph read, its spectrum averaged and its CTF fitted; `stage` reports the wall time.
Slot fitOne(const QString& file, const FitSettings& settings,
            const std::function<void(const char*)>& stage, const std::atomic<bool>* cancel) {
    MicrographFitHooks hooks;
    hooks.noPixelSize = tr("the file gives no pixel size: give it with --pixel");
    hooks.stageDone = stage;
    hooks.cancel = cancel;
    // The file as it is before it is read: one changed while it is read is fitted again later.
    const QString stamp = micrographFileStamp(file);
    Slot slot{fitMicrograph(file, settings, hooks).micrograph, {}};
    slot.m.fileStamp = stamp;
    const FitResult& r = slot.m.result;
    if (r.error.isEmpty() && r.aliasingFrom > 0)
        slot.warning = tr("%1: the CTF's rings alias in the %2-pixel spectrum beyond %3 Å; a "
                          "larger --box samples them finer")
                           .arg(file)
                           .arg(r.box)
                           .arg(r.aliasingFrom, 0, 'f', 2);
    return slot;
}

// "a.mrc, b.mrc, c.mrc and 4 more".
QString someOf(const QStringList& names) {
    const int shown = 3;
    if (names.size() <= shown + 1)
        return names.join(QStringLiteral(", "));
    return tr("%1 and %2 more")
        .arg(names.mid(0, shown).join(QStringLiteral(", ")))
        .arg(names.size() - shown);
}

// Where two summaries' settings lines differ: "amplitude contrast: 0.070 there, 0.100 now".
QString settingsDifference(const QStringList& there, const QStringList& now) {
    const auto fields = [](const QStringList& lines) {
        std::vector<std::pair<QString, QString>> f;
        for (const QString& line : lines) {
            for (const QString& part : line.mid(2).split(QStringLiteral(" ; ")))
                f.emplace_back(part.section(QStringLiteral(": "), 0, 0),
                               part.section(QStringLiteral(": "), 1));
        }
        return f;
    };
    const auto thereFields = fields(there), nowFields = fields(now);
    const auto value = [](const std::vector<std::pair<QString, QString>>& f, const QString& name) {
        for (const auto& [n, v] : f) {
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        }
        return tr("none");
    };
    QStringList differences;
    for (const auto& [name, v] : nowFields) {
        if (value(thereFields, name) != v)
            differences << tr("%1: %2 there, %3 now").arg(name, value(thereFields, name), v);
    }
    for (const auto& [name, v] : thereFields) {
        if (value(nowFields, name) == tr("none"))
            differences << tr("%1: %2 there, %3 now").arg(name, v, tr("none"));
    }
    return differences.join(QStringLiteral("; "));
}

// The fits an earlier run left in the summary that this run keeps, by path; empty when there is
// nothing to keep. Sets outcome.refusal when the file is not Aberly's summary, or when going on
// would lose the fits of micrographs this run does not name.
std::vector<FittedMicrograph> keptFits(const QString& summaryPath, const FitSettings& settings,
                                       const QStringList& names,
                                       const QHash<QString, QString>& pathOf,
                                       FitJobOutcome& outcome) {
    if (!QFileInfo::exists(summaryPath))
        return {};
    FitSummaryRead read = readFitSummary(summaryPath);
    if (!read.isSummary) {
        outcome.refusal =
            tr("%1 is there and is not Aberly's fit summary: it is left as it is; give another "
               "OUT (%2)")
                .arg(summaryPath, read.error);
        return {};
    }
    QSet<QString> named;
    for (const QString& f : names)
        named.insert(key(f));
    if (!read.error.isEmpty()) {
        // Its micrographs from the summary alone: those not named now would be lost.
        const FitResultsRead table = readFitResults(summaryPath);
        if (!table.error.isEmpty()) {
            outcome.refusal = tr("%1 can't be gone on from (%2) nor read as a results table: it "
                                 "is left as it is; mend it, move it away or give another OUT")
                                  .arg(summaryPath, read.error);
            return {};
        }
        QStringList lost;
        for (const FitResultsRow& row : table.table.rows) {
            if (row.error.isEmpty() && !named.contains(key(row.micrograph)))
                lost << row.micrograph;
        }
        if (!lost.isEmpty()) {
            outcome.refusal =
                tr("%1 can't be gone on from (%2) and holds the fits of %3 micrographs this call "
                   "does not name (%4): it is left as it is; name them too to fit them again, or "
                   "give another OUT")
                    .arg(summaryPath, read.error)
                    .arg(lost.size())
                    .arg(someOf(lost));
            return {};
        }
        outcome.notes
            << tr("%1: every micrograph is fitted again (%2)").arg(summaryPath, read.error);
        return {};
    }
    if (askedSettingsLines(read.settingsLines) != fitSettingsLines(settings)) {
        const QString difference =
            settingsDifference(askedSettingsLines(read.settingsLines), fitSettingsLines(settings));
        QStringList lost, replaced;
        for (const FittedMicrograph& m : read.micrographs)
            (named.contains(key(m.file)) ? replaced : lost) << m.file;
        if (!lost.isEmpty()) {
            outcome.refusal =
                tr("%1 was fitted with other settings (%2) and holds the fits of %3 micrographs "
                   "this call does not name (%4): it is left as it is; name them too to fit them "
                   "again with these settings, or give another OUT")
                    .arg(summaryPath, difference)
                    .arg(lost.size())
                    .arg(someOf(lost));
            return {};
        }
        if (replaced.isEmpty())
            outcome.notes << tr("%1 was fitted with other settings (%2) and holds no fit: it is "
                                "replaced")
                                 .arg(summaryPath, difference);
        else
            outcome.notes << tr("%1 was fitted with other settings (%2): every micrograph is "
                                "fitted again and its rows of %3 are replaced")
                                 .arg(summaryPath, difference, someOf(replaced));
        return {};
    }
    // The same settings: a micrograph named now is kept when its file is the one fitted (same
    // size and time) with the pixel size given now; those not named now are kept as they are.
    const QString pixel = QString::number(settings.pixelSize, 'f', 4);
    std::vector<FittedMicrograph> kept;
    QStringList changed, otherPixel;
    for (FittedMicrograph& m : read.micrographs) {
        if (!named.contains(key(m.file))) {
            kept.push_back(std::move(m));
        } else if (m.fileStamp.isEmpty() ||
                   m.fileStamp != micrographFileStamp(pathOf.value(key(m.file), m.file))) {
            changed << m.file;
        } else if (settings.pixelSize > 0 && QString::number(m.result.pixelSize, 'f', 4) != pixel) {
            otherPixel << m.file;
        } else {
            kept.push_back(std::move(m));
        }
    }
    if (!changed.isEmpty())
        outcome.notes << tr("%1: %2 micrographs are not the files fitted there (another size or "
                            "time, or none recorded) and are fitted again, their rows replaced: "
                            "%3")
                             .arg(summaryPath)
                             .arg(changed.size())
                             .arg(someOf(changed));
    if (!otherPixel.isEmpty())
        outcome.notes << tr("%1: %2 micrographs were fitted with another pixel size and are "
                            "fitted again with --pixel %3, their rows replaced: %4")
                             .arg(summaryPath)
                             .arg(otherPixel.size())
                             .arg(pixel, someOf(otherPixel));
    return kept;
}

// Both files written whole, the summary last: neither is replaced unless both could be written.
QString writeBothWhole(const QString& summaryPath, const QString& summary,
                       const QString& profilesPath, const QString& profiles) {
    QSaveFile s(summaryPath), p(profilesPath);
    const QByteArray summaryBytes = summary.toUtf8(), profilesBytes = profiles.toUtf8();
    if (!s.open(QIODevice::WriteOnly) || s.write(summaryBytes) != summaryBytes.size())
        return QStringLiteral("%1: %2").arg(summaryPath, s.errorString());
    if (!p.open(QIODevice::WriteOnly) || p.write(profilesBytes) != profilesBytes.size() ||
        !p.commit())
        return QStringLiteral("%1: %2").arg(profilesPath, p.errorString());
    if (!s.commit())
        return QStringLiteral("%1: %2").arg(summaryPath, s.errorString());
    return {};
}

// The two files a run appends to as it goes, each micrograph's lines in one write.
class AppendedFiles {
public:
    AppendedFiles(const QString& summaryPath, const QString& profilesPath,
                  const FitSettings& settings)
        : m_summary(summaryPath), m_profiles(profilesPath), m_settings(settings) {}
    QString open() {
        for (QFile* f : {&m_summary, &m_profiles}) {
            if (!f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                return fail(*f);
        }
        return {};
    }
    // The rotational averages first: a summary line always has its rows.
    void append(int place, const FittedMicrograph& m) {
        if (!m_error.isEmpty())
            return;
        const QByteArray profiles = fitProfilesBlock(place, m, m_settings).toUtf8();
        if (m_profiles.write(profiles) != profiles.size()) {
            fail(m_profiles);
            return;
        }
        const QByteArray summary = fitSummaryBlock(place, m, m_settings).toUtf8();
        if (m_summary.write(summary) != summary.size())
            fail(m_summary);
    }
    QString error() const { return m_error; }

private:
    QString fail(QFile& f) {
        m_error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
        m_summary.close();
        m_profiles.close();
        return m_error;
    }
    QFile m_summary, m_profiles;
    FitSettings m_settings;
    QString m_error; // appending stopped at the first error
};

} // namespace

FitJobOutcome runFitJob(const QStringList& given, const FitSettings& settings,
                        const QString& summaryPath,
                        const std::function<void(const QString& line)>& timing,
                        const FitJobOptions& options) {
    FitJobOutcome outcome;
    // Each path once, at its first place.
    // A listed micrograph keeps its settings and the name the list gives it (overrides), and is
    // known to a run that goes on by that name.
    QStringList files, names, twice;
    std::vector<MicrographOverride> overrides;
    QHash<QString, QString> pathOf; // by the key of its name
    QSet<QString> seen;
    for (int i = 0; i < given.size(); ++i) {
        const QString& f = given[i];
        const MicrographOverride* own =
            size_t(i) < options.overrides.size() ? &options.overrides[size_t(i)] : nullptr;
        const QString name = own && !own->name.isEmpty() ? own->name : f;
        const QString k = key(f);
        if (seen.contains(k)) {
            if (!twice.contains(f))
                twice << f;
            continue;
        }
        seen.insert(k);
        files << f;
        names << name;
        pathOf.insert(key(name), f);
        if (own)
            overrides.push_back(*own);
    }
    if (!overrides.empty() && overrides.size() != size_t(files.size()))
        overrides.clear(); // overrides are given for every micrograph or for none
    if (!twice.isEmpty())
        outcome.notes << tr("given more than once, fitted once: %1").arg(someOf(twice));
    outcome.given = int(files.size());
    std::vector<FittedMicrograph> kept;
    if (options.resume) {
        kept = keptFits(summaryPath, settings, names, pathOf, outcome);
        if (!outcome.refusal.isEmpty())
            return outcome;
    }
    QHash<QString, size_t> keptByPath;
    for (size_t i = 0; i < kept.size(); ++i)
        keptByPath.insert(key(kept[i].file), i);

    // Each micrograph's place: a kept fit or one to make.
    std::vector<Slot> places(size_t(files.size()));
    std::vector<bool> used(kept.size(), false);
    std::vector<int> toFit;
    const auto overridden = [&overrides](int i) {
        return size_t(i) < overrides.size() ? &overrides[size_t(i)] : nullptr;
    };
    for (int i = 0; i < files.size(); ++i) {
        // (a listed micrograph is kept by the name the summary gives it)
        const auto found = keptByPath.constFind(key(names[i]));
        if (found != keptByPath.constEnd() && !used[*found]) {
            places[size_t(i)].m = kept[*found];
            used[*found] = true;
            ++outcome.kept;
        } else {
            toFit.push_back(i);
        }
    }
    int notGiven = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!used[i]) {
            places.push_back(Slot{kept[i], {}});
            ++notGiven;
        }
    }
    if (outcome.kept > 0)
        outcome.notes << tr("%1 of the micrographs are in %2 already and are kept as they are")
                             .arg(outcome.kept)
                             .arg(summaryPath);
    if (notGiven > 0)
        outcome.notes << tr("%1 micrographs of %2 not named this time are kept after the others")
                             .arg(notGiven)
                             .arg(summaryPath);

    // Before anything is fitted: the files begin with what is kept, each at its place, so that
    // a folder that can't be written is said at once and a run stopped keeps what it did.
    std::vector<bool> finished(places.size(), true);
    for (int i : toFit)
        finished[size_t(i)] = false;
    const QString profilesPath = profilesPathFor(summaryPath);
    {
        QString summary = fitSummaryHead(settings), profiles = fitProfilesHead(settings);
        for (size_t i = 0; i < places.size(); ++i) {
            if (finished[i]) {
                summary += fitSummaryBlock(int(i) + 1, places[i].m, settings);
                profiles += fitProfilesBlock(int(i) + 1, places[i].m, settings);
            }
        }
        outcome.writeError = writeBothWhole(summaryPath, summary, profilesPath, profiles);
        if (!outcome.writeError.isEmpty())
            return outcome;
    }
    AppendedFiles appended(summaryPath, profilesPath, settings);
    appended.open();

    // The cores: as many micrographs at once as there are cores (each micrograph's pixels in
    // memory only while it is fitted), each fit's own threads sharing out the rest.
    const FitCoreShare share = shareCores(int(toFit.size()), options.cores);
    const int atOnce = share.atOnce;
    FitSettings each = settings;
    each.threads = share.threadsEach;
    const auto stopped = [&options] { return options.stop && options.stop->load(); };

    std::mutex report;
    int done = 0;
    const auto fit = [&](int i) {
        if (stopped())
            return;
        QElapsedTimer clock;
        clock.start();
        const auto stage = [&](const char* name) {
            if (timing) {
                const std::lock_guard<std::mutex> lock(report);
                timing(QStringLiteral("timing: micrograph %1: %2 %3 s")
                           .arg(i + 1)
                           .arg(QLatin1String(name))
                           .arg(clock.nsecsElapsed() / 1e9, 0, 'f', 4));
            }
            clock.restart();
        };
        const MicrographOverride* own = overridden(i);
        FitSettings mine = own ? own->settings : each;
        mine.threads = each.threads;
        Slot slot = fitOne(files[i], mine, stage, options.stop);
        if (own) {
            FittedMicrograph& m = slot.m;
            if (!own->name.isEmpty())
                m.file = own->name;
            m.optics = own->optics;
            m.optics.voltage = mine.voltage;
            m.optics.cs = mine.cs;
            m.optics.amplitudeContrast = mine.amplitudeContrast;
        }
        const std::lock_guard<std::mutex> lock(report);
        // A fit that failed once the run was told to stop is taken as not done.
        if (!slot.m.result.error.isEmpty() && stopped())
            return;
        places[size_t(i)] = std::move(slot);
        finished[size_t(i)] = true;
        appended.append(i + 1, places[size_t(i)].m);
        ++done;
        if (options.progress)
            options.progress(done, int(toFit.size()));
    };
    if (atOnce == 1) {
        for (int i : toFit)
            fit(i);
    } else {
        QThreadPool pool;
        pool.setMaxThreadCount(atOnce);
        for (int i : toFit)
            pool.start([&fit, i] { fit(i); });
        pool.waitForDone();
    }

    for (size_t i = 0; i < places.size(); ++i) {
        Slot& s = places[i];
        if (!finished[i]) {
            outcome.stopped = true;
            s.m.file = names[int(i)];
            s.m.result.error =
                tr("%1: the run was stopped before it was fitted").arg(files[int(i)]);
        } else {
            if (!s.m.result.error.isEmpty())
                outcome.problems << s.m.result.error;
            else if (i < size_t(files.size()))
                ++outcome.inSummary;
            if (!s.warning.isEmpty())
                outcome.warnings << s.warning;
        }
        outcome.micrographs.push_back(std::move(s.m));
    }
    QElapsedTimer clock;
    clock.start();
    // Whole, in the order given: what one run that was not stopped writes.
    outcome.writeError =
        writeBothWhole(summaryPath, fitSummaryText(outcome.micrographs, settings), profilesPath,
                       fitProfilesText(outcome.micrographs, settings));
    if (!outcome.writeError.isEmpty() && !appended.error().isEmpty())
        outcome.writeError += QStringLiteral("; ") + appended.error();
    if (timing)
        timing(QStringLiteral("timing: write %1 s").arg(clock.nsecsElapsed() / 1e9, 0, 'f', 4));
    return outcome;
}

} // namespace aberly
