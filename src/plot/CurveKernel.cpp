// Compiled once per SIMD target by Highway's foreach_target; the best one is picked at run time.
#include "CurveKernel.h"

#include "ParallelBands.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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
// With k2 = k^2 and the phase function's round polynomials (PhaseFunction::roundPolynomial):
//   chi - psi = k2 sum_d chi[d] k2^d - psi
//   Ef = exp(-(ef k2)^2),  Es = exp(-es k2 g^2) with g = sum_d bracket[d] k2^d,  EB = exp(-eb k2)
struct Coefficients {
    static constexpr int kTerms = aberly::PhaseFunction::kRoundTerms;
    double chi[kTerms] = {}, bracket[kTerms] = {};
    double psi = 0, ef = 0, es = 0, eb = 0;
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

// sum_d c[d] x^d by Horner's rule, the step to the x term fused and the others not: the
// rounding the kernel has always had.
template <class D, class V>
HWY_INLINE V Polynomial(D d, const double (&c)[Coefficients::kTerms], V x) {
    V sum = hn::Set(d, c[Coefficients::kTerms - 1]);
    for (int i = Coefficients::kTerms - 2; i >= 0; --i) {
        const V ci = hn::Set(d, c[i]);
        sum = i == 1 ? hn::MulAdd(sum, x, ci) : hn::Add(hn::Mul(sum, x), ci);
    }
    return sum;
}

void Curves(const Coefficients& c, const double* k, size_t n, double* sinOut, double* cosOut,
            double* efOut, double* esOut, double* ebOut) {
    const hn::ScalableTag<double> d;
    using VD = hn::Vec<decltype(d)>;
    const size_t lanes = hn::Lanes(d);
    const VD psi = hn::Set(d, c.psi);
    const VD ef = hn::Set(d, c.ef), es = hn::Set(d, c.es), eb = hn::Set(d, c.eb);
    const VD inv2pi = hn::Set(d, 0.15915494309189535);
    const VD neg2piHi = hn::Set(d, -6.283185307179586);
    const VD neg2piLo = hn::Set(d, -2.4492935982947064e-16);
    const auto one = [&](const VD kv, size_t i, size_t count) {
        const VD k2 = hn::Mul(kv, kv);
        // The phase in [-pi, pi] before the sine and cosine, as in the 2D view's kernel.
        const VD x = hn::Sub(hn::Mul(k2, Polynomial(d, c.chi, k2)), psi);
        const VD turns = hn::Round(hn::Mul(x, inv2pi));
        const VD r = hn::MulAdd(turns, neg2piLo, hn::MulAdd(turns, neg2piHi, x));
        const VD b = hn::Mul(ef, k2);
        const VD g = Polynomial(d, c.bracket, k2);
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
    const PhaseFunction::RoundPolynomial poly = chi.roundPolynomial();
    aberly_curves::Coefficients c;
    std::copy(std::begin(poly.chi), std::end(poly.chi), std::begin(c.chi));
    std::copy(std::begin(poly.bracket), std::end(poly.bracket), std::begin(c.bracket));
    c.psi = extraPhase(p.amplitudeContrast, p.phaseShiftDeg);
    c.ef = ((p.pai * p.del) / 2) * lam;
    c.es = chi.spatialEnvelopeCoefficient(p.q);
    c.eb = p.bFactor / 4;
    double kMax = 0;
    for (size_t i = 0; i < n; ++i)
        kMax = std::max(kMax, std::abs(k[i]));
    const double k2 = kMax * kMax;
    double phase = std::abs(c.psi), sum = c.psi + c.ef + c.es + c.eb, k2d = k2;
    for (int d = 0; d < aberly_curves::Coefficients::kTerms; ++d, k2d *= k2) {
        phase += std::abs(c.chi[d]) * k2d;
        sum += c.chi[d] + c.bracket[d];
    }
    const bool coefficientsFinite = std::isfinite(sum);
    // The round rows are all the plain curves take; along an azimuth they take the others too.
    if (!(phase < kMaxPhase) || !coefficientsFinite || c.eb < 0 || p.curvesAlongAzimuth) {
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
