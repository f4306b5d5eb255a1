/*
 * Fits one micrograph from its file in three steps (read, averaged power spectrum, CTF fit),
 * stopping at the first that fails and recording that step and its message in the returned
 * MicrographFit. Each step reports to hooks.stageDone. shareCores splits the cores between fits
 * that run at once.
 */
#include "MicrographFit.h"

#include "CtfFitter.h"
#include "MicrographFile.h"
#include "PowerSpectrum.h"

#include <QThread>

#include <algorithm>

namespace aberly {

MicrographFit fitMicrograph(const QString& path, const FitSettings& settings,
                            const MicrographFitHooks& hooks) {
    const auto stage = [&hooks](const char* name) {
        if (hooks.stageDone)
            hooks.stageDone(name);
    };
    MicrographFit out;
    FittedMicrograph& m = out.micrograph;
    m.file = path;
    // Returns a copy of out, so each early return carries the step and message set here.
    const auto fail = [&out](MicrographFitFailure failure, const QString& message) {
        out.failure = failure;
        out.micrograph.result.error = message;
        return out;
    };
    MicrographRead read = readMicrograph(path);
    stage("read");
    if (!read.error.isEmpty())
        return fail(MicrographFitFailure::Read, read.error);
    m.frames = read.image.frames;
    FitSettings s = settings;
    // The negated test also treats a negative or NaN pixel size as missing.
    if (!(s.pixelSize > 0))
        s.pixelSize = read.image.pixelSize;
    if (!(s.pixelSize > 0))
        return fail(MicrographFitFailure::PixelSize,
                    QStringLiteral("%1: %2").arg(path, hooks.noPixelSize));
    out.pixelSize = s.pixelSize;
    SpectrumResult spectrum =
        averagedPowerSpectrum(read.image, s.box, s.pixelSize, hooks.cancel, s.threads);
    // Frees the pixels before the fit, which needs only the spectrum.
    read.image = Micrograph(); // the pixels are no longer needed
    stage("spectrum");
    if (!spectrum.error.isEmpty())
        return fail(MicrographFitFailure::Spectrum,
                    QStringLiteral("%1: %2").arg(path, spectrum.error));
    FitHooks fitHooks;
    fitHooks.cancel = hooks.cancel;
    fitHooks.stageDone = hooks.stageDone;
    m.result = fitCtf(spectrum.spectrum, s, fitHooks);
    if (!m.result.error.isEmpty())
        return fail(MicrographFitFailure::Fit, QStringLiteral("%1: %2").arg(path, m.result.error));
    return out;
}

FitCoreShare shareCores(int micrographs, int cores) {
    if (cores <= 0)
        cores = std::max(1, QThread::idealThreadCount());
    FitCoreShare share;
    // Example: 8 cores and 3 micrographs give 3 at once with 8/3 = 2 threads each; 0 micrographs
    // still gives 1 at once.
    share.atOnce = std::max(1, std::min(cores, micrographs));
    share.threadsEach = std::max(1, cores / share.atOnce);
    return share;
}

} // namespace aberly
