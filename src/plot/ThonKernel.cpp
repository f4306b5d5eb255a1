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

// The phase is computed in double precision, where its thousands of radians lose nothing, and
// reduced to [-pi, pi]; the sine, the envelopes and the grey level then take single precision,
// which is far finer than 8 bits and twice as many lanes per instruction.
void Rows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd, uint8_t* bits,
          std::ptrdiff_t bytesPerLine) {
    const hn::ScalableTag<double> d;
    const hn::Rebind<float, decltype(d)> f;
    const hn::Rebind<int32_t, decltype(d)> di;
    const hn::Rebind<uint8_t, decltype(d)> du;
    const size_t lanes = hn::Lanes(d);
    using VD = hn::Vec<decltype(d)>;
    using VF = hn::Vec<decltype(f)>;

    const VD step = hn::Set(d, c.step);
    const VD offset = hn::Set(d, c.offset);
    const VD c6 = hn::Set(d, c.c6), c4 = hn::Set(d, c.c4), pil = hn::Set(d, c.pil);
    const VD dk2 = hn::Set(d, c.dk2), dxx = hn::Set(d, c.dxx), dxy = hn::Set(d, c.dxy);
    const VD g6 = hn::Set(d, c.g6), g4 = hn::Set(d, c.g4);
    const VD psi = hn::Set(d, c.psi);
    const VD inv2pi = hn::Set(d, 0.15915494309189535);
    const VD neg2piHi = hn::Set(d, -6.283185307179586);
    const VD neg2piLo = hn::Set(d, -2.4492935982947064e-16);
    const bool withEs = c.es != 0;
    const VF ef4 = hn::Set(f, float(c.ef4)), es = hn::Set(f, float(c.es));
    const VF eb = hn::Set(f, float(c.eb));
    const VF scale = hn::Set(f, float(c.scale)), bias = hn::Set(f, float(c.bias + 0.5));
    const VF tiny = hn::Set(f, 1e-37f), bracketMax = hn::Set(f, 1e18f);
    const VF zero = hn::Zero(f), top = hn::Set(f, 255.0f);
    const VF expMin = hn::Set(f, -200.0f), expMax = hn::Set(f, 80.0f);

    for (int j = rowBegin; j < rowEnd; ++j) {
        const double kyS = (-c.offset - j) * c.step;
        const VD ky = hn::Set(d, kyS);
        const VD ky2 = hn::Set(d, kyS * kyS);
        uint8_t* row = bits + j * bytesPerLine;
        // value(-k) = value(k): row n-1-j is this row backwards.
        uint8_t* mirror = n - 1 - j > j ? bits + (n - 1 - j) * bytesPerLine : nullptr;
        for (size_t i0 = 0; i0 < size_t(n); i0 += lanes) {
            // The last vector is moved back to end at the row's end (n >= lanes).
            const size_t i = i0 + lanes <= size_t(n) ? i0 : size_t(n) - lanes;
            const VD kx = hn::Mul(hn::Add(hn::Iota(d, double(i)), offset), step);
            const VD kx2 = hn::Mul(kx, kx);
            const VD k2 = hn::Add(kx2, ky2);
            const VD k4 = hn::Mul(k2, k2);
            const VD D = hn::MulAdd(dxy, hn::Mul(kx, ky),
                                    hn::MulAdd(dxx, hn::Sub(kx2, ky2), hn::Mul(dk2, k2)));
            const VD chi = hn::NegMulAdd(pil, D, hn::Mul(k4, hn::MulAdd(c6, k2, c4)));
            const VD x = hn::Sub(chi, psi);
            const VD turns = hn::Round(hn::Mul(x, inv2pi));
            const VD r = hn::MulAdd(turns, neg2piLo, hn::MulAdd(turns, neg2piHi, x));

            const VF k2f = hn::DemoteTo(f, k2);
            VF sum = hn::MulAdd(ef4, hn::Mul(k2f, k2f), hn::Mul(eb, k2f));
            if (withEs) {
                const VD G = hn::Sub(hn::Mul(k4, hn::MulAdd(g6, k2, g4)), D);
                const VF Gf = hn::Min(hn::Abs(hn::DemoteTo(f, G)), bracketMax);
                sum = hn::MulAdd(es, hn::Div(hn::Mul(Gf, Gf), hn::Max(k2f, tiny)), sum);
            }
            const VF e = hn::Min(hn::Max(hn::Neg(sum), expMin), expMax);
            const VF v = hn::Mul(hn::Sin(f, hn::DemoteTo(f, r)), hn::Exp(f, e));
            const VF shown = c.square ? hn::Mul(v, v) : v;
            const VF grey = hn::Min(hn::Max(hn::MulAdd(shown, scale, bias), zero), top);
            const auto levels = hn::ConvertTo(di, grey);
            hn::StoreU(hn::DemoteTo(du, levels), du, row + i);
            if (mirror)
                hn::StoreU(hn::DemoteTo(du, hn::Reverse(di, levels)), du, mirror + n - lanes - i);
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
