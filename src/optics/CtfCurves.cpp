#include "CtfCurves.h"

#include <cmath>

namespace aberly {

namespace {

double signedDefocus(const PlotParameters& p, int defocusSign) {
    return defocusSign == 1 ? -p.z : p.z;
}

void clearSamples(PlotParameters& p) {
    p.calofTime = 0;
    for (auto* v : {&p.kval, &p.sinval, &p.cosval, &p.efval, &p.esval, &p.value})
        v->clear();
}

} // namespace

// The powers are taken with std::pow on purpose: repeated multiplication rounds differently and
// moves the last bits of the samples that files, CSV and the worked values pin down.
double chiAt(const PlotParameters& p, double k, double df) {
    const double lam = p.lamda;
    const double u = lam * k;
    const double a = (2 * p.pai) / lam;
    const double t6 = (p.cs5 * 0.16666666666666666) * std::pow(u, 6);
    const double t4 = (0.25 * p.cs) * std::pow(u, 4);
    const double t2 = (0.5 * df) * std::pow(u, 2);
    return a * ((t6 + t4) - t2);
}

double spatialEnvelopeAt(const PlotParameters& p, double k, double df) {
    const double a = p.pai * p.q;
    const double u = p.lamda * k;
    const double g = (p.cs5 * std::pow(u, 4) + p.cs * std::pow(u, 2)) - df;
    const double d = ((a * g) * p.lamda) * k;
    return std::exp(-std::pow(d, 2));
}

double extraPhase(double W, double phiDeg) {
    return phiDeg * M_PI / 180 + std::asin(W);
}

double defocusAt(const PlotParameters& p, double thetaRad, int defocusSign) {
    const double thetaA = p.Astig_angle * M_PI / 180;
    return signedDefocus(p, defocusSign) + (p.Astig_amp / 2) * std::cos(2 * (thetaRad - thetaA));
}

bool dataHandle(PlotParameters& p, int width) {
    convValue(p);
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
    const double df = signedDefocus(p, defocusSign);
    const double psi = extraPhase(p.Amp_contrast, p.Phase_shift); // 0: chi - psi is chi exactly
    const size_t n = p.kval.size();
    if (sine && cosine) {
        for (size_t i = 0; i < n; ++i) {
            const double phase = chiAt(p, p.kval[i], df) - psi;
            p.sinval[i] = std::sin(phase);
            p.cosval[i] = std::cos(phase);
        }
    } else if (sine) {
        for (size_t i = 0; i < n; ++i)
            p.sinval[i] = std::sin(chiAt(p, p.kval[i], df) - psi);
    } else if (cosine) {
        for (size_t i = 0; i < n; ++i)
            p.cosval[i] = std::cos(chiAt(p, p.kval[i], df) - psi);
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
    const double a = (p.pai * p.del) / 2;
    for (size_t i = 0; i < p.kval.size(); ++i) {
        const double k = p.kval[i];
        const double b = a * p.lamda * std::pow(k, 2);
        p.efval[i] = std::exp(-std::pow(b, 2));
    }
}

void cal_es(PlotParameters& p, int defocusSign) {
    const double df = signedDefocus(p, defocusSign);
    for (size_t i = 0; i < p.kval.size(); ++i)
        p.esval[i] = spatialEnvelopeAt(p, p.kval[i], df);
}

void cal_eb(PlotParameters& p) {
    for (size_t i = 0; i < p.kval.size(); ++i) {
        const double k = p.kval[i];
        p.ebval[i] = std::exp(-(p.B_factor * k * k) / 4);
    }
}

void computeAllCurves(PlotParameters& p, int defocusSign) {
    cal_sin(p, defocusSign);
    cal_cos(p, defocusSign);
    cal_ef(p);
    cal_es(p, defocusSign);
    cal_eb(p);
}

void useFrequencies(PlotParameters& p, const std::vector<double>& k) {
    convValue(p);
    clearSamples(p);
    p.kval = k;
    for (auto* v : {&p.sinval, &p.cosval, &p.efval, &p.esval, &p.ebval, &p.value})
        v->assign(k.size(), 0.0);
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

void selectLine(PlotParameters& p, int defocusSign, const std::function<void(Series)>& draw) {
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
