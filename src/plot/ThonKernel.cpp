// Compiled once per SIMD target by Highway's foreach_target; the best one is picked at run time.
#include "ThonKernel.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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

// The polynomials of one picture row (ky fixed) in kx: χs, and |∇χs|^2 + |∇χa|^2 (of degree
// 2 kDegree - 2 at most), the sum of the squares of the gradients' components (each of degree
// kDegree - 1 at most).
struct RowPolynomials {
    static constexpr int kDegree = ThonCoefficients::kDegree;
    double chi[kDegree + 1];
    double gradient2[2 * kDegree - 1];
};

void rowPolynomials(const ThonCoefficients& c, double ky, RowPolynomials& r) {
    constexpr int n = RowPolynomials::kDegree;
    double power[n + 1];
    power[0] = 1;
    for (int b = 1; b <= n; ++b)
        power[b] = power[b - 1] * ky;
    // p(kx) = sum_a (sum_b c[a][b] ky^b) kx^a; d/dky takes b c[a][b] ky^(b-1).
    const auto along = [&](const double(&plane)[n + 1][n + 1], double* value, double* dy) {
        for (int a = 0; a <= n; ++a) {
            double v = 0, y = 0;
            for (int b = n - a; b >= 1; --b) {
                v += plane[a][b] * power[b];
                y += b * plane[a][b] * power[b - 1];
            }
            value[a] = v + plane[a][0];
            if (a < n)
                dy[a] = y;
        }
    };
    std::fill(std::begin(r.gradient2), std::end(r.gradient2), 0.0);
    // Adds the square of a component's polynomial.
    const auto addSquare = [&](const double* g) {
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b)
                r.gradient2[a + b] += g[a] * g[b];
        }
    };
    double gx[n], gy[n];
    along(c.even, r.chi, gy);
    for (int a = 0; a < n; ++a)
        gx[a] = (a + 1) * r.chi[a + 1];
    addSquare(gx);
    addSquare(gy);
    if (c.withOdd) {
        double odd[n + 1];
        along(c.odd, odd, gy);
        for (int a = 0; a < n; ++a)
            gx[a] = (a + 1) * odd[a + 1];
        addSquare(gx);
        addSquare(gy);
    }
}

// sum c[a] x^a by Horner's rule.
template <int N, class D, class V> HWY_INLINE V Horner(D d, const double (&c)[N], V x) {
    V sum = hn::Set(d, c[N - 1]);
    for (int a = N - 2; a >= 0; --a)
        sum = hn::MulAdd(sum, x, hn::Set(d, c[a]));
    return sum;
}

// The pattern in the precision of the tag de (float or double): the phase and the gradients in
// double precision, where thousands of radians lose nothing, the phase reduced to [-pi, pi];
// the sine and all envelopes in one exponential then take de's precision.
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
    const VD step = hn::Set(d, c.step), offset = hn::Set(d, c.offset);
    const VD inv2pi = hn::Set(d, 0.15915494309189535);
    const VD neg2piHi = hn::Set(d, -6.283185307179586);
    const VD neg2piLo = hn::Set(d, -2.4492935982947064e-16);
    const VD es = hn::Set(d, c.es);
    const VE ef4 = hn::Set(de, TE(c.ef4)), eb = hn::Set(de, TE(c.eb));
    // expMin and expMax keep the exponent within what Exp takes in de's precision; the
    // gradient's term is limited in double precision first, so that no float overflows.
    const VD esMax = hn::Set(d, 1000.0);
    const VE expMin = hn::Set(de, single ? TE(-200.0f) : TE(-700.0));
    const VE expMax = hn::Set(de, TE(80.0));

    RowPolynomials r;
    for (int j = rowBegin; j < rowEnd; ++j) {
        const double ky = (-c.offset - j) * c.step;
        rowPolynomials(c, ky, r);
        const double shift = r.chi[0] - c.psi;
        r.chi[0] = shift;
        const VD ky2 = hn::Set(d, ky * ky);
        const auto store = rowStore(j);
        for (size_t i0 = 0; i0 < width; i0 += lanes) {
            const size_t i = start(i0);
            const VD kx = hn::Mul(hn::Add(hn::Iota(d, double(i)), offset), step);
            const VD x = Horner(d, r.chi, kx);
            const VD turns = hn::Round(hn::Mul(x, inv2pi));
            const VD rest = hn::MulAdd(turns, neg2piLo, hn::MulAdd(turns, neg2piHi, x));

            const VE k2e = inE(hn::MulAdd(kx, kx, ky2));
            VE sum = hn::Mul(k2e, hn::MulAdd(ef4, k2e, eb));
            if (withEs) {
                // A sum of squares, which rounding may take a hair below 0.
                const VD g2 = hn::Max(Horner(d, r.gradient2, kx), hn::Zero(d));
                sum = hn::Add(sum, inE(hn::Min(hn::Mul(es, g2), esMax)));
            }
            const VE e = hn::Min(hn::Max(hn::Neg(sum), expMin), expMax);
            const VE v = hn::Mul(hn::Sin(de, inE(rest)), hn::Exp(de, e));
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
