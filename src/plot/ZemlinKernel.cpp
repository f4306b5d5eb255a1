// Compiled once per SIMD target by Highway's foreach_target; the best one is picked at run time.
#include "ZemlinKernel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// foreach_target must come first: it includes this file once per target.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ZemlinKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>
// clang-format on

HWY_BEFORE_NAMESPACE();
namespace aberly_zemlin {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The phase by Horner's rule, reduced to [-pi, pi] with 2 pi in two parts (the phase reaches
// thousands of radians), and its sine; the columns the last whole vector leaves go one by one.
void SineRow(const double* p, int n, double* s) {
    const hn::ScalableTag<double> d;
    using VD = hn::Vec<decltype(d)>;
    const size_t lanes = hn::Lanes(d);
    const size_t width = size_t(n);
    const double step = 2.0 / n;
    const double offset = 0.5 - n / 2.0;
    constexpr int kTerms = aberly::kZemlinPhaseTerms;
    const VD vStep = hn::Set(d, step), vOffset = hn::Set(d, offset);
    const VD inv2pi = hn::Set(d, 0.15915494309189535);
    const VD neg2piHi = hn::Set(d, -6.283185307179586);
    const VD neg2piLo = hn::Set(d, -2.4492935982947064e-16);
    size_t i = 0;
    for (; i + lanes <= width; i += lanes) {
        const VD x = hn::Mul(hn::Add(hn::Iota(d, double(i)), vOffset), vStep);
        VD v = hn::Set(d, p[kTerms - 1]);
        for (int k = kTerms - 2; k >= 0; --k)
            v = hn::MulAdd(v, x, hn::Set(d, p[k]));
        const VD turns = hn::Round(hn::Mul(v, inv2pi));
        const VD r = hn::MulAdd(turns, neg2piLo, hn::MulAdd(turns, neg2piHi, v));
        hn::StoreU(hn::Sin(d, r), d, s + i);
    }
    for (; i < width; ++i) {
        const double x = (double(i) + offset) * step;
        double v = p[kTerms - 1];
        for (int k = kTerms - 2; k >= 0; --k)
            v = v * x + p[k];
        s[i] = std::sin(v);
    }
}

void EnvelopeRow(const double* q, double y, int n, double* e) {
    constexpr int kTerms = aberly::kZemlinEnvelopeTerms;
    const hn::ScalableTag<double> d;
    using VD = hn::Vec<decltype(d)>;
    const size_t lanes = hn::Lanes(d);
    const size_t width = size_t(n);
    const double step = 2.0 / n;
    const double offset = 0.5 - n / 2.0;
    const VD vStep = hn::Set(d, step), vOffset = hn::Set(d, offset);
    const VD y2 = hn::Set(d, y * y);
    const VD zero = hn::Zero(d), one = hn::Set(d, 1.0);
    // Exp's floor: exp(-700) is 1e-304, nothing a grey level or a value needs below it.
    const VD expMin = hn::Set(d, -700.0);
    size_t i = 0;
    for (; i + lanes <= width; i += lanes) {
        const VD x = hn::Mul(hn::Add(hn::Iota(d, double(i)), vOffset), vStep);
        VD w = hn::Set(d, q[kTerms - 1]);
        for (int k = kTerms - 2; k >= 0; --k)
            w = hn::MulAdd(w, x, hn::Set(d, q[k]));
        const VD r2 = hn::MulAdd(x, x, y2);
        const auto centre = hn::Eq(r2, zero);
        const VD exponent = hn::Max(hn::Neg(hn::Div(w, hn::IfThenElse(centre, one, r2))), expMin);
        hn::StoreU(hn::IfThenElse(centre, one, hn::Exp(d, exponent)), d, e + i);
    }
    for (; i < width; ++i) {
        const double x = (double(i) + offset) * step;
        double w = q[kTerms - 1];
        for (int k = kTerms - 2; k >= 0; --k)
            w = w * x + q[k];
        const double r2 = x * x + y * y;
        e[i] = r2 > 0 ? std::exp(std::max(-w / r2, -700.0)) : 1.0;
    }
}

} // namespace HWY_NAMESPACE
} // namespace aberly_zemlin
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace aberly_zemlin {
HWY_EXPORT(SineRow);
HWY_EXPORT(EnvelopeRow);
} // namespace aberly_zemlin

namespace aberly {

void zemlinSineRow(const double* p, int n, double* s) {
    HWY_DYNAMIC_DISPATCH(aberly_zemlin::SineRow)(p, n, s);
}

void zemlinEnvelopeRow(const double* q, double y, int n, double* e) {
    HWY_DYNAMIC_DISPATCH(aberly_zemlin::EnvelopeRow)(q, y, n, e);
}

} // namespace aberly
#endif
