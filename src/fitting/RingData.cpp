#include "RingData.h"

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

double RingData::correlation(const CtfPhase& c) const {
    // sin²χ = (1 − cos 2χ)/2, so the correlation with sin²χ is minus that with cos 2χ. 2χ is
    // taken in turns, t = χ/π: the quadratic form of Δf(θ)k² in kx, ky needs no arc tangent.
    const double mean = 0.5 * (c.defocus1 + c.defocus2), half = 0.5 * (c.defocus1 - c.defocus2);
    const auto a2 = float(c.lambda * mean);
    const auto ax = float(c.lambda * half * std::cos(2 * c.azimuth));
    const auto ay = float(c.lambda * half * std::sin(2 * c.azimuth));
    const auto a4 = float(0.5 * c.cs * c.lambda * c.lambda * c.lambda);
    const auto a0 = float(std::fmod(c.constantPhase() / M_PI + c.lambda * mean * m_blur, 1.0));
    const size_t n = m_value.size();
    const float* k2 = m_k2.data();
    const float* dxx = m_dxx.data();
    const float* dxy = m_dxy.data();
    const float* k4 = m_k4.data();
    const float* v = m_value.data();
    double sv = 0, sc = 0, scc = 0;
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
            const float cs =
                x *
                (1.f + x2 * (-1.6666667e-1f +
                             x2 * (8.3333333e-3f + x2 * (-1.9841270e-4f + x2 * 2.7557319e-6f))));
            fv += v[i] * cs;
            fc += cs;
            fcc += cs * cs;
        }
        sv += fv;
        sc += fc;
        scc += fcc;
    }
    const double variance = scc - sc * sc / double(n);
    return variance > 0 ? -sv / std::sqrt(variance) : 0;
}

} // namespace aberly
