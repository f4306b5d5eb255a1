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

// The pattern in the precision of the tag de (float or double): the phase in double precision,
// where its thousands of radians lose nothing, reduced to [-pi, pi]; the sine and all envelopes
// in one exponential then take de's precision. What depends on the column alone is computed once
// per call:
//   D = (dk2 + dxx) kx^2 + (dk2 - dxx) ky^2 + dxy ky kx,   χ - ψ = k4 (c6 k2 + c4) - (pil D + ψ).
// For each row j, rowStore(j) gives what stores the row's values (square: v^2, else v) from
// column i on; rowDone(j) follows the row's last store.
template <class DE, class RowStore, class RowDone>
HWY_INLINE void Pattern(const ThonCoefficients& c, int n, int rowBegin, int rowEnd, DE de,
                        const RowStore& rowStore, const RowDone& rowDone) {
    using TE = hn::TFromD<DE>;
    constexpr bool single = sizeof(TE) == 4;
    const hn::Rebind<double, DE> d;
    const size_t lanes = hn::Lanes(d);
    const size_t width = size_t(n);
    using VD = hn::Vec<decltype(d)>;
    using VE = hn::Vec<DE>;
    // The last vector of a row is moved back to end at the row's end (n >= lanes).
    const auto start = [&](size_t i0) { return i0 + lanes <= width ? i0 : width - lanes; };
    const auto inE = [&](VD v) HWY_ATTR {
        if constexpr (single)
            return hn::DemoteTo(de, v);
        else
            return v;
    };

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
    const VE ef4 = hn::Set(de, TE(c.ef4)), es = hn::Set(de, TE(c.es));
    const VE eb = hn::Set(de, TE(c.eb));
    // tiny keeps es G^2 / k2 finite at the centre; expMin and expMax keep the exponent within what
    // Exp takes in de's precision.
    const VE tiny = hn::Set(de, single ? TE(1e-37f) : TE(1e-300));
    const VE expMin = hn::Set(de, single ? TE(-200.0f) : TE(-700.0));
    const VE expMax = hn::Set(de, TE(80.0));

    for (int j = rowBegin; j < rowEnd; ++j) {
        const double ky = (-c.offset - j) * c.step;
        const VD ky2 = hn::Set(d, ky * ky);
        const double across = (c.dk2 - c.dxx) * ky * ky;
        const VD phaseRow = hn::Set(d, c.pil * across + c.psi);
        const VD phaseSlope = hn::Set(d, c.pil * c.dxy * ky);
        const VD defocusRow = hn::Set(d, across), defocusSlope = hn::Set(d, c.dxy * ky);
        const auto store = rowStore(j);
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

            const VE k2e = inE(k2);
            VE sum = hn::Mul(k2e, hn::MulAdd(ef4, k2e, eb));
            if (withEs) {
                const VD D = hn::MulAdd(defocusSlope, kx,
                                        hn::Add(hn::LoadU(d, defocusCols.get() + i), defocusRow));
                const VD G = hn::MulSub(k4, hn::MulAdd(g6, k2, g4), D);
                VE Ge;
                if constexpr (single) // G^2 must stay below the float's largest value
                    Ge = hn::Min(hn::Abs(inE(G)), hn::Set(de, 1e18f));
                else
                    Ge = G;
                sum = hn::MulAdd(es, hn::Div(hn::Mul(Ge, Ge), hn::Max(k2e, tiny)), sum);
            }
            const VE e = hn::Min(hn::Max(hn::Neg(sum), expMin), expMax);
            const VE v = hn::Mul(hn::Sin(de, inE(r)), hn::Exp(de, e));
            store(i, c.square ? hn::Mul(v, v) : v);
        }
        rowDone(j);
    }
}

// Grey levels: the pattern in single precision, which is far finer than 8 bits and twice as many
// lanes per instruction.
void Rows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd, uint8_t* bits,
          std::ptrdiff_t bytesPerLine) {
    const hn::ScalableTag<double> d;
    const hn::Rebind<float, decltype(d)> f;
    const hn::Rebind<int32_t, decltype(d)> di;
    const hn::Rebind<uint8_t, decltype(d)> du;
    const size_t lanes = hn::Lanes(d);
    using VF = hn::Vec<decltype(f)>;
    const VF scale = hn::Set(f, float(c.scale)), bias = hn::Set(f, float(c.bias + 0.5));
    const auto rowStore = [&](int j) {
        uint8_t* row = bits + j * bytesPerLine;
        // value(-k) = value(k): row n-1-j is this row backwards.
        uint8_t* mirror = n - 1 - j > j ? bits + (n - 1 - j) * bytesPerLine : nullptr;
        return [=](size_t i, VF shown) HWY_ATTR {
            // The conversions saturate: below 0 gives 0, beyond 255 gives 255.
            const auto levels = hn::ConvertTo(di, hn::MulAdd(shown, scale, bias));
            hn::StoreU(hn::DemoteTo(du, levels), du, row + i);
            if (mirror)
                hn::StoreU(hn::DemoteTo(du, hn::Reverse(di, levels)), du, mirror + n - lanes - i);
        };
    };
    Pattern(c, n, rowBegin, rowEnd, f, rowStore, [](int) {});
}

// The pattern's values themselves, all in double precision. Rows of the upper half also fill
// their point mirrors n - 1 - j.
void ValueRows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd, double* values) {
    const hn::ScalableTag<double> d;
    const size_t lanes = hn::Lanes(d);
    const size_t width = size_t(n);
    using VD = hn::Vec<decltype(d)>;
    auto reversed = hwy::AllocateAligned<double>(width);
    if (!reversed)
        return;
    double* back = reversed.get();
    const auto rowStore = [&](int j) {
        double* row = values + size_t(j) * width;
        return [=](size_t i, VD shown) HWY_ATTR {
            hn::StoreU(shown, d, row + i);
            hn::StoreU(hn::Reverse(d, shown), d, back + (width - lanes - i));
        };
    };
    // value(-k) = value(k): row n-1-j is this row backwards.
    const auto rowDone = [&](int j) {
        if (n - 1 - j > j)
            std::memcpy(values + size_t(n - 1 - j) * width, back, width * sizeof(double));
    };
    Pattern(c, n, rowBegin, rowEnd, d, rowStore, rowDone);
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
