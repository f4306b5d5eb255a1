#pragma once
// The power spectrum of a micrograph as a box × box picture of frequencies: the average of the
// periodograms of overlapping windowed tiles (FFTW, single precision, one thread per core), and
// its background-subtracted amplitude.

#include "Micrograph.h"

#include <QString>

#include <atomic>
#include <vector>

namespace aberly {

struct PowerSpectrum {
    int box = 0;          // even; the spectrum's frequency step is 1 / (box × pixelSize)
    double pixelSize = 0; // Å
    int tiles = 0;        // periodograms averaged
    // The mean squared frequency offset of the window's blur, 1/Å²: each value is the spectrum
    // averaged around its frequency k, so that a ring pattern f(|k|²) is seen as f(|k|² + blur)
    // to first order (2/3 of a frequency step squared for the Hann window).
    double blur = 0;
    // box × box values in FFT order: row j, column i stand for the frequency
    // (f(i), f(j)) / (box × pixelSize) with f(i) = i for i < box/2, i − box otherwise.
    std::vector<float> values;

    float at(int i, int j) const { return values[size_t(j) * size_t(box) + size_t(i)]; }
    // Signed frequency index of column or row i.
    int frequencyIndex(int i) const { return i < box / 2 ? i : i - box; }
    double step() const { return 1.0 / (box * pixelSize); }
};

struct SpectrumResult {
    PowerSpectrum spectrum;
    QString error; // the reason, without the file's name
};

// The pixels a spectrum takes as they are, and what stands in for the others: a hot pixel, a dead
// column or a value the camera never gives (a float's overflow, NaN) would otherwise outweigh the
// whole image in the spectrum. The rule, as camera software clips outliers: the centre is the
// median of the pixels, the spread 1.4826 times their median absolute deviation from it (σ for
// Gaussian noise); pixels beyond centre ± kClipSigmas spreads, and non-finite ones, are replaced
// by the mean of those within. When more than half of the pixels are equal (the deviation is 0,
// as in a sparse counting frame), the spread is the standard deviation of the pixels within
// 6 standard deviations of their mean instead (two passes). The median and deviations are taken
// from an even sample of at most kClipSample pixels.
constexpr double kClipSigmas = 6;
constexpr size_t kClipSample = size_t(1) << 20;
struct PixelClip {
    float low = 0, high = 0; // pixels outside [low, high] are replaced
    float replacement = 0;   // the mean of the pixels within
    bool constant = false;   // every finite pixel has the same value (or there is none)
};
PixelClip pixelClip(const Micrograph& image);

// Tiles of box × box pixels, half overlapping, each less its mean and windowed (Hann in x and y),
// averaged. Outlier pixels are replaced first (pixelClip); an image without any variation (blank,
// constant) is refused, as its spectrum holds nothing to fit. A box larger than the image shrinks
// to the image's shorter side (even); images smaller than kMinBox on a side are refused. Stops
// early, with an error, when cancel is set. The tiles are shared among `threads` threads (0: one
// per core).
constexpr int kMinBox = 64;
SpectrumResult averagedPowerSpectrum(const Micrograph& image, int box, double pixelSize,
                                     const std::atomic<bool>* cancel = nullptr, int threads = 0);

// The amplitude spectrum (√power) less its smooth background: the mean over a square of
// `width` frequencies around each one (taken periodically, as the spectrum is).
PowerSpectrum backgroundSubtracted(const PowerSpectrum& power, int width);

} // namespace aberly
