#include "FitJob.h"

#include "FitResultsFile.h"
#include "MicrographFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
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
            const std::function<void(const char*)>& stage) {
    MicrographFitHooks hooks;
    hooks.noPixelSize = tr("the file gives no pixel size: give it with --pixel");
    hooks.stageDone = stage;
    Slot slot{fitMicrograph(file, settings, hooks).micrograph, {}};
    const FitResult& r = slot.m.result;
    if (r.error.isEmpty() && r.aliasingFrom > 0)
        slot.warning = tr("%1: the CTF's rings alias in the %2-pixel spectrum beyond %3 Å; a "
                          "larger --box samples them finer")
                           .arg(file)
                           .arg(r.box)
                           .arg(r.aliasingFrom, 0, 'f', 2);
    return slot;
}

// The fits an earlier run left in the summary that this run may keep, by path; empty when there
// is nothing to keep. Sets outcome.refusal when the file is not Aberly's summary.
std::vector<FittedMicrograph> keptFits(const QString& summaryPath, const FitSettings& settings,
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
    if (!read.error.isEmpty()) {
        outcome.notes
            << tr("%1: every micrograph is fitted again (%2)").arg(summaryPath, read.error);
        return {};
    }
    if (read.settingsLines != fitSettingsLines(settings)) {
        outcome.notes << tr("%1 was fitted with other settings: every micrograph is fitted "
                            "again and it is replaced")
                             .arg(summaryPath);
        return {};
    }
    if (settings.pixelSize > 0) {
        // A pixel size given now that differs from the one a micrograph was fitted with.
        const QString pixel = QString::number(settings.pixelSize, 'f', 4);
        std::vector<FittedMicrograph> same;
        for (FittedMicrograph& m : read.micrographs) {
            if (QString::number(m.result.pixelSize, 'f', 4) == pixel)
                same.push_back(std::move(m));
        }
        read.micrographs = std::move(same);
    }
    return std::move(read.micrographs);
}

} // namespace

FitJobOutcome runFitJob(const QStringList& files, const FitSettings& settings,
                        const QString& summaryPath,
                        const std::function<void(const QString& line)>& timing,
                        const FitJobOptions& options) {
    FitJobOutcome outcome;
    std::vector<FittedMicrograph> kept;
    if (options.resume) {
        kept = keptFits(summaryPath, settings, outcome);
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
    const auto overridden = [&options](int i) {
        return size_t(i) < options.overrides.size() ? &options.overrides[size_t(i)] : nullptr;
    };
    for (int i = 0; i < files.size(); ++i) {
        // (a listed micrograph is kept by the name the summary gives it)
        const auto found = keptByPath.constFind(
            key(overridden(i) && !overridden(i)->name.isEmpty() ? overridden(i)->name : files[i]));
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

    // The cores: as many micrographs at once as there are cores (each micrograph's pixels in
    // memory only while it is fitted), each fit's own threads sharing out the rest.
    const FitCoreShare share = shareCores(int(toFit.size()), options.cores);
    const int atOnce = share.atOnce;
    FitSettings each = settings;
    each.threads = share.threadsEach;

    std::mutex report;
    int done = 0;
    const auto fit = [&](int i) {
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
        places[size_t(i)] = fitOne(files[i], mine, stage);
        if (own) {
            FittedMicrograph& m = places[size_t(i)].m;
            if (!own->name.isEmpty())
                m.file = own->name;
            m.optics = own->optics;
            m.optics.voltage = mine.voltage;
            m.optics.cs = mine.cs;
            m.optics.amplitudeContrast = mine.amplitudeContrast;
        }
        const std::lock_guard<std::mutex> lock(report);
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

    for (Slot& s : places) {
        if (!s.m.result.error.isEmpty())
            outcome.problems << s.m.result.error;
        if (!s.warning.isEmpty())
            outcome.warnings << s.warning;
        outcome.micrographs.push_back(std::move(s.m));
    }
    QElapsedTimer clock;
    clock.start();
    outcome.writeError = writeFileWhole(summaryPath, fitSummaryText(outcome.micrographs, settings));
    if (outcome.writeError.isEmpty())
        outcome.writeError = writeFileWhole(profilesPathFor(summaryPath),
                                            fitProfilesText(outcome.micrographs, settings));
    if (timing)
        timing(QStringLiteral("timing: write %1 s").arg(clock.nsecsElapsed() / 1e9, 0, 'f', 4));
    return outcome;
}

} // namespace aberly
