/*
 * Turns an optics model into sampled curves. sampleCurves builds the frequency axis;
 * computeAllCurves fills the phase and amplitude CTFs and the three envelopes through curvesAt;
 * seriesValues multiplies them into what a plot draws. Every phase comes from one PhaseFunction
 * built with the sign setting by phaseFunction, and CurvePhase evaluates it along the curve
 * azimuth or round. The cal_ functions compute one curve each with the same per-sample formulas.
 */
#include "CtfCurves.h"

#include "CurvePhase.h"
#include "ParallelBands.h"

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

// Ef(k) = exp(-(pi del lambda k^2 / 2)^2). Because k^2 sits inside the square, doubling k makes
// the exponent 16 times larger.
double temporalEnvelopeAt(const CurveInputs& p, double k) {
    const double b = ((p.pai * p.del) / 2) * p.lamda * std::pow(k, 2);
    return std::exp(-std::pow(b, 2));
}

// With B = 0 the envelope is 1 at every k.
double bFactorEnvelopeAt(const CurveInputs& p, double k) {
    return std::exp(-(p.bFactor * k * k) / 4);
}

} // namespace

// The astigmatism azimuth is converted from degrees to radians here. The corrector rows are added
// after the plot values, with the angstrom flag choosing how their units scale.
PhaseFunction phaseFunction(const CurveInputs& p, int defocusSign) {
    AberrationSet set = AberrationSet::fromPlotValues(p.cs, p.cs5, p.z, defocusSign, p.astigmatism,
                                                      p.astigmatismAzimuthDeg * M_PI / 180);
    set.setCorrectorRows(p.corrector, p.units.angstrom);
    return PhaseFunction(p.lamda, set);
}

// Sign 0 and no astigmatism, so df is used exactly as given; callers pass an already signed
// defocus.
double chiAt(const CurveInputs& p, double k, double df) {
    return PhaseFunction(p.lamda, AberrationSet::fromPlotValues(p.cs, p.cs5, df, 0, 0, 0))
        .chiRound(k);
}

double spatialEnvelopeAt(const CurveInputs& p, double k, double df) {
    return PhaseFunction(p.lamda, AberrationSet::fromPlotValues(p.cs, p.cs5, df, 0, 0, 0))
        .spatialEnvelopeRound(k, p.q);
}

// W = 0.1 with no phase shift gives psi of about 0.1002 rad.
double extraPhase(double W, double phiDeg) {
    return phiDeg * M_PI / 180 + std::asin(W);
}

double defocusAt(const CurveInputs& p, double thetaRad, int defocusSign) {
    const double thetaA = p.astigmatismAzimuthDeg * M_PI / 180;
    return phaseFunction(p, defocusSign).aberrations().meanUnderfocus() +
           (p.astigmatism / 2) * std::cos(2 * (thetaRad - thetaA));
}

bool sampleCurves(const OpticsModel& m, int width, int defocusSign, CurveSamples& out) {
    // Cleared first, so a false return leaves empty arrays and count 0.
    out = CurveSamples();
    out.inputs = curveInputs(m);
    const double range = out.inputs.CalRange;
    // NaN would pass the range == 0 test, so it is checked on its own.
    if (width <= 0 || std::isnan(range) || std::isinf(range) || range == 0)
        return false;
    const float s = float(range / width);
    int n = 0;
    // A negative range skips counting, and n = 0 leaves the single sample k = 0.
    if (range > 0) {
        const double step = double(s);
        // k must actually advance, and the count stays near the width; anything else is a
        // range too small or too large for single precision.
        if (!(step > 0) || !std::isfinite(step) || range + step == range)
            return false;
        double k = 0;
        // n counts the samples with k <= range, and the axis keeps one more, so its last k lies
        // just past range. For example, range 0.5 over width 500 gives about 501 counted steps and
        // about 502 samples.
        while (k <= range) {
            ++n;
            k += step;
            if (n > kMaxSamples)
                return false;
        }
    }
    out.step = s;
    out.count = n;
    const size_t size = size_t(n) + 1;
    out.k.assign(size, 0.0);
    double k = 0;
    // Accumulates double(s) exactly as the counting loop did, so the axis values agree with n.
    for (size_t i = 0; i < size; ++i) {
        out.k[i] = k;
        k += double(s);
    }
    computeAllCurves(out, defocusSign);
    return true;
}

namespace {

// The one place the phase CTF and the amplitude CTF are computed; with both asked for, one phase
// serves both (a joint sine and cosine costs little more than either).
void phaseCurves(CurveSamples& s, int defocusSign, bool sine, bool cosine) {
    const CurveInputs& p = s.inputs;
    const CurvePhase f(p, defocusSign);
    const double psi =
        extraPhase(p.amplitudeContrast, p.phaseShiftDeg); // 0: chi - psi is chi exactly
    const size_t n = s.k.size();
    // Both arrays are resized whichever curve is asked for, so the one not computed keeps its old
    // values or zeros.
    s.sin.resize(n);
    s.cos.resize(n);
    if (sine && cosine) {
        for (size_t i = 0; i < n; ++i) {
            const double phase = f.chi(s.k[i]) - psi;
            s.sin[i] = std::sin(phase);
            s.cos[i] = std::cos(phase);
        }
    } else if (sine) {
        for (size_t i = 0; i < n; ++i)
            s.sin[i] = std::sin(f.chi(s.k[i]) - psi);
    } else if (cosine) {
        for (size_t i = 0; i < n; ++i)
            s.cos[i] = std::cos(f.chi(s.k[i]) - psi);
    }
}

} // namespace

void cal_sin(CurveSamples& s, int defocusSign) {
    phaseCurves(s, defocusSign, true, false);
}

void cal_cos(CurveSamples& s, int defocusSign) {
    phaseCurves(s, defocusSign, false, true);
}

void cal_ef(CurveSamples& s) {
    s.ef.resize(s.k.size());
    for (size_t i = 0; i < s.k.size(); ++i)
        s.ef[i] = temporalEnvelopeAt(s.inputs, s.k[i]);
}

void cal_es(CurveSamples& s, int defocusSign) {
    s.es.resize(s.k.size());
    const CurvePhase f(s.inputs, defocusSign);
    for (size_t i = 0; i < s.k.size(); ++i)
        s.es[i] = f.spatialEnvelope(s.k[i]);
}

void cal_eb(CurveSamples& s) {
    s.eb.resize(s.k.size());
    for (size_t i = 0; i < s.k.size(); ++i)
        s.eb[i] = bFactorEnvelopeAt(s.inputs, s.k[i]);
}

void curvesAt(const CurveInputs& p, int defocusSign, const double* k, size_t n,
              const CurveOutputs& out) {
    const CurvePhase f(p, defocusSign);
    const double psi = extraPhase(p.amplitudeContrast, p.phaseShiftDeg);
    // Each band writes a disjoint index range and only reads f, p, psi and k, so bands can run on
    // separate threads.
    const auto band = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const double phase = f.chi(k[i]) - psi;
            out.sin[i] = std::sin(phase);
            out.cos[i] = std::cos(phase);
            out.ef[i] = temporalEnvelopeAt(p, k[i]);
            out.es[i] = f.spatialEnvelope(k[i]);
            out.eb[i] = bFactorEnvelopeAt(p, k[i]);
        }
    };
    // A plot's couple of thousand samples take less time than handing them to another thread.
    constexpr size_t kBand = 8192;
    if (n <= kBand) {
        band(0, n);
        return;
    }
    for (size_t done = 0; done < n;) {
        // Parts of at most 2^30 keep part and the band ends within int; done shifts each part's
        // band indices back into the whole array.
        const size_t part = std::min(n - done, size_t(1) << 30); // bands count in int
        inBands(int(part), int(kBand),
                [&](int begin, int end) { band(done + size_t(begin), done + size_t(end)); });
        done += part;
    }
}

void computeAllCurves(CurveSamples& s, int defocusSign) {
    const size_t n = s.k.size();
    // Sized before curvesAt, because curvesAt writes through raw pointers and never resizes.
    for (auto* v : {&s.sin, &s.cos, &s.ef, &s.es, &s.eb})
        v->resize(n);
    curvesAt(s.inputs, defocusSign, s.k.data(), n,
             {s.sin.data(), s.cos.data(), s.ef.data(), s.es.data(), s.eb.data()});
}

std::vector<Series> shownSeries(const OpticsModel& shown) {
    std::vector<Series> out;
    if (shown.showSin)
        out.push_back(Series::Sin);
    if (shown.showCos)
        out.push_back(Series::Cos);
    if (shown.showEnvelopes)
        out.push_back(Series::Envelope);
    return out;
}

std::vector<double> seriesValues(const OpticsModel& shown, const CurveSamples& s, Series series) {
    std::vector<double> value;
    switch (series) {
    case Series::Sin:
        value = s.sin;
        break;
    case Series::Cos:
        value = s.cos;
        break;
    case Series::Envelope:
        value.assign(s.k.size(), 1.0);
        break;
    }
    // Without showEnvelopes, the envelope series stays all 1 and the CTFs stay undamped.
    if (!shown.showEnvelopes)
        return value;
    // The selected envelopes multiply together: with ef 0.9 and es 0.5 selected, a sine of 0.8
    // becomes 0.36.
    for (size_t i = 0; i < value.size(); ++i) {
        if (shown.withEf)
            value[i] *= s.ef[i];
        if (shown.withEs)
            value[i] *= s.es[i];
        if (shown.withEB)
            value[i] *= s.eb[i];
    }
    return value;
}

} // namespace aberly
