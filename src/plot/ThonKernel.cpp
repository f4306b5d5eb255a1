// Compiled once per SIMD target by Highway's foreach_target; the best one is picked at run time.
#include "ThonKernel.h"

// foreach_target must come first: it includes this file once per target.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ThonKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>
// clang-format on

HWY_BEFORE_NAMESPACE();
namespace aberly_thon {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void Rows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd, uint8_t* bits,
          std::ptrdiff_t bytesPerLine) {
    const hn::ScalableTag<double> d;
    const hn::Rebind<int32_t, decltype(d)> di;
    const hn::Rebind<uint8_t, decltype(d)> du;
    const size_t lanes = hn::Lanes(d);
    using V = hn::Vec<decltype(d)>;

    const V step = hn::Set(d, c.step);
    const V offset = hn::Set(d, c.offset);
    const V c6 = hn::Set(d, c.c6), c4 = hn::Set(d, c.c4), pil = hn::Set(d, c.pil);
    const V dk2 = hn::Set(d, c.dk2), dxx = hn::Set(d, c.dxx), dxy = hn::Set(d, c.dxy);
    const V g6 = hn::Set(d, c.g6), g4 = hn::Set(d, c.g4);
    const V psi = hn::Set(d, c.psi);
    const V ef4 = hn::Set(d, c.ef4), es = hn::Set(d, c.es), eb = hn::Set(d, c.eb);
    const V scale = hn::Set(d, c.scale), bias = hn::Set(d, c.bias + 0.5);
    const V inv2pi = hn::Set(d, 0.15915494309189535);
    const V neg2piHi = hn::Set(d, -6.283185307179586);
    const V neg2piLo = hn::Set(d, -2.4492935982947064e-16);
    const V tiny = hn::Set(d, 1e-300);
    const V zero = hn::Zero(d), top = hn::Set(d, 255.0), expMax = hn::Set(d, 700.0);

    for (int j = rowBegin; j < rowEnd; ++j) {
        const double kyS = (-c.offset - j) * c.step;
        const V ky = hn::Set(d, kyS);
        const V ky2 = hn::Set(d, kyS * kyS);
        uint8_t* row = bits + j * bytesPerLine;
        for (size_t i0 = 0; i0 < size_t(n); i0 += lanes) {
            // The last vector is moved back to end at the row's end (n >= lanes).
            const size_t i = i0 + lanes <= size_t(n) ? i0 : size_t(n) - lanes;
            const V kx = hn::Mul(hn::Add(hn::Iota(d, double(i)), offset), step);
            const V kx2 = hn::Mul(kx, kx);
            const V k2 = hn::Add(kx2, ky2);
            const V k4 = hn::Mul(k2, k2);
            const V D = hn::MulAdd(dxy, hn::Mul(kx, ky),
                                   hn::MulAdd(dxx, hn::Sub(kx2, ky2), hn::Mul(dk2, k2)));
            const V chi = hn::NegMulAdd(pil, D, hn::Mul(k4, hn::MulAdd(c6, k2, c4)));
            const V x = hn::Sub(chi, psi);
            const V turns = hn::Round(hn::Mul(x, inv2pi));
            const V r = hn::MulAdd(turns, neg2piLo, hn::MulAdd(turns, neg2piHi, x));
            const V s = hn::Sin(d, r);
            const V G = hn::Sub(hn::Mul(k4, hn::MulAdd(g6, k2, g4)), D);
            const V esTerm = hn::Div(hn::Mul(es, hn::Mul(G, G)), hn::Max(k2, tiny));
            const V e = hn::Neg(hn::MulAdd(ef4, k4, hn::MulAdd(eb, k2, esTerm)));
            const V v = hn::Mul(s, hn::Exp(d, hn::Min(e, expMax)));
            const V shown = c.square ? hn::Mul(v, v) : v;
            const V grey = hn::Min(hn::Max(hn::MulAdd(shown, scale, bias), zero), top);
            hn::StoreU(hn::DemoteTo(du, hn::DemoteTo(di, grey)), du, row + i);
        }
    }
}

int MinWidth() {
    return int(hn::Lanes(hn::ScalableTag<double>()));
}

} // namespace HWY_NAMESPACE
} // namespace aberly_thon
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace aberly_thon {
HWY_EXPORT(Rows);
HWY_EXPORT(MinWidth);
} // namespace aberly_thon

void thonKernelRows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd, uint8_t* bits,
                    std::ptrdiff_t bytesPerLine) {
    HWY_DYNAMIC_DISPATCH(aberly_thon::Rows)(c, n, rowBegin, rowEnd, bits, bytesPerLine);
}

int thonKernelMinWidth() {
    return HWY_DYNAMIC_DISPATCH(aberly_thon::MinWidth)();
}
#endif
