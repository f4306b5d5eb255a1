#pragma once
// A whole fitting run as the command line and the benchmark make it: each micrograph read, its
// spectrum averaged and its CTF fitted, then the summary and the rotational averages written
// (each file whole, or not at all). A micrograph that can't be read or fitted stops nothing else.

#include "FitReport.h"
#include "FitSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace aberly {

struct FitJobOutcome {
    std::vector<FittedMicrograph> micrographs; // in the order given
    QStringList problems;                      // one message per micrograph not fitted
    QStringList warnings;                      // aliasing
    QString writeError;                        // a file that could not be written
};

// timing, when set, receives one line per stage: "read", "spectrum", "search", "refinement",
// "diagnostics" per micrograph and "write" at the end, with the wall time in seconds.
FitJobOutcome runFitJob(const QStringList& micrographs, const FitSettings& settings,
                        const QString& summaryPath,
                        const std::function<void(const QString& line)>& timing = {});

} // namespace aberly
