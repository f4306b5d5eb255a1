// Compiled once per SIMD target by Highway's foreach_target; the best one is picked at run time.
#include "ThonKernel.h"

#include <cstring>

// foreach_target must come first: it includes this file once per target.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ThonKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>
#include <hwy/aligned_allocator.h>
// clang-format on

HWY_BEFORE_NAMESPACE();
namespace aberly_thon {
using aberly::ThonCoefficients;
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The phase is computed in double precision, where its thousands of radians lose nothing, and
// reduced to [-pi, pi]; the sine, the envelopes and the grey level then take single precision,
// which is far finer than 8 bits and twice as many lanes per instruction. What depends on the
// column alone is computed once per call:
//   D = (dk2 + dxx) kx^2 + (dk2 - dxx) ky^2 + dxy ky kx,   χ - ψ = k4 (c6 k2 + c4) - (pil D + ψ).
void Rows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd, uint8_t* bits,
          std::ptrdiff_t bytesPerLine) {
    const hn::ScalableTag<double> d;
    const hn::Rebind<float, decltype(d)> f;
    const hn::Rebind<int32_t, decltype(d)> di;
    const hn::Rebind<uint8_t, decltype(d)> du;
    const size_t lanes = hn::Lanes(d);
    const size_t width = size_t(n);
    using VD = hn::Vec<decltype(d)>;
    using VF = hn::Vec<decltype(f)>;
    // The last vector of a row is moved back to end at the row's end (n >= lanes).
    const auto start = [&](size_t i0) { return i0 + lanes <= width ? i0 : width - lanes; };

    const bool withEs = c.es != 0;
    auto kxs = hwy::AllocateAligned<double>(width);
    auto kx2s = hwy::AllocateAligned<double>(width);
    auto phaseCols = hwy::AllocateAligned<double>(width);   // pil (dk2 + dxx) kx^2
    auto defocusCols = hwy::AllocateAligned<double>(width); // (dk2 + dxx) kx^2
    if (!kxs || !kx2s || !phaseCols || !defocusCols)
        return;
    {
        const VD step = hn::Set(d, c.step), offset = hn::Set(d, c.offset);
        const VD along = hn::Set(d, c.dk2 + c.dxx),
                 phaseAlong = hn::Set(d, c.pil * (c.dk2 + c.dxx));
        for (size_t i0 = 0; i0 < width; i0 += lanes) {
            const size_t i = start(i0);
            const VD kx = hn::Mul(hn::Add(hn::Iota(d, double(i)), offset), step);
            const VD kx2 = hn::Mul(kx, kx);
            hn::StoreU(kx, d, kxs.get() + i);
            hn::StoreU(kx2, d, kx2s.get() + i);
            hn::StoreU(hn::Mul(phaseAlong, kx2), d, phaseCols.get() + i);
            hn::StoreU(hn::Mul(along, kx2), d, defocusCols.get() + i);
        }
    }

    const VD c6 = hn::Set(d, c.c6), c4 = hn::Set(d, c.c4);
    const VD g6 = hn::Set(d, c.g6), g4 = hn::Set(d, c.g4);
    const VD inv2pi = hn::Set(d, 0.15915494309189535);
    const VD neg2piHi = hn::Set(d, -6.283185307179586);
    const VD neg2piLo = hn::Set(d, -2.4492935982947064e-16);
    const VF ef4 = hn::Set(f, float(c.ef4)), es = hn::Set(f, float(c.es));
    const VF eb = hn::Set(f, float(c.eb));
    const VF scale = hn::Set(f, float(c.scale)), bias = hn::Set(f, float(c.bias + 0.5));
    const VF tiny = hn::Set(f, 1e-37f), bracketMax = hn::Set(f, 1e18f);
    const VF expMin = hn::Set(f, -200.0f), expMax = hn::Set(f, 80.0f);

    for (int j = rowBegin; j < rowEnd; ++j) {
        const double ky = (-c.offset - j) * c.step;
        const VD ky2 = hn::Set(d, ky * ky);
        const double across = (c.dk2 - c.dxx) * ky * ky;
        const VD phaseRow = hn::Set(d, c.pil * across + c.psi);
        const VD phaseSlope = hn::Set(d, c.pil * c.dxy * ky);
        const VD defocusRow = hn::Set(d, across), defocusSlope = hn::Set(d, c.dxy * ky);
        uint8_t* row = bits + j * bytesPerLine;
        // value(-k) = value(k): row n-1-j is this row backwards.
        uint8_t* mirror = n - 1 - j > j ? bits + (n - 1 - j) * bytesPerLine : nullptr;
        for (size_t i0 = 0; i0 < width; i0 += lanes) {
            const size_t i = start(i0);
            const VD kx = hn::LoadU(d, kxs.get() + i);
            const VD k2 = hn::Add(hn::LoadU(d, kx2s.get() + i), ky2);
            const VD k4 = hn::Mul(k2, k2);
            const VD shift =
                hn::MulAdd(phaseSlope, kx, hn::Add(hn::LoadU(d, phaseCols.get() + i), phaseRow));
            const VD x = hn::MulSub(k4, hn::MulAdd(c6, k2, c4), shift);
            const VD turns = hn::Round(hn::Mul(x, inv2pi));
            const VD r = hn::MulAdd(turns, neg2piLo, hn::MulAdd(turns, neg2piHi, x));

            const VF k2f = hn::DemoteTo(f, k2);
            VF sum = hn::Mul(k2f, hn::MulAdd(ef4, k2f, eb));
            if (withEs) {
                const VD D = hn::MulAdd(defocusSlope, kx,
                                        hn::Add(hn::LoadU(d, defocusCols.get() + i), defocusRow));
                const VD G = hn::MulSub(k4, hn::MulAdd(g6, k2, g4), D);
                const VF Gf = hn::Min(hn::Abs(hn::DemoteTo(f, G)), bracketMax);
                sum = hn::MulAdd(es, hn::Div(hn::Mul(Gf, Gf), hn::Max(k2f, tiny)), sum);
            }
            const VF e = hn::Min(hn::Max(hn::Neg(sum), expMin), expMax);
            const VF v = hn::Mul(hn::Sin(f, hn::DemoteTo(f, r)), hn::Exp(f, e));
            const VF shown = c.square ? hn::Mul(v, v) : v;
            // The conversions saturate: below 0 gives 0, beyond 255 gives 255.
            const auto levels = hn::ConvertTo(di, hn::MulAdd(shown, scale, bias));
            hn::StoreU(hn::DemoteTo(du, levels), du, row + i);
            if (mirror)
                hn::StoreU(hn::DemoteTo(du, hn::Reverse(di, levels)), du, mirror + n - lanes - i);
        }
    }
}

// The pattern's values themselves, all in double precision: the same polynomials and the same
// reduction of the phase to [-pi, pi], then the sine and one exponential of all envelopes.
// Rows of the upper half also fill their point mirrors n - 1 - j.
void ValueRows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd, double* values) {
    const hn::ScalableTag<double> d;
    const size_t lanes = hn::Lanes(d);
    const size_t width = size_t(n);
    using VD = hn::Vec<decltype(d)>;
    const auto start = [&](size_t i0) { return i0 + lanes <= width ? i0 : width - lanes; };

    const bool withEs = c.es != 0;
    auto kxs = hwy::AllocateAligned<double>(width);
    auto kx2s = hwy::AllocateAligned<double>(width);
    auto phaseCols = hwy::AllocateAligned<double>(width);
    auto defocusCols = hwy::AllocateAligned<double>(width);
    auto reversed = hwy::AllocateAligned<double>(width);
    if (!kxs || !kx2s || !phaseCols || !defocusCols || !reversed)
        return;
    {
        const VD step = hn::Set(d, c.step), offset = hn::Set(d, c.offset);
        const VD along = hn::Set(d, c.dk2 + c.dxx),
                 phaseAlong = hn::Set(d, c.pil * (c.dk2 + c.dxx));
        for (size_t i0 = 0; i0 < width; i0 += lanes) {
            const size_t i = start(i0);
            const VD kx = hn::Mul(hn::Add(hn::Iota(d, double(i)), offset), step);
            const VD kx2 = hn::Mul(kx, kx);
            hn::StoreU(kx, d, kxs.get() + i);
            hn::StoreU(kx2, d, kx2s.get() + i);
            hn::StoreU(hn::Mul(phaseAlong, kx2), d, phaseCols.get() + i);
            hn::StoreU(hn::Mul(along, kx2), d, defocusCols.get() + i);
        }
    }

    const VD c6 = hn::Set(d, c.c6), c4 = hn::Set(d, c.c4);
    const VD g6 = hn::Set(d, c.g6), g4 = hn::Set(d, c.g4);
    const VD inv2pi = hn::Set(d, 0.15915494309189535);
    const VD neg2piHi = hn::Set(d, -6.283185307179586);
    const VD neg2piLo = hn::Set(d, -2.4492935982947064e-16);
    const VD ef4 = hn::Set(d, c.ef4), es = hn::Set(d, c.es), eb = hn::Set(d, c.eb);
    const VD tiny = hn::Set(d, 1e-300);
    const VD expMin = hn::Set(d, -700.0), expMax = hn::Set(d, 80.0);

    for (int j = rowBegin; j < rowEnd; ++j) {
        const double ky = (-c.offset - j) * c.step;
        const VD ky2 = hn::Set(d, ky * ky);
        const double across = (c.dk2 - c.dxx) * ky * ky;
        const VD phaseRow = hn::Set(d, c.pil * across + c.psi);
        const VD phaseSlope = hn::Set(d, c.pil * c.dxy * ky);
        const VD defocusRow = hn::Set(d, across), defocusSlope = hn::Set(d, c.dxy * ky);
        double* row = values + size_t(j) * width;
        for (size_t i0 = 0; i0 < width; i0 += lanes) {
            const size_t i = start(i0);
            const VD kx = hn::LoadU(d, kxs.get() + i);
            const VD k2 = hn::Add(hn::LoadU(d, kx2s.get() + i), ky2);
            const VD k4 = hn::Mul(k2, k2);
            const VD shift =
                hn::MulAdd(phaseSlope, kx, hn::Add(hn::LoadU(d, phaseCols.get() + i), phaseRow));
            const VD x = hn::MulSub(k4, hn::MulAdd(c6, k2, c4), shift);
            const VD turns = hn::Round(hn::Mul(x, inv2pi));
            const VD r = hn::MulAdd(turns, neg2piLo, hn::MulAdd(turns, neg2piHi, x));
            VD sum = hn::Mul(k2, hn::MulAdd(ef4, k2, eb));
            if (withEs) {
                const VD D = hn::MulAdd(defocusSlope, kx,
                                        hn::Add(hn::LoadU(d, defocusCols.get() + i), defocusRow));
                const VD G = hn::MulSub(k4, hn::MulAdd(g6, k2, g4), D);
                sum = hn::MulAdd(es, hn::Div(hn::Mul(G, G), hn::Max(k2, tiny)), sum);
            }
            const VD e = hn::Min(hn::Max(hn::Neg(sum), expMin), expMax);
            const VD v = hn::Mul(hn::Sin(d, r), hn::Exp(d, e));
            const VD shown = c.square ? hn::Mul(v, v) : v;
            hn::StoreU(shown, d, row + i);
            hn::StoreU(hn::Reverse(d, shown), d, reversed.get() + (width - lanes - i));
        }
        // value(-k) = value(k): row n-1-j is this row backwards.
        if (n - 1 - j > j)
            std::memcpy(values + size_t(n - 1 - j) * width, reversed.get(), width * sizeof(double));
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
HWY_EXPORT(ValueRows);
HWY_EXPORT(MinWidth);
} // namespace aberly_thon

namespace aberly {

void thonKernelRows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd, uint8_t* bits,
                    std::ptrdiff_t bytesPerLine) {
    HWY_DYNAMIC_DISPATCH(aberly_thon::Rows)(c, n, rowBegin, rowEnd, bits, bytesPerLine);
}

void thonKernelValueRows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd,
                         double* values) {
    HWY_DYNAMIC_DISPATCH(aberly_thon::ValueRows)(c, n, rowBegin, rowEnd, values);
}

int thonKernelMinWidth() {
    return HWY_DYNAMIC_DISPATCH(aberly_thon::MinWidth)();
}

} // namespace aberly
#endif
