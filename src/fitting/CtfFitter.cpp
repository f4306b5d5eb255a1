#include "CtfFitter.h"

#include "RadialProfile.h"
#include "RingData.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

namespace aberly {

namespace {

// Running sums over pairs (x, y): the least-squares line through them and their correlation.
struct PairSums {
    double n = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0;
    void add(double a, double b) {
        n += 1;
        x += a;
        y += b;
        xx += a * a;
        yy += b * b;
        xy += a * b;
    }
    // n times the covariance.
    double covariance() const { return xy - x * y / n; }
};

QString tr(const char* text) {
    return QCoreApplication::translate("CtfFitter", text);
}

constexpr double kFitResolutionThreshold = 0.75;

// The least score of a fit that found rings. Chosen on simulated micrographs (box 512, fitted
// range 30 to 5 Å, 1024² and 2048² pixels of 0.8 to 1.5 Å): fits to white noise alone scored
// 0.022 to 0.034 and landed anywhere; micrographs of a third of the accuracy tests' weakest
// signal, whose fits found the defocus, scored 0.044 and more (the accuracy tests' own 0.8 and
// more). A larger box spreads the same signal over more frequencies and scores lower.
constexpr double kMinRingScore = 0.04;

// The phase's polynomial with both defoci at `defocus`: the 1D model's phase at that defocus,
// without its constant part, is its radial(k² + blur).
CtfPhase::Polynomial roundAt(CtfPhase c, double defocus) {
    c.defocus1 = c.defocus2 = defocus;
    return c.polynomial();
}

// Weighted Pearson correlation of a profile's bins [first, last] with sin² of the 1D model.
double profileCorrelation(const RadialProfile& p, size_t first, size_t last, const CtfPhase& c,
                          double defocus, double psi, double blur) {
    double sw = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const CtfPhase::Polynomial round = roundAt(c, defocus);
    for (size_t b = first; b <= last && b < p.k.size(); ++b) {
        const double w = p.count[b];
        if (w <= 0)
            continue;
        const double s = std::sin(round.radial(p.k[b] * p.k[b] + blur) + psi);
        const double x = s * s, y = p.value[b];
        sw += w;
        sx += w * x;
        sy += w * y;
        sxx += w * x * x;
        syy += w * y * y;
        sxy += w * x * y;
    }
    if (sw <= 0)
        return 0;
    const double vx = sxx - sx * sx / sw, vy = syy - sy * sy / sw;
    return vx > 0 && vy > 0 ? (sxy - sx * sy / sw) / std::sqrt(vx * vy) : 0;
}

// Nelder–Mead maximisation of f over n <= 4 parameters.
template <class F>
std::array<double, 4> maximise(F f, std::array<double, 4> start, const std::array<double, 4>& steps,
                               int n, int maxEvaluations, double tolerance,
                               const std::atomic<bool>* cancel) {
    std::array<std::array<double, 4>, 5> x;
    std::array<double, 5> y;
    for (int i = 0; i <= n; ++i) {
        x[size_t(i)] = start;
        if (i > 0)
            x[size_t(i)][size_t(i - 1)] += steps[size_t(i - 1)];
        y[size_t(i)] = -f(x[size_t(i)]);
    }
    int evaluations = n + 1;
    while (evaluations < maxEvaluations) {
        if (cancel && cancel->load())
            break;
        size_t best = 0, worst = 0;
        for (size_t i = 1; i <= size_t(n); ++i) {
            if (y[i] < y[best])
                best = i;
            if (y[i] > y[worst])
                worst = i;
        }
        size_t second = best;
        for (size_t i = 0; i <= size_t(n); ++i) {
            if (i != worst && y[i] > y[second])
                second = i;
        }
        // Converged when the simplex is small in every parameter (relative to its step).
        double spread = 0;
        for (int d = 0; d < n; ++d) {
            for (int i = 0; i <= n; ++i)
                spread = std::max(spread, std::fabs(x[size_t(i)][size_t(d)] - x[best][size_t(d)]) /
                                              steps[size_t(d)]);
        }
        if (spread < tolerance)
            break;
        std::array<double, 4> centre{};
        for (int i = 0; i <= n; ++i) {
            if (size_t(i) == worst)
                continue;
            for (int d = 0; d < n; ++d)
                centre[size_t(d)] += x[size_t(i)][size_t(d)] / n;
        }
        const auto along = [&](double t) {
            std::array<double, 4> p = centre;
            for (int d = 0; d < n; ++d)
                p[size_t(d)] = centre[size_t(d)] + t * (x[worst][size_t(d)] - centre[size_t(d)]);
            return p;
        };
        const std::array<double, 4> reflected = along(-1);
        const double yr = -f(reflected);
        ++evaluations;
        if (yr < y[best]) {
            const std::array<double, 4> expanded = along(-2);
            const double ye = -f(expanded);
            ++evaluations;
            if (ye < yr) {
                x[worst] = expanded;
                y[worst] = ye;
            } else {
                x[worst] = reflected;
                y[worst] = yr;
            }
        } else if (yr < y[second]) {
            x[worst] = reflected;
            y[worst] = yr;
        } else {
            const std::array<double, 4> contracted = yr < y[worst] ? along(-0.5) : along(0.5);
            const double yc = -f(contracted);
            ++evaluations;
            if (yc < std::min(yr, y[worst])) {
                x[worst] = contracted;
                y[worst] = yc;
            } else {
                for (int i = 0; i <= n; ++i) {
                    if (size_t(i) == best)
                        continue;
                    for (int d = 0; d < n; ++d)
                        x[size_t(i)][size_t(d)] =
                            x[best][size_t(d)] +
                            0.5 * (x[size_t(i)][size_t(d)] - x[best][size_t(d)]);
                    y[size_t(i)] = -f(x[size_t(i)]);
                    ++evaluations;
                }
            }
        }
    }
    size_t best = 0;
    for (int i = 1; i <= n; ++i) {
        if (y[size_t(i)] < y[best])
            best = size_t(i);
    }
    return x[best];
}

// The phase function of the parameters (mean defocus, half the astigmatism along x and along
// the diagonal, phase shift): this form has no singularity at zero astigmatism.
CtfPhase phaseOf(CtfPhase base, const std::array<double, 4>& p) {
    const double half = std::hypot(p[1], p[2]);
    base.defocus1 = p[0] + half;
    base.defocus2 = p[0] - half;
    base.azimuth = half > 0 ? 0.5 * std::atan2(p[2], p[1]) : 0.0;
    if (base.azimuth < 0)
        base.azimuth += M_PI;
    base.phaseShift = p[3];
    return base;
}

// A profile averaged over one CTF period (at this defocus) around each of its frequencies: what
// is left when the rings' own oscillation is averaged out. The average is taken evenly in the
// phase, over π around each frequency's own (each bin weighted by the phase it spans inside the
// window), so that the mean of sin² over it is exactly ½ however fast the rings close up.
std::vector<double> periodMean(const RadialProfile& profile, const CtfPhase& c, double defocus,
                               double step) {
    const size_t bins = profile.k.size();
    const CtfPhase::Polynomial round = roundAt(c, defocus);
    const auto phase = [&](double k) {
        k = std::max(0.0, k);
        return round.radial(k * k);
    };
    std::vector<double> low(bins), high(bins), centre(bins);
    for (size_t i = 0; i < bins; ++i) {
        const double a = phase((double(i) - 0.5) * step), b = phase((double(i) + 0.5) * step);
        low[i] = std::min(a, b);
        high[i] = std::max(a, b);
        centre[i] = phase(double(i) * step);
    }
    std::vector<double> smooth(bins, 0.0);
    for (size_t b = 0; b < bins; ++b) {
        const double from = centre[b] - M_PI / 2, to = centre[b] + M_PI / 2;
        double sw = 0, sv = 0;
        const auto add = [&](size_t i) {
            const double span = std::min(high[i], to) - std::max(low[i], from);
            if (span <= 0)
                return false;
            // A bin that spans no phase at all (k = 0) counts as a sliver.
            const double w = high[i] > low[i] ? span : 1e-9;
            if (profile.count[i] > 0) {
                sw += w;
                sv += w * profile.value[i];
            }
            return true;
        };
        add(b);
        for (size_t i = b; i-- > 0 && add(i);) {
        }
        for (size_t i = b + 1; i < bins && add(i); ++i) {
        }
        smooth[b] = sw > 0 ? sv / sw : profile.value[b];
    }
    return smooth;
}

// The smooth background under the rings: the period mean taken twice, a triangle two periods
// wide in the phase. One period's mean of sin²χ is exactly ½, but where the rings fade with the
// frequency it leaves a trace of sin 2χ, which moves the rings once subtracted (the fitted
// defocus then comes out high, most at low defocus); the triangle's mean has no such trace.
std::vector<double> ringBackground(const RadialProfile& profile, const CtfPhase& c, double defocus,
                                   double step) {
    RadialProfile once = profile;
    once.value = periodMean(profile, c, defocus, step);
    return periodMean(once, c, defocus, step);
}

// The amplitude spectrum less a background that follows the rings: the rotational average of the
// amplitude, averaged over one CTF period (at the defocus found so far) around each frequency,
// so that the rings' own oscillation averages out and the background's curvature does not.
PowerSpectrum ringBackgroundSubtracted(const PowerSpectrum& power, const CtfPhase& c,
                                       double defocus) {
    PowerSpectrum amplitude = power;
    for (float& v : amplitude.values)
        v = std::sqrt(std::max(0.f, v));
    const RadialProfile profile = rotationalAverage(amplitude);
    const double step = power.step();
    const size_t bins = profile.k.size();
    const std::vector<double> smooth = ringBackground(profile, c, defocus, step);
    const int n = power.box;
    for (int j = 0; j < n; ++j) {
        const double fy = power.frequencyIndex(j);
        for (int i = 0; i < n; ++i) {
            const double fx = power.frequencyIndex(i);
            const double r = std::sqrt(fx * fx + fy * fy);
            const auto b = size_t(r);
            const double t = r - double(b);
            const double bg =
                b + 1 < bins ? (1 - t) * smooth[b] + t * smooth[b + 1] : smooth[bins - 1];
            amplitude.values[size_t(j) * size_t(n) + size_t(i)] -= float(bg);
        }
    }
    return amplitude;
}

// The frequency length whose 1D model phase at the mean defocus equals the 2D phase at
// (kx, ky): the map that turns the fitted ellipses into circles (−1 where there is none). Its
// constants are worked out once, as it is asked for every frequency of the spectrum.
class EquivalentLength {
public:
    explicit EquivalentLength(const CtfPhase& fit) : EquivalentLength(fit.polynomial()) {}
    explicit EquivalentLength(const CtfPhase::Polynomial& p)
        : m_a2(p.a2), m_b4(p.b4), m_cos(p.ax), m_sin(p.ay) {}
    double operator()(double kx, double ky) const {
        const double k2 = kx * kx + ky * ky;
        if (k2 == 0)
            return 0.0;
        // πλΔf(θ)k² as a quadratic form in kx, ky, less the C3 term.
        const double target =
            m_a2 * k2 + m_cos * (kx * kx - ky * ky) + m_sin * 2 * kx * ky - m_b4 * k2 * k2;
        // a2 u − b4 u² = target for u = k'², the root on the branch through the origin.
        double u;
        if (m_b4 == 0)
            u = target / m_a2;
        else {
            const double d = m_a2 * m_a2 - 4 * m_b4 * target;
            if (d < 0)
                return -1.0;
            u = 2 * target / (m_a2 + std::sqrt(d)); // (a2 − √d) / 2b4 without cancellation
        }
        return u >= 0 ? std::sqrt(u) : -1.0;
    }

private:
    double m_a2, m_b4, m_cos, m_sin;
};

// The amplitude spectrum less the ring background taken along the fitted ellipses: averaged
// where the rings are circles (the equivalent frequency of each value), so that astigmatic
// rings average out as exactly as round ones. The background per bin goes into level.
PowerSpectrum ellipseBackgroundSubtracted(const PowerSpectrum& power, const CtfPhase& fit,
                                          std::vector<double>& level,
                                          const std::vector<double>* envelope = nullptr) {
    PowerSpectrum amplitude = power;
    for (float& v : amplitude.values)
        v = std::sqrt(std::max(0.f, v));
    const EquivalentLength equivalent(fit);
    const auto length = [&](double kx, double ky) {
        const double k = equivalent(kx, ky);
        return k >= 0 ? k : std::sqrt(kx * kx + ky * ky);
    };
    const RadialProfile profile = equivalentAverage(amplitude, length);
    const double step = power.step();
    const size_t bins = profile.k.size();
    const double mean = 0.5 * (fit.defocus1 + fit.defocus2);
    std::vector<double> smooth = ringBackground(profile, fit, mean, step);
    if (envelope && envelope->size() == bins) {
        // Near k = 0 the rings' phase has less than a period to either side, and the mean keeps
        // part of the rings. Taken off: what the same mean keeps of the rings as fitted (their
        // strength times sin²χ), less the half it keeps where it is whole.
        RadialProfile rings = profile;
        const double psi = fit.constantPhase();
        const CtfPhase::Polynomial round = fit.polynomial();
        for (size_t b = 0; b < bins; ++b) {
            const double s = std::sin(round.radial(profile.k[b] * profile.k[b] + power.blur) + psi);
            rings.value[b] = (*envelope)[b] * s * s;
        }
        const std::vector<double> kept = ringBackground(rings, fit, mean, step);
        for (size_t b = 0; b < bins; ++b)
            smooth[b] -= kept[b] - 0.5 * (*envelope)[b];
    }
    const int n = power.box;
    for (int j = 0; j < n; ++j) {
        const double ky = power.frequencyIndex(j) * step;
        for (int i = 0; i < n; ++i) {
            const double r = length(power.frequencyIndex(i) * step, ky) / step;
            const auto b = size_t(r);
            const double t = r - double(b);
            const double bg =
                b + 1 < bins ? (1 - t) * smooth[b] + t * smooth[b + 1] : smooth[bins - 1];
            amplitude.values[size_t(j) * size_t(n) + size_t(i)] -= float(bg);
        }
    }
    level = smooth;
    return amplitude;
}

// The rings' strength per bin: the least-squares slope of the background-subtracted spectrum,
// averaged along the fitted ellipses, on sin²χ over one CTF period either side of each bin.
// Never below a small fraction of its largest value.
std::vector<double> ringEnvelope(const PowerSpectrum& subtracted, const CtfPhase& fit,
                                 size_t firstBin, size_t lastBin) {
    const RadialProfile along = equivalentAverage(subtracted, EquivalentLength(fit));
    const double psi = fit.constantPhase();
    const double step = subtracted.step();
    const size_t bins = along.k.size();
    lastBin = std::min(lastBin, bins - 1);
    std::vector<double> model(bins);
    const CtfPhase::Polynomial round = fit.polynomial();
    for (size_t b = 0; b < bins; ++b) {
        const double s = std::sin(round.radial(along.k[b] * along.k[b] + subtracted.blur) + psi);
        model[b] = s * s;
    }
    const double b4 = round.b4;
    const double a2 = round.a2;
    std::vector<double> envelope(bins, 0.0);
    double largest = 0;
    for (size_t b = firstBin; b <= lastBin; ++b) {
        const double k = along.k[b];
        const double slope = std::fabs(2 * a2 * k - 4 * b4 * k * k * k);
        const double period = slope > 0 ? M_PI / slope : 1e9;
        const auto half = size_t(std::clamp(period / step, 2.0, double(bins)));
        const size_t lo = b > half ? b - half : 1, hi = std::min(bins - 1, b + half);
        double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = lo; i <= hi; ++i) {
            const double w = along.count[i];
            sw += w;
            sx += w * model[i];
            sy += w * along.value[i];
            sxx += w * model[i] * model[i];
            sxy += w * model[i] * along.value[i];
        }
        const double v = sw > 0 ? sxx - sx * sx / sw : 0;
        envelope[b] = v > 0 ? (sxy - sx * sy / sw) / v : 0;
        largest = std::max(largest, envelope[b]);
    }
    for (size_t b = 0; b < bins; ++b) {
        const size_t from = std::clamp(b, firstBin, lastBin);
        envelope[b] = std::max(envelope[from], 0.02 * largest);
    }
    return envelope;
}

// The weights brought smoothly to 0 at both ends of the fitted range kMin ... kMax, each over one
// period of the rings there (a Hann half, in the phase): a ring cut short by the range's edge
// otherwise pulls the fitted phase, most when only a few rings lie in the range (low defocus,
// phase plates).
std::vector<double> edgeTapered(std::vector<double> weights, const CtfPhase& fit, double kMin,
                                double kMax, double step) {
    const CtfPhase::Polynomial round = fit.polynomial();
    const auto phase = [&](double k) { return std::fabs(round.radial(k * k)); };
    const double low = phase(kMin), high = phase(kMax);
    const double width = std::min(M_PI, 0.5 * std::fabs(high - low));
    if (!(width > 0))
        return weights;
    for (size_t b = 0; b < weights.size(); ++b) {
        const double k = double(b) * step;
        const double p = phase(std::clamp(k, kMin, kMax));
        const double edge = std::min(p - low, high - p) / width;
        if (edge < 1) {
            const double s = std::sin(0.5 * M_PI * std::max(0.0, edge));
            weights[b] *= s * s;
        }
    }
    return weights;
}

// How fast the rings fade in the power spectrum, d ln(strength)/dk per bin: the amplitude
// spectrum's rings times its background level (√P changes by dP / 2√P), its logarithm fitted
// by a quadratic in k over the bins where the rings stand out.
std::vector<double> fadingRate(const std::vector<double>& envelope,
                               const std::vector<double>& level, const RadialProfile& bins,
                               size_t firstBin, size_t lastBin) {
    const size_t count = envelope.size();
    lastBin = std::min(lastBin, count - 1);
    double largest = 0;
    for (size_t b = firstBin; b <= lastBin; ++b)
        largest = std::max(largest, envelope[b]);
    // Least squares of ln(strength) = c0 + c1 k + c2 k², k scaled to the range's end.
    const double scale = bins.k[lastBin] > 0 ? bins.k[lastBin] : 1;
    double m[3][4] = {};
    for (size_t b = firstBin; b <= lastBin; ++b) {
        if (!(envelope[b] > 0.05 * largest) || !(level[b] > 0))
            continue;
        const double x = bins.k[b] / scale, y = std::log(envelope[b] * level[b]);
        const double p[3] = {1, x, x * x};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[r][c] += p[r] * p[c];
            m[r][3] += p[r] * y;
        }
    }
    // Gaussian elimination; a singular system (too few bins) gives no fading.
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 3; ++r) {
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        }
        if (std::fabs(m[pivot][c]) < 1e-12)
            return std::vector<double>(count, 0.0);
        for (int k = 0; k < 4; ++k)
            std::swap(m[c][k], m[pivot][k]);
        for (int r = 0; r < 3; ++r) {
            if (r == c)
                continue;
            const double f = m[r][c] / m[c][c];
            for (int k = 0; k < 4; ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    const double c1 = m[1][3] / m[1][1], c2 = m[2][3] / m[2][2];
    std::vector<double> rate(count);
    for (size_t b = 0; b < count; ++b) {
        const double x = bins.k[std::clamp(b, firstBin, lastBin)] / scale;
        rate[b] = (c1 + 2 * c2 * x) / scale;
    }
    return rate;
}

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Why a fit found no CTF rings (empty when it found them): a value that is not a number, a score
// below kMinRingScore, or a mean defocus at an end of the range searched (where the search stops
// rather than finds a best).
QString noRingsReason(const FitResult& r, const FitSettings& s, double dfStep) {
    const double values[] = {r.ctf.defocus1, r.ctf.defocus2,  r.ctf.azimuth, r.ctf.phaseShift,
                             r.score,        r.fitResolution, r.aliasingFrom};
    if (!std::all_of(std::begin(values), std::end(values),
                     [](double v) { return std::isfinite(v); }) ||
        !allFinite(r.k) || !allFinite(r.rotational) || !allFinite(r.alongRings) ||
        !allFinite(r.fit) || !allFinite(r.correlation) || !allFinite(r.noiseLevel))
        return tr("no CTF rings found: the fit gave a value that is not a number");
    if (r.score < kMinRingScore)
        return tr("no CTF rings found: the fit's score %1 is below %2")
            .arg(r.score, 0, 'f', 4)
            .arg(kMinRingScore, 0, 'f', 2);
    const double mean = 0.5 * (r.ctf.defocus1 + r.ctf.defocus2);
    if (mean < s.minDefocus + dfStep || mean > s.maxDefocus - dfStep)
        return tr("no CTF rings found: the fitted defocus %1 Å lies at or beyond an end of the "
                  "range "
                  "searched "
                  "(%2 to %3 Å)")
            .arg(mean, 0, 'f', 0)
            .arg(s.minDefocus, 0, 'f', 0)
            .arg(s.maxDefocus, 0, 'f', 0);
    return {};
}

} // namespace

double astigmatismPenalty(double astigmatism, double expected) {
    if (!(expected > 0) || astigmatism <= expected)
        return 0;
    const double excess = (astigmatism - expected) / expected;
    return 0.5 * excess * excess;
}

QString fitSettingsProblem(const FitSettings& s) {
    if (!(s.pixelSize > 0) || !std::isfinite(s.pixelSize))
        return tr("the pixel size is not known: give it with --pixel");
    if (!(s.voltage > 0) || !std::isfinite(s.voltage))
        return tr("the voltage must be above 0 kV");
    if (!(s.cs >= 0) || !std::isfinite(s.cs))
        return tr("C3 must be 0 mm or more");
    if (!(s.amplitudeContrast >= 0 && s.amplitudeContrast < 1))
        return tr("the amplitude contrast must lie from 0 to below 1");
    if (!(s.highResolution > 0 && s.lowResolution > s.highResolution) ||
        !std::isfinite(s.lowResolution))
        return tr("the resolution range must run from a larger to a smaller length above 0");
    if (!(s.minDefocus >= 0 && s.maxDefocus > s.minDefocus) || !std::isfinite(s.maxDefocus))
        return tr("the defocus range must run from a smaller to a larger value, 0 or more");
    if (!(s.expectedAstigmatism >= 0) || !std::isfinite(s.expectedAstigmatism))
        return tr("the expected astigmatism must be above 0 Å");
    if (s.box < kMinBox || s.box > 8192)
        return tr("the box must be %1 to 8192 pixels").arg(kMinBox);
    return {};
}

FitResult fitCtf(const PowerSpectrum& power, const FitSettings& settings, const FitHooks& hooks) {
    FitResult result;
    const auto cancelled = [&] { return hooks.cancel && hooks.cancel->load(); };
    const auto progress = [&](double f) {
        if (hooks.progress)
            hooks.progress(f);
    };
    const QString problem = fitSettingsProblem(settings);
    if (!problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    const double step = power.step();
    const double nyquist = 0.5 / power.pixelSize;
    const double kMin = 1 / settings.lowResolution;
    // Frequencies near the spectrum's Nyquist frequency are left out (corners, window blur).
    const double kMax = std::min(1 / settings.highResolution, 0.95 * nyquist);
    if (kMax <= kMin + 4 * step) {
        result.error = tr("the resolution range %1 to %2 Å holds too few of the spectrum's "
                          "frequencies at a pixel size of %3 Å")
                           .arg(settings.lowResolution)
                           .arg(settings.highResolution)
                           .arg(power.pixelSize);
        return result;
    }
    result.box = power.box;
    result.pixelSize = power.pixelSize;
    CtfPhase base =
        CtfPhase::forMicroscope(settings.voltage, settings.cs, settings.amplitudeContrast);
    PowerSpectrum amplitude = power;
    for (float& v : amplitude.values)
        v = std::sqrt(std::max(0.f, v));
    const RadialProfile amplitudeProfile = rotationalAverage(amplitude);
    const auto firstBin = size_t(std::ceil(kMin / step)), lastBin = size_t(kMax / step);

    // 1D search: defocus steps that move the phase at kMax by at most 0.2 rad; phase shifts of
    // 10 degrees.
    const double lambda = base.lambda;
    const double dfStep = std::max(1.0, 0.2 / (M_PI * lambda * kMax * kMax));
    const int phaseSteps = settings.fitPhaseShift ? 18 : 1;
    const double w0 = base.constantPhase();
    double bestScore = -2, bestDefocus = settings.minDefocus, bestPhase = 0;
    const int dfCount = int((settings.maxDefocus - settings.minDefocus) / dfStep) + 1;
    for (int i = 0; i < dfCount; ++i) {
        if (cancelled())
            break;
        const double df = settings.minDefocus + i * dfStep;
        // The background as this defocus's rings would leave it.
        RadialProfile rotational = amplitudeProfile;
        const std::vector<double> background = ringBackground(amplitudeProfile, base, df, step);
        for (size_t b = 0; b < background.size(); ++b)
            rotational.value[b] -= background[b];
        for (int ph = 0; ph < phaseSteps; ++ph) {
            const double phi = ph * M_PI / 18;
            const double score =
                profileCorrelation(rotational, firstBin, lastBin, base, df, w0 + phi, power.blur);
            if (score > bestScore) {
                bestScore = score;
                bestDefocus = df;
                bestPhase = phi;
            }
        }
        if (i % 64 == 0)
            progress(0.2 * i / dfCount);
    }
    const PowerSpectrum ringSubtracted = ringBackgroundSubtracted(power, base, bestDefocus);
    const RingData rings(ringSubtracted, kMin, kMax);
    if (rings.size() < 16) {
        result.error = tr("too few frequencies in the fitted range");
        return result;
    }
    // Coarse 2D search of the astigmatism around the 1D defocus: half-astigmatism steps of about
    // 0.3 rad at kMax, up to a tenth of the defocus (at least 1500 Å), azimuths every 5 degrees.
    const auto score = [&](const std::array<double, 4>& p) {
        return rings.correlation(phaseOf(base, p)) -
               astigmatismPenalty(2 * std::hypot(p[1], p[2]), settings.expectedAstigmatism);
    };
    std::array<double, 4> best{bestDefocus, 0, 0, bestPhase};
    double bestValue = score(best);
    const double halfStep = std::max(1.0, 0.3 / (M_PI * lambda * kMax * kMax));
    const double halfMax = std::max(1500.0, 0.1 * bestDefocus);
    const int halfCount = int(halfMax / halfStep);
    // Split over the cores by astigmatism; each keeps its own best, the first one reports.
    const int cores =
        settings.threads > 0 ? settings.threads : int(std::thread::hardware_concurrency());
    const int threads = std::max(1, std::min(halfCount, cores));
    std::vector<std::array<double, 4>> bests(size_t(threads), best);
    std::vector<double> bestValues(size_t(threads), bestValue);
    const auto search = [&](int t) {
        for (int h = 1 + t; h <= halfCount && !cancelled(); h += threads) {
            for (int a = 0; a < 36; ++a) {
                const double angle = a * M_PI / 36;
                for (int dm = -1; dm <= 1; ++dm) {
                    const std::array<double, 4> p{bestDefocus + dm * dfStep,
                                                  h * halfStep * std::cos(2 * angle),
                                                  h * halfStep * std::sin(2 * angle), bestPhase};
                    const double v = score(p);
                    if (v > bestValues[size_t(t)]) {
                        bestValues[size_t(t)] = v;
                        bests[size_t(t)] = p;
                    }
                }
            }
            if (t == 0)
                progress(0.2 + 0.3 * h / halfCount);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(search, t);
    search(0);
    for (std::thread& t : pool)
        t.join();
    for (size_t t = 0; t < bests.size(); ++t) {
        if (bestValues[t] > bestValue) {
            bestValue = bestValues[t];
            best = bests[t];
        }
    }
    if (hooks.stageDone)
        hooks.stageDone("search");
    if (cancelled()) {
        result.error = tr("cancelled");
        return result;
    }

    // Local refinement, twice, the second from the first's best with smaller steps.
    const int n = settings.fitPhaseShift ? 4 : 3;
    std::array<double, 4> steps{dfStep, halfStep, halfStep, 0.1};
    for (int round = 0; round < 2; ++round) {
        best = maximise(score, best, steps, n, 800, 1e-3, hooks.cancel);
        for (double& s : steps)
            s *= 0.2;
        progress(0.6 + 0.15 * round);
    }
    // Then with each frequency weighted by the rings' strength there, taken from the fit so
    // far, twice: a fading envelope otherwise moves the rings' peaks inwards and the fitted
    // defocus up, most at low defocus where the rings are broad.
    // The background is taken anew along the fitted ellipses each time.
    PowerSpectrum subtracted = ringSubtracted;
    RingData weighted = rings;
    // The restraint on the astigmatism holds in this stage as in the search.
    const auto weightedScore = [&](const std::array<double, 4>& p) {
        return weighted.weightedCorrelation(phaseOf(base, p)) -
               astigmatismPenalty(2 * std::hypot(p[1], p[2]), settings.expectedAstigmatism);
    };
    for (int round = 0; round < 2 && !cancelled(); ++round) {
        std::vector<double> level;
        subtracted = ellipseBackgroundSubtracted(power, phaseOf(base, best), level);
        weighted = RingData(subtracted, kMin, kMax);
        std::vector<double> envelope =
            ringEnvelope(subtracted, phaseOf(base, best), firstBin, lastBin);
        subtracted = ellipseBackgroundSubtracted(power, phaseOf(base, best), level, &envelope);
        envelope = ringEnvelope(subtracted, phaseOf(base, best), firstBin, lastBin);
        weighted.setEnvelope(envelope,
                             edgeTapered(std::vector<double>(envelope.size(), 1.0),
                                         phaseOf(base, best), kMin, kMax, step),
                             step);
        weighted.setFading(fadingRate(envelope, level, amplitudeProfile, firstBin, lastBin), step);
        best = maximise(weightedScore, best, steps, n, 800, 1e-3, hooks.cancel);
        for (double& s : steps)
            s *= 0.5;
    }
    progress(0.9);
    if (hooks.stageDone)
        hooks.stageDone("refinement");
    if (cancelled()) {
        result.error = tr("cancelled");
        return result;
    }
    CtfPhase fit = phaseOf(base, best);
    fit.phaseShift = std::fmod(fit.phaseShift, M_PI);
    if (fit.phaseShift < 0)
        fit.phaseShift += M_PI;
    if (!settings.fitPhaseShift)
        fit.phaseShift = 0;
    result.ctf = fit;
    result.score = weighted.correlation(fit);

    // Diagnostics: the averages, the fit, the windowed correlation and the fit resolution.
    const CtfPhase::Polynomial round = fit.polynomial();
    const double b4 = round.b4;
    const double a2 = round.a2;
    const EquivalentLength equivalentK(round);
    const RadialProfile along = equivalentAverage(subtracted, equivalentK);
    const double psi = fit.constantPhase();
    const size_t bins = along.k.size();
    result.k = along.k;
    result.fit.resize(bins);
    for (size_t b = 0; b < bins; ++b) {
        const double s = std::sin(round.radial(along.k[b] * along.k[b]) + psi);
        result.fit[b] = s * s;
    }
    // The averages scaled onto the fit (least squares over the fitted range).
    const auto scaled = [&](const RadialProfile& p) {
        PairSums sums;
        for (size_t b = firstBin; b <= lastBin && b < bins; ++b) {
            if (p.count[b] != 0)
                sums.add(p.value[b], result.fit[b]);
        }
        const double v = sums.xx - sums.x * sums.x / std::max(sums.n, 1.0);
        const double slope = v > 0 ? sums.covariance() / v : 1;
        const double offset = sums.n > 0 ? (sums.y - slope * sums.x) / sums.n : 0;
        std::vector<double> out(bins);
        for (size_t b = 0; b < bins; ++b)
            out[b] = slope * p.value[b] + offset;
        return out;
    };
    result.rotational = scaled(rotationalAverage(subtracted));
    result.alongRings = scaled(along);
    result.correlation.assign(bins, 0.0);
    result.noiseLevel.assign(bins, 0.0);
    const auto period = [&](double k) { // of sin², in 1/Å
        const double slope = std::fabs(2 * a2 * k - 4 * b4 * k * k * k);
        return slope > 0 ? M_PI / slope : 1e9;
    };
    for (size_t b = 1; b < bins; ++b) {
        const auto half =
            size_t(std::clamp(std::lround(0.5 * period(along.k[b]) / step), 2L, long(bins)));
        const size_t lo = b > half ? b - half : 1, hi = std::min(bins - 1, b + half);
        PairSums sums;
        for (size_t i = lo; i <= hi; ++i)
            sums.add(result.alongRings[i], result.fit[i]);
        const double vx = sums.xx - sums.x * sums.x / sums.n;
        const double vy = sums.yy - sums.y * sums.y / sums.n;
        result.correlation[b] = vx > 0 && vy > 0 ? sums.covariance() / std::sqrt(vx * vy) : 0;
        result.noiseLevel[b] = 2 / std::sqrt(sums.n);
    }
    // The fit resolution: scanning outward from the fitted range's low end, the frequency up to
    // which the windowed correlation stays at or above the threshold.
    size_t b = firstBin;
    while (b < bins && result.correlation[b] < kFitResolutionThreshold &&
           along.k[b] < kMin + period(kMin))
        ++b;
    size_t last = 0;
    for (; b < bins && result.correlation[b] >= kFitResolutionThreshold; ++b)
        last = b;
    result.fitResolution = last > 0 ? 1 / along.k[last] : 1 / kMin;
    // Aliasing: rings closer than two of the spectrum's frequency steps can't be told apart.
    for (size_t i = firstBin; i <= lastBin && i < bins; ++i) {
        const double k = along.k[i];
        const double slope =
            std::fabs(2 * M_PI * fit.lambda * fit.defocus1 * k - 4 * b4 * k * k * k);
        if (slope > 0 && M_PI / slope < 2 * step) {
            result.aliasingFrom = 1 / k;
            break;
        }
    }
    if (hooks.stageDone)
        hooks.stageDone("diagnostics");
    progress(1);
    result.error = noRingsReason(result, settings, dfStep);
    return result;
}

} // namespace aberly
