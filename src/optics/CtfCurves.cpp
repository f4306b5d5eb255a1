#include "CtfCurves.h"

#include "CurvePhase.h"
#include "ParallelBands.h"

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

void clearSamples(PlotParameters& p) {
    p.calofTime = 0;
    for (auto* v : {&p.kval, &p.sinval, &p.cosval, &p.efval, &p.esval, &p.value})
        v->clear();
}

} // namespace

namespace {

double temporalEnvelopeAt(const PlotParameters& p, double k) {
    const double b = ((p.pai * p.del) / 2) * p.lamda * std::pow(k, 2);
    return std::exp(-std::pow(b, 2));
}

double bFactorEnvelopeAt(const PlotParameters& p, double k) {
    return std::exp(-(p.B_factor * k * k) / 4);
}

} // namespace

PhaseFunction phaseFunction(const PlotParameters& p, int defocusSign) {
    AberrationSet set = AberrationSet::fromPlotValues(p.cs, p.cs5, p.z, defocusSign, p.Astig_amp,
                                                      p.Astig_angle * M_PI / 180);
    set.setCorrectorRows(p.corrector, p.units.angstrom);
    return PhaseFunction(p.lamda, set);
}

double chiAt(const PlotParameters& p, double k, double df) {
    return PhaseFunction(p.lamda, AberrationSet::fromPlotValues(p.cs, p.cs5, df, 0, 0, 0))
        .chiRound(k);
}

double spatialEnvelopeAt(const PlotParameters& p, double k, double df) {
    return PhaseFunction(p.lamda, AberrationSet::fromPlotValues(p.cs, p.cs5, df, 0, 0, 0))
        .spatialEnvelopeRound(k, p.q);
}

double extraPhase(double W, double phiDeg) {
    return phiDeg * M_PI / 180 + std::asin(W);
}

double defocusAt(const PlotParameters& p, double thetaRad, int defocusSign) {
    const double thetaA = p.Astig_angle * M_PI / 180;
    return phaseFunction(p, defocusSign).aberrations().meanUnderfocus() +
           (p.Astig_amp / 2) * std::cos(2 * (thetaRad - thetaA));
}

bool sampleCurves(PlotParameters& p, int width) {
    computeWorkingValues(p);
    clearSamples(p);
    p.ebval.clear();
    p.detail = 0;
    if (width <= 0 || std::isnan(p.CalRange) || std::isinf(p.CalRange) || p.CalRange == 0)
        return false;
    const float s = float(p.CalRange / width);
    p.detail = s;
    int n = 0;
    if (p.CalRange > 0) {
        const double step = double(s);
        // k must actually advance, and the count stays near the width; anything else is a
        // range too small or too large for single precision.
        if (!(step > 0) || !std::isfinite(step) || p.CalRange + step == p.CalRange)
            return false;
        double k = 0;
        while (k <= p.CalRange) {
            ++n;
            k += step;
            if (n > kMaxSamples)
                return false;
        }
    }
    p.calofTime = n;
    const size_t size = size_t(n) + 1;
    for (auto* v : {&p.sinval, &p.cosval, &p.efval, &p.esval, &p.value, &p.kval})
        v->assign(size, 0.0);
    p.ebval.assign(size, 0.0);
    double k = 0;
    for (size_t i = 0; i < size; ++i) {
        p.kval[i] = k;
        k += double(s);
    }
    p.SubAxis = p.plotH * 0.02;
    p.magY = p.plotH / 2.0;
    p.magX = p.plotW / p.CalRange;
    p.center = p.plotH / 2.0;
    return true;
}

namespace {

// The one place the phase CTF and the amplitude CTF are computed; with both asked for, one phase
// serves both (a joint sine and cosine costs little more than either).
void phaseCurves(PlotParameters& p, int defocusSign, bool sine, bool cosine) {
    const CurvePhase f(p, defocusSign);
    const double psi = extraPhase(p.Amp_contrast, p.Phase_shift); // 0: chi - psi is chi exactly
    const size_t n = p.kval.size();
    if (sine && cosine) {
        for (size_t i = 0; i < n; ++i) {
            const double phase = f.chi(p.kval[i]) - psi;
            p.sinval[i] = std::sin(phase);
            p.cosval[i] = std::cos(phase);
        }
    } else if (sine) {
        for (size_t i = 0; i < n; ++i)
            p.sinval[i] = std::sin(f.chi(p.kval[i]) - psi);
    } else if (cosine) {
        for (size_t i = 0; i < n; ++i)
            p.cosval[i] = std::cos(f.chi(p.kval[i]) - psi);
    }
}

} // namespace

void cal_sin(PlotParameters& p, int defocusSign) {
    phaseCurves(p, defocusSign, true, false);
}

void cal_cos(PlotParameters& p, int defocusSign) {
    phaseCurves(p, defocusSign, false, true);
}

void cal_ef(PlotParameters& p) {
    for (size_t i = 0; i < p.kval.size(); ++i)
        p.efval[i] = temporalEnvelopeAt(p, p.kval[i]);
}

void cal_es(PlotParameters& p, int defocusSign) {
    const CurvePhase f(p, defocusSign);
    for (size_t i = 0; i < p.kval.size(); ++i)
        p.esval[i] = f.spatialEnvelope(p.kval[i]);
}

void cal_eb(PlotParameters& p) {
    for (size_t i = 0; i < p.kval.size(); ++i)
        p.ebval[i] = bFactorEnvelopeAt(p, p.kval[i]);
}

void curvesAt(const PlotParameters& p, int defocusSign, const double* k, size_t n,
              const CurveOutputs& out) {
    const CurvePhase f(p, defocusSign);
    const double psi = extraPhase(p.Amp_contrast, p.Phase_shift);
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
        const size_t part = std::min(n - done, size_t(1) << 30); // bands count in int
        inBands(int(part), int(kBand),
                [&](int begin, int end) { band(done + size_t(begin), done + size_t(end)); });
        done += part;
    }
}

void computeAllCurves(PlotParameters& p, int defocusSign) {
    const size_t n = p.kval.size();
    for (auto* v : {&p.sinval, &p.cosval, &p.efval, &p.esval, &p.ebval})
        v->resize(n);
    curvesAt(p, defocusSign, p.kval.data(), n,
             {p.sinval.data(), p.cosval.data(), p.efval.data(), p.esval.data(), p.ebval.data()});
}

void envelope_effect(PlotParameters& p) {
    if (!p.chkEnv)
        return;
    for (size_t i = 0; i < p.value.size(); ++i) {
        if (p.chkEf)
            p.value[i] *= p.efval[i];
        if (p.chkEs)
            p.value[i] *= p.esval[i];
        if (p.chkEB)
            p.value[i] *= p.ebval[i];
    }
}

void drawSelectedCurves(PlotParameters& p, int defocusSign,
                        const std::function<void(Series)>& draw) {
    if (p.chkEf)
        cal_ef(p);
    if (p.chkEs)
        cal_es(p, defocusSign);
    if (p.chkEB)
        cal_eb(p);
    phaseCurves(p, defocusSign, p.chkSin, p.chkCos);
    if (p.chkSin) {
        p.value = p.sinval;
        envelope_effect(p);
        draw(Series::Sin);
    }
    if (p.chkCos) {
        p.value = p.cosval;
        envelope_effect(p);
        draw(Series::Cos);
    }
    if (p.chkEnv) {
        p.value.assign(p.kval.size(), 1.0);
        envelope_effect(p);
        draw(Series::Envelope);
    }
}

} // namespace aberly
