#pragma once
// One micrograph fitted from its file: read, its power spectrum averaged and its CTF fitted, as
// the command line, the results window and the Python module all do it. Each caller words the
// missing pixel size its own way and reports a failure by the step it happened in.

#include "FitReport.h"
#include "FitSettings.h"

#include <QString>

#include <atomic>
#include <functional>

namespace aberly {

struct MicrographFitHooks {
    // What follows "path: " when neither the settings nor the file give a pixel size.
    QString noPixelSize;
    // Set: the spectrum and the fit stop with an error.
    const std::atomic<bool>* cancel = nullptr;
    // Called after each step when set: "read", "spectrum", then the fit's own stages.
    std::function<void(const char* stage)> stageDone;
};

// The step a micrograph's fit failed in.
enum class MicrographFitFailure { None, Read, PixelSize, Spectrum, Fit };

struct MicrographFit {
    FittedMicrograph micrograph; // micrograph.result.error: the message, the path before it
    MicrographFitFailure failure = MicrographFitFailure::None;
    double pixelSize = 0; // the pixel size fitted with (the settings', else the file's); 0: none
};

// Reads path and fits it with settings; settings.pixelSize 0 takes the file's.
MicrographFit fitMicrograph(const QString& path, const FitSettings& settings,
                            const MicrographFitHooks& hooks = {});

// How many micrographs are fitted at once on the cores, and each fit's own threads, so that
// together they don't oversubscribe them: as many at once as there are cores (or micrographs),
// each taking its share of the cores. cores 0: this machine's.
struct FitCoreShare {
    int atOnce = 1;
    int threadsEach = 1;
};
FitCoreShare shareCores(int micrographs, int cores = 0);

} // namespace aberly
