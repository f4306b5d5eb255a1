#include "RingData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace aberly {

RingData::RingData(const PowerSpectrum& s, double kMin, double kMax) {
    const int n = s.box;
    const double step = s.step();
    m_blur = s.blur;
    double sum = 0;
    for (int j = 0; j < n; ++j) {
        const int fj = s.frequencyIndex(j);
        for (int i = 0; i <= n / 2; ++i) {
            // One half of the plane: kx > 0, and kx = 0 with ky > 0.
            if (i == 0 && fj <= 0)
                continue;
            const double kx = i * step, ky = fj * step;
            const double k2 = kx * kx + ky * ky;
            if (k2 < kMin * kMin || k2 > kMax * kMax)
                continue;
            m_k2.push_back(float(k2));
            m_dxx.push_back(float(kx * kx - ky * ky));
            m_dxy.push_back(float(2 * kx * ky));
            m_k4.push_back(float(k2 * k2));
            m_value.push_back(s.at(i, j));
            sum += s.at(i, j);
        }
    }
    const double mean = m_value.empty() ? 0 : sum / double(m_value.size());
    double squares = 0;
    for (float& v : m_value) {
        v = float(v - mean);
        squares += double(v) * v;
    }
    const double scale = squares > 0 ? 1 / std::sqrt(squares) : 0;
    for (float& v : m_value)
        v = float(v * scale);
}

namespace {

// Sums over the frequencies of v·cos 2χ, w·cos 2χ and (w·cos 2χ)²; w = nullptr counts 1 each.
template <bool Weighted>
void cosineSums(const CtfPhase& c, double blur, size_t n, const float* k2, const float* dxx,
                const float* dxy, const float* k4, const float* v, const float* w, double& sv,
                double& sc, double& scc) {
    // 2χ is taken in turns, t = χ/π: the quadratic form of Δf(θ)k² in kx, ky needs no arc
    // tangent.
    const CtfPhase::Polynomial p = c.polynomial();
    const auto a2 = float(p.a2 / M_PI);
    const auto ax = float(p.ax / M_PI);
    const auto ay = float(p.ay / M_PI);
    const auto a4 = float(p.b4 / M_PI);
    const auto a0 = float(std::fmod((c.constantPhase() + p.a2 * blur) / M_PI, 1.0));
    sv = sc = scc = 0;
    constexpr size_t kChunk = 2048;
    for (size_t begin = 0; begin < n; begin += kChunk) {
        const size_t end = std::min(n, begin + kChunk);
        float fv = 0, fc = 0, fcc = 0;
#pragma omp simd reduction(+ : fv, fc, fcc)
        for (size_t i = begin; i < end; ++i) {
            const float t = a2 * k2[i] + ax * dxx[i] + ay * dxy[i] - a4 * k4[i] + a0;
            float f = t - float(int32_t(t));                     // (−1, 1)
            f = f > 0.5f ? f - 1.f : (f < -0.5f ? f + 1.f : f);  // [−½, ½]
            const float x = 6.2831853f * (0.25f - std::fabs(f)); // cos 2πf = sin x, |x| <= π/2
            const float x2 = x * x;
            float cs =
                x *
                (1.f + x2 * (-1.6666667e-1f +
                             x2 * (8.3333333e-3f + x2 * (-1.9841270e-4f + x2 * 2.7557319e-6f))));
            fv += v[i] * cs;
            if (Weighted) {
                fcc += w[i] * cs * cs;
            } else {
                fc += cs;
                fcc += cs * cs;
            }
        }
        sv += fv;
        sc += fc;
        scc += fcc;
    }
}

} // namespace

double RingData::correlation(const CtfPhase& c) const {
    // sin²χ = (1 − cos 2χ)/2, so the correlation with sin²χ is minus that with cos 2χ.
    const size_t n = m_value.size();
    double sv, sc, scc;
    cosineSums<false>(c, m_blur, n, m_k2.data(), m_dxx.data(), m_dxy.data(), m_k4.data(),
                      m_value.data(), nullptr, sv, sc, scc);
    const double variance = scc - sc * sc / double(n);
    return variance > 0 ? -sv / std::sqrt(variance) : 0;
}

double RingData::weightedCorrelation(const CtfPhase& c) const {
    if (m_weight.empty())
        return correlation(c);
    const size_t n = m_value.size();
    double sv, sc, scc;
    cosineSums<true>(c, m_blur, n, m_k2.data(), m_dxx.data(), m_dxy.data(), m_k4.data(),
                     m_weightedValue.data(), m_weight.data(), sv, sc, scc);
    // The values are a background-subtracted ring pattern, and the model is too: a least-squares
    // fit of its scale alone, not centred (centring weighs in the partial rings at the ends).
    const double variance = scc;
    return variance > 0 ? -sv / std::sqrt(variance) : 0;
}

void RingData::setEnvelope(const std::vector<double>& strength, const std::vector<double>& weight,
                           double step) {
    const size_t n = m_value.size();
    if (strength.empty() || weight.size() != strength.size()) {
        m_weight.clear();
        m_weightedValue.clear();
        return;
    }
    m_weight.resize(n);
    m_weightedValue.resize(n);
    const auto at = [&](const std::vector<double>& perBin, size_t b, double t) {
        return b + 1 < perBin.size() ? (1 - t) * perBin[b] + t * perBin[b + 1] : perBin.back();
    };
    for (size_t i = 0; i < n; ++i) {
        const double r = std::sqrt(double(m_k2[i])) / step;
        const auto b = size_t(r);
        const double t = r - double(b);
        const double a = at(strength, b, t), w = at(weight, b, t);
        m_weight[i] = float(w * a * a);
        m_weightedValue[i] = float(w * a * m_value[i]);
    }
}

void RingData::setFading(const std::vector<double>& ratePerBin, double step) {
    if (ratePerBin.empty())
        return;
    for (size_t i = 0; i < m_value.size(); ++i) {
        const double k = std::sqrt(double(m_k2[i]));
        const double r = k / step;
        const auto b = size_t(r);
        const double t = r - double(b);
        const double rate = b + 1 < ratePerBin.size()
                                ? (1 - t) * ratePerBin[b] + t * ratePerBin[b + 1]
                                : ratePerBin.back();
        // χ(k + Δ) with Δ = ½ blur · rate along k: k² grows by the factor (1 + Δ/k)².
        const double f = 1 + 0.5 * m_blur * rate / k;
        const auto f2 = float(f * f);
        m_k2[i] *= f2;
        m_dxx[i] *= f2;
        m_dxy[i] *= f2;
        m_k4[i] *= f2 * f2;
    }
}

} // namespace aberly
