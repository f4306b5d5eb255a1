#pragma once
// Fits the CTF to a micrograph's power spectrum: a 1D search of defocus (and phase shift) on the
// rotational average, a coarse 2D search of the astigmatism, then a local refinement of defocus 1,
// defocus 2, azimuth (and phase shift) maximising the normalised correlation of the
// background-subtracted spectrum with CTF² over the fitted range; then the diagnostics.
// Free of widgets: progress and cancel are a callback and an atomic flag.

#include "FitResult.h"
#include "FitSettings.h"
#include "PowerSpectrum.h"

#include <QString>

#include <atomic>
#include <functional>

namespace aberly {

struct FitHooks {
    std::function<void(double fraction)> progress; // 0 ... 1, from the fitting thread
    const std::atomic<bool>* cancel = nullptr;     // set: the fit stops with an error
    // Called between the stages ("search", "refinement", "diagnostics") when set.
    std::function<void(const char* stage)> stageDone;
};

// What the score loses for an astigmatism |defocus 1 − defocus 2| (Å) when it is restrained to an
// expected amount: ½ ((astigmatism − expected) / expected)² beyond it, nothing within it or when
// expected is 0.
double astigmatismPenalty(double astigmatism, double expected);

// Why the settings can't be fitted (empty when they can); pixelSize must be set by now.
QString fitSettingsProblem(const FitSettings& settings);

// The fit of the averaged power spectrum (as averagedPowerSpectrum gives it). A fit that found no
// CTF rings (a score below 0.04, a mean defocus at or beyond an end of the range searched, a
// value that is not a number) keeps its values but has its error set, with the reason.
FitResult fitCtf(const PowerSpectrum& power, const FitSettings& settings,
                 const FitHooks& hooks = {});

} // namespace aberly
