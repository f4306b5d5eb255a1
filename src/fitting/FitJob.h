#pragma once
// A whole fitting run as the command line and the benchmark make it: each micrograph read, its
// spectrum averaged and its CTF fitted, its lines appended to the summary and the rotational
// averages as it is done (each micrograph's lines whole), and both files written whole in the
// order given at the end. A micrograph that can't be read or fitted stops nothing else. Several
// micrographs are fitted at once, one per core, each fit's own threads taking its share of the
// cores; a run can be stopped and go on from the summary it left.

#include "FitReport.h"
#include "FitSettings.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace aberly {

// A micrograph's own part of a run, as a micrograph list gives it: the settings of its optics
// group, the name the outputs give it (the list's, not the path read) and the group.
struct MicrographOverride {
    FitSettings settings;
    QString name;
    MicrographOptics optics;
};

struct FitJobOptions {
    // Cores the run may use: micrographs fitted at once times the threads of each fit stays
    // within it. 0: every core.
    int cores = 0;
    // When the summary exists: Aberly's summary made with the same settings keeps the
    // micrographs it holds (those given again are not fitted again unless their file changed
    // since or another pixel size is given now, those not given stay after them); Aberly's
    // summary of other settings is replaced when it holds only micrographs given now. Any other
    // file, and a summary whose rows of micrographs not given now would be lost, is not touched
    // and the run refused.
    bool resume = false;
    // After each micrograph fitted (or not): how many of those to fit are done. Called from the
    // fitting threads, one call at a time.
    std::function<void(int done, int total)> progress;
    // Once set (a signal, a Cancel): no further micrograph is started and those being fitted
    // stop; the ones done stay in the files.
    const std::atomic<bool>* stop = nullptr;
    // Empty, or one per micrograph given, in its order: what it is fitted with and named as
    // instead of the run's settings and its path. The summary's settings lines are the run's;
    // a micrograph's line names its own microscope where it differs.
    std::vector<MicrographOverride> overrides;
};

struct FitJobOutcome {
    std::vector<FittedMicrograph> micrographs; // in the order given (kept ones not given after)
    QStringList problems;                      // one message per micrograph not fitted
    QStringList warnings;                      // aliasing
    QStringList notes;                         // what a resumed run kept or replaced
    QString writeError;                        // a file that could not be written
    QString refusal;      // the run was refused (the summary is not Aberly's): nothing was written
    int kept = 0;         // micrographs taken over from the summary, not fitted again
    bool stopped = false; // options.stop ended the run before every micrograph was fitted
    int given = 0;        // the micrographs given (a path given twice counts once)
    int inSummary = 0;    // of those, the ones fitted and in the summary (kept or fitted now)
};

// timing, when set, receives one line per stage: "read", "spectrum", "search", "refinement",
// "diagnostics" per micrograph and "write" at the end, with the wall time in seconds.
FitJobOutcome runFitJob(const QStringList& micrographs, const FitSettings& settings,
                        const QString& summaryPath,
                        const std::function<void(const QString& line)>& timing = {},
                        const FitJobOptions& options = {});

} // namespace aberly
