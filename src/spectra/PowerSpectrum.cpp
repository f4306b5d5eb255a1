/*
 * Turns a micrograph into an averaged power spectrum and its background-subtracted amplitude.
 * pixelClip first samples the pixels to find a robust range and a replacement value.
 * averagedPowerSpectrum then cuts the image into half-overlapping tiles (origins), replaces
 * outliers, removes each tile's mean, applies a Hann window and accumulates squared FFT
 * magnitudes. Worker threads share one FFTW plan and an atomic tile counter, and the planner mutex
 * guards only plan creation and destruction. backgroundSubtracted takes the square root and
 * subtracts a periodic two-dimensional box mean built from two transposing passes.
 */
#include "PowerSpectrum.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <fftw3.h>
#include <mutex>
#include <thread>

namespace aberly {

namespace {

// FFTW's planner is not thread-safe; executing a plan on other arrays is.
std::mutex plannerMutex;

// Owns an FFTW-allocated float array that is freed on destruction; copying is disabled so only one
// owner ever frees it.
struct FloatBuffer {
    float* p = nullptr;
    explicit FloatBuffer(size_t n) : p(fftwf_alloc_real(n)) {}
    ~FloatBuffer() { fftwf_free(p); }
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;
};
// The complex counterpart; both come from FFTW's allocator, so every buffer has the alignment that
// executing a plan on new arrays requires.
struct ComplexBuffer {
    fftwf_complex* p = nullptr;
    explicit ComplexBuffer(size_t n) : p(fftwf_alloc_complex(n)) {}
    ~ComplexBuffer() { fftwf_free(p); }
    ComplexBuffer(const ComplexBuffer&) = delete;
    ComplexBuffer& operator=(const ComplexBuffer&) = delete;
};

// Tile origins along one side: half overlapping, the last one flush with the far edge.
std::vector<int> origins(int length, int box) {
    std::vector<int> o;
    const int step = box / 2;
    for (int x = 0; x + box <= length; x += step)
        o.push_back(x);
    // When the half steps stop short of the far edge, a flush tile is added: length 100 and box 64
    // give 0 and 32 from the loop, then 36.
    if (o.empty() || o.back() + box < length)
        o.push_back(length - box);
    return o;
}

// One-dimensional box mean along rows (periodic), written transposed so that two passes give
// the two-dimensional mean.
void boxMeanTransposed(const std::vector<float>& in, std::vector<float>& out, int n, int width) {
    // The window spans 2·half + 1 values, which is the width itself when it is odd: width 5 gives
    // half 2 and scale 1/5.
    const int half = width / 2;
    const float scale = 1.f / float(2 * half + 1);
    for (int j = 0; j < n; ++j) {
        const float* row = in.data() + size_t(j) * size_t(n);
        double sum = 0;
        // Primes the running sum for column 0; the modulo wraps the indices −half ... half into
        // the row.
        for (int d = -half; d <= half; ++d)
            sum += row[(d + n) % n];
        for (int i = 0; i < n; ++i) {
            // Writing to (i, j) instead of (j, i) transposes, so a second pass averages the
            // original columns and transposes back.
            out[size_t(i) * size_t(n) + size_t(j)] = float(sum) * scale;
            // Slides the window one step by adding the wrapped value entering on the right and
            // dropping the one leaving on the left, so each output costs constant work.
            sum += row[(i + half + 1) % n] - row[(i - half + n) % n];
        }
    }
}

// The median of values (reordered).
float medianOf(std::vector<float>& values) {
    // For an even count this takes the upper of the two middle values, not their average;
    // nth_element reorders its input, which is why pixelClip passes work rather than sample.
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

PixelClip pixelClip(const Micrograph& image) {
    PixelClip clip;
    const size_t count = image.pixels.size();
    // The stride rounds up so that at most kClipSample values are taken: a 4096 × 4096 image
    // (16,777,216 pixels) gives stride 16 and 1,048,576 samples. An empty image gives stride 1 and
    // no samples.
    const size_t stride = std::max<size_t>(1, (count + kClipSample - 1) / kClipSample);
    std::vector<float> sample;
    sample.reserve(count / stride + 1);
    for (size_t i = 0; i < count; i += stride) {
        // Non-finite pixels stay out of the statistics; they are still replaced later, because
        // they fail every range comparison.
        if (std::isfinite(image.pixels[i]))
            sample.push_back(image.pixels[i]);
    }
    if (sample.empty()) {
        clip.constant = true;
        return clip;
    }
    std::vector<float> work = sample;
    double centre = medianOf(work);
    for (float& v : work)
        v = float(std::fabs(double(v) - centre));
    // The 1.4826 factor scales the median absolute deviation to σ for Gaussian noise; the negated
    // test below also catches a NaN spread.
    double spread = 1.4826 * double(medianOf(work));
    if (!(spread > 0)) {
        // Half of the pixels or more are equal: the standard deviation, of the pixels within
        // 6 deviations of the mean.
        const auto moments = [&sample](double from, double to, double& mean, double& deviation) {
            double n = 0, sum = 0, squares = 0;
            for (const float v : sample) {
                if (v >= from && v <= to) {
                    n += 1;
                    sum += v;
                }
            }
            mean = n > 0 ? sum / n : 0;
            for (const float v : sample) {
                if (v >= from && v <= to)
                    squares += (v - mean) * (v - mean);
            }
            deviation = n > 0 ? std::sqrt(squares / n) : 0;
        };
        double mean = 0, deviation = 0;
        moments(-HUGE_VAL, HUGE_VAL, mean, deviation);
        // The second pass keeps only samples within 6 deviations, and their mean and deviation
        // become the centre and spread. For the sample {0,0,0,0,5} the MAD is 0; pass one gives
        // mean 1 and deviation 2, all samples lie in [−11, 13], so the centre is 1 and the spread
        // is 2.
        moments(mean - 6 * deviation, mean + 6 * deviation, centre, spread);
    }
    clip.low = float(centre - kClipSigmas * spread);
    clip.high = float(centre + kClipSigmas * spread);
    double n = 0, sum = 0;
    for (const float v : sample) {
        if (v >= clip.low && v <= clip.high) {
            n += 1;
            sum += v;
        }
    }
    // The replacement is the mean of the sampled pixels inside the range, or the centre when none
    // fall inside; in the example above low is −11, high is 13 and the replacement is 1.
    clip.replacement = n > 0 ? float(sum / n) : float(centre);
    // Equal bounds (zero spread) or NaN bounds mark the image constant.
    clip.constant = !(clip.high > clip.low);
    return clip;
}

// On a too-small, blank or cancelled input, returns with error set and an empty spectrum;
// otherwise it fills the spectrum and leaves error empty.
SpectrumResult averagedPowerSpectrum(const Micrograph& image, int box, double pixelSize,
                                     const std::atomic<bool>* cancel, int threadCount) {
    SpectrumResult result;
    const int shorter = std::min(image.width, image.height);
    if (shorter < kMinBox) {
        result.error =
            QCoreApplication::translate(
                "PowerSpectrum", "the image is %1 × %2 pixels, too small for a power spectrum (at "
                                 "least %3 × %3)")
                .arg(image.width)
                .arg(image.height)
                .arg(kMinBox);
        return result;
    }
    const PixelClip clip = pixelClip(image);
    if (clip.constant) {
        result.error = QCoreApplication::translate(
                           "PowerSpectrum", "the image is blank: its pixels are all %1 (outliers "
                                            "aside), it has no spectrum to fit")
                           .arg(double(clip.replacement));
        return result;
    }
    // Clamps the box to kMinBox ... the shorter side, then clears the low bit to make it even: box
    // 5000 on a 4096 × 3001 image becomes 3000.
    box = std::max(kMinBox, std::min(box, shorter)) & ~1;
    const std::vector<int> xs = origins(image.width, box), ys = origins(image.height, box);
    const int tiles = int(xs.size() * ys.size());
    // A real-to-complex transform yields only box/2 + 1 columns; the rest are filled from symmetry
    // at the end.
    const int half = box / 2 + 1;
    const size_t realSize = size_t(box) * size_t(box), complexSize = size_t(box) * size_t(half);

    std::vector<float> window(static_cast<size_t>(box));
    for (int i = 0; i < box; ++i)
        window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * M_PI * (i + 0.5) / box));

    fftwf_plan plan;
    {
        // FFTW_ESTIMATE plans without running transforms, so throwaway buffers serve here; the
        // plan is later executed on each thread's own buffers.
        const std::lock_guard<std::mutex> lock(plannerMutex);
        FloatBuffer in(realSize);
        ComplexBuffer out(complexSize);
        plan = fftwf_plan_dft_r2c_2d(box, box, in.p, out.p, FFTW_ESTIMATE);
    }
    const int cores = threadCount > 0 ? threadCount : int(std::thread::hardware_concurrency());
    // Uses no more threads than tiles, and at least one when hardware_concurrency reports 0.
    const int threads = std::max(1, std::min<int>(tiles, cores));
    // Each thread gets its own accumulator, so workers never write the same sums; the accumulators
    // are added together after the join.
    std::vector<std::vector<double>> sums(size_t(threads), std::vector<double>(complexSize, 0.0));
    std::atomic<int> next{0};
    const auto work = [&](int t) {
        FloatBuffer in(realSize);
        ComplexBuffer out(complexSize);
        std::vector<double>& sum = sums[size_t(t)];
        // Each worker takes the next unclaimed tile index from the shared counter until every tile
        // is taken.
        for (int n = next++; n < tiles; n = next++) {
            // Cancellation is checked per tile; the check after the join discards the partial
            // sums.
            if (cancel && cancel->load())
                return;
            // Tile indices run row-major over the origin grid: column n mod xs.size(), row n /
            // xs.size().
            const int x0 = xs[size_t(n) % xs.size()], y0 = ys[size_t(n) / xs.size()];
            // The tile's pixels, outliers replaced, into the input; then less their mean.
            double mean = 0;
            for (int y = 0; y < box; ++y) {
                const float* row =
                    image.pixels.data() + size_t(y0 + y) * size_t(image.width) + size_t(x0);
                float* o = in.p + size_t(y) * size_t(box);
                float s = 0;
                for (int x = 0; x < box; ++x) {
                    const float v = row[x];
                    o[x] = v >= clip.low && v <= clip.high ? v : clip.replacement;
                    s += o[x];
                }
                mean += s;
            }
            // Per-row float sums are added in double to limit rounding over box² pixels.
            const float m = float(mean / double(realSize));
            for (int y = 0; y < box; ++y) {
                float* o = in.p + size_t(y) * size_t(box);
                const float wy = window[size_t(y)];
                for (int x = 0; x < box; ++x)
                    o[x] = (o[x] - m) * wy * window[size_t(x)];
            }
            // Executing on new arrays is the FFTW call that may run concurrently on one plan.
            fftwf_execute_dft_r2c(plan, in.p, out.p);
            for (size_t i = 0; i < complexSize; ++i)
                sum[i] += double(out.p[i][0]) * out.p[i][0] + double(out.p[i][1]) * out.p[i][1];
        }
    };
    std::vector<std::thread> pool;
    // The calling thread works too, as worker 0, so only threads − 1 extra threads are started.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work, t);
    work(0);
    for (std::thread& t : pool)
        t.join();
    {
        // Destroying a plan is planner work, so it takes the same mutex.
        const std::lock_guard<std::mutex> lock(plannerMutex);
        fftwf_destroy_plan(plan);
    }
    if (cancel && cancel->load()) {
        result.error = QCoreApplication::translate("PowerSpectrum", "cancelled");
        return result;
    }
    PowerSpectrum& s = result.spectrum;
    s.box = box;
    s.pixelSize = pixelSize;
    s.tiles = tiles;
    s.blur = (2.0 / 3.0) * s.step() * s.step(); // per axis Σw'²/(4π² Σw²) = 1/(3 box²) cycles²
    s.values.assign(realSize, 0.f);
    // FFTW transforms are unnormalised, so this divides by both the tile count and the pixels per
    // tile; for example, 20 tiles of box 512 give a scale of 1/(20 × 262,144).
    const double scale = 1.0 / (double(tiles) * double(realSize));
    for (int j = 0; j < box; ++j) {
        for (int i = 0; i < half; ++i) {
            double v = 0;
            for (const auto& sum : sums)
                v += sum[size_t(j) * size_t(half) + size_t(i)];
            const auto value = float(v * scale);
            s.values[size_t(j) * size_t(box) + size_t(i)] = value;
            // The other half by symmetry: P(−k) = P(k).
            const int mi = (box - i) % box, mj = (box - j) % box;
            // A mirror example: with box 8, column 3 and row 2 map to column 5 and row 6. Columns
            // 0 and box/2 mirror into themselves, so those cells are written both directly and as
            // a mirror.
            s.values[size_t(mj) * size_t(box) + size_t(mi)] = value;
        }
    }
    return result;
}

PowerSpectrum backgroundSubtracted(const PowerSpectrum& power, int width) {
    PowerSpectrum out = power;
    const int n = power.box;
    // A default spectrum with no box comes back as an unchanged copy.
    if (n <= 0)
        return out;
    // Width is forced odd so the box mean is centred, then kept between 3 and box − 1 so the
    // window never wraps onto itself: width 10 becomes 11.
    width = std::clamp(width | 1, 3, n - 1);
    std::vector<float> amplitude(power.values.size()), a(power.values.size()),
        b(power.values.size());
    for (size_t i = 0; i < amplitude.size(); ++i)
        amplitude[i] = std::sqrt(std::max(0.f, power.values[i]));
    boxMeanTransposed(amplitude, a, n, width);
    boxMeanTransposed(a, b, n, width);
    for (size_t i = 0; i < amplitude.size(); ++i)
        out.values[i] = amplitude[i] - b[i];
    return out;
}

} // namespace aberly
