// Compiled once per SIMD target by Highway's foreach_target; the best one is picked at run time.
#include "CurveKernel.h"

#include "ParallelBands.h"

#include <algorithm>
#include <cmath>

// foreach_target must come first: it includes this file once per target.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "CurveKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>
// clang-format on

#ifndef ABERLY_CURVE_COEFFICIENTS
#define ABERLY_CURVE_COEFFICIENTS
namespace aberly_curves {
// With k2 = k^2:
//   chi - psi = k2 (k2 (a6 k2 + a4) - a2) - psi
//   Ef = exp(-(ef k2)^2),  Es = exp(-es k2 g^2) with g = k2 (g4 k2 + g2) - df,  EB = exp(-eb k2)
struct Coefficients {
    double a6 = 0, a4 = 0, a2 = 0, psi = 0;
    double ef = 0, es = 0, g4 = 0, g2 = 0, df = 0, eb = 0;
};
} // namespace aberly_curves
#endif

HWY_BEFORE_NAMESPACE();
namespace aberly_curves {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class D, class V> V Envelope(D d, V exponent) {
    // Below -745 the exponential is 0 in double precision (and past Highway's range).
    const V e = hn::Max(exponent, hn::Set(d, -1000.0));
    return hn::IfThenElseZero(hn::Gt(e, hn::Set(d, -745.5)), hn::Exp(d, e));
}

void Curves(const Coefficients& c, const double* k, size_t n, double* sinOut, double* cosOut,
            double* efOut, double* esOut, double* ebOut) {
    const hn::ScalableTag<double> d;
    using VD = hn::Vec<decltype(d)>;
    const size_t lanes = hn::Lanes(d);
    const VD a6 = hn::Set(d, c.a6), a4 = hn::Set(d, c.a4), a2 = hn::Set(d, c.a2);
    const VD psi = hn::Set(d, c.psi);
    const VD ef = hn::Set(d, c.ef), es = hn::Set(d, c.es), eb = hn::Set(d, c.eb);
    const VD g4 = hn::Set(d, c.g4), g2 = hn::Set(d, c.g2), df = hn::Set(d, c.df);
    const VD inv2pi = hn::Set(d, 0.15915494309189535);
    const VD neg2piHi = hn::Set(d, -6.283185307179586);
    const VD neg2piLo = hn::Set(d, -2.4492935982947064e-16);
    const auto one = [&](const VD kv, size_t i, size_t count) {
        const VD k2 = hn::Mul(kv, kv);
        // The phase in [-pi, pi] before the sine and cosine, as in the 2D view's kernel.
        const VD x = hn::Sub(hn::Mul(k2, hn::Sub(hn::Mul(k2, hn::MulAdd(a6, k2, a4)), a2)), psi);
        const VD turns = hn::Round(hn::Mul(x, inv2pi));
        const VD r = hn::MulAdd(turns, neg2piLo, hn::MulAdd(turns, neg2piHi, x));
        const VD b = hn::Mul(ef, k2);
        const VD g = hn::Sub(hn::Mul(k2, hn::MulAdd(g4, k2, g2)), df);
        const VD values[5] = {hn::Sin(d, r), hn::Cos(d, r), Envelope(d, hn::Neg(hn::Mul(b, b))),
                              Envelope(d, hn::Neg(hn::Mul(hn::Mul(es, k2), hn::Mul(g, g)))),
                              Envelope(d, hn::Neg(hn::Mul(eb, k2)))};
        double* outs[5] = {sinOut, cosOut, efOut, esOut, ebOut};
        for (int s = 0; s < 5; ++s) {
            if (count == lanes) {
                hn::StoreU(values[s], d, outs[s] + i);
            } else {
                HWY_ALIGN double tail[HWY_MAX_BYTES / sizeof(double)];
                hn::Store(values[s], d, tail);
                std::copy(tail, tail + count, outs[s] + i);
            }
        }
    };
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
        one(hn::LoadU(d, k + i), i, lanes);
    if (i < n) {
        HWY_ALIGN double tail[HWY_MAX_BYTES / sizeof(double)] = {};
        std::copy(k + i, k + n, tail);
        one(hn::Load(d, tail), i, n - i);
    }
}

} // namespace HWY_NAMESPACE
} // namespace aberly_curves
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace aberly_curves {
HWY_EXPORT(Curves);
} // namespace aberly_curves

namespace aberly {

namespace {

// Beyond this phase the rounding of the multiplied-out powers could show in the values.
constexpr double kMaxPhase = 1e9;

} // namespace

void curvesAtFast(const CurveInputs& p, int defocusSign, const double* k, size_t n,
                  const CurveOutputs& out) {
    const double lam = p.lamda;
    const PhaseFunction chi = phaseFunction(p, defocusSign);
    const PhaseFunction::Polynomial poly = chi.kernelPolynomial();
    aberly_curves::Coefficients c;
    c.a6 = poly.c6;
    c.a4 = poly.c4;
    c.a2 = poly.c2Mean;
    c.psi = extraPhase(p.amplitudeContrast, p.phaseShiftDeg);
    c.ef = ((p.pai * p.del) / 2) * lam;
    c.es = chi.spatialEnvelopeCoefficient(p.q);
    c.g4 = poly.g6;
    c.g2 = poly.g4;
    c.df = poly.defocus;
    c.eb = p.bFactor / 4;
    double kMax = 0;
    for (size_t i = 0; i < n; ++i)
        kMax = std::max(kMax, std::abs(k[i]));
    const double k2 = kMax * kMax;
    const double phase =
        (std::abs(c.a6) * k2 + std::abs(c.a4)) * k2 * k2 + std::abs(c.a2) * k2 + std::abs(c.psi);
    const bool coefficientsFinite =
        std::isfinite(c.a6 + c.a4 + c.a2 + c.psi + c.ef + c.es + c.g4 + c.g2 + c.df + c.eb);
    if (!(phase < kMaxPhase) || !coefficientsFinite || c.eb < 0 ||
        !chi.kernelPolynomialCarriesAll() || p.curvesAlongAzimuth) {
        curvesAt(p, defocusSign, k, n, out);
        return;
    }
    constexpr int kBand = 8192;
    const auto band = [&](size_t begin, size_t end) {
        HWY_DYNAMIC_DISPATCH(aberly_curves::Curves)
        (c, k + begin, end - begin, out.sin + begin, out.cos + begin, out.ef + begin,
         out.es + begin, out.eb + begin);
    };
    for (size_t done = 0; done < n;) {
        const size_t part = std::min(n - done, size_t(1) << 30); // bands count in int
        inBands(int(part), kBand,
                [&](int begin, int end) { band(done + size_t(begin), done + size_t(end)); });
        done += part;
    }
}

} // namespace aberly
#endif
