/*
 * Builds the n x n grey picture of the Thon-ring pattern and the same pattern as double values.
 * coefficients turns ThonInputs into the polynomials and envelope constants that the SIMD kernel
 * takes. fitsFastPath bounds the phase and gradient over the square to decide whether that kernel
 * may run; otherwise plainRows evaluates thonValue one pixel at a time. thonPicture and thonValues
 * compute only rows 0 ... (n + 1) / 2 - 1, in bands of kBand rows through inBands, and fill each
 * such row's point mirror n - 1 - j by reversing it.
 */
#include "ThonPicture.h"

#include "ParallelBands.h"
#include "TextFormat.h"
#include "ThonKernel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Beyond these magnitudes the SIMD path's rounding could show in the 8 bits (or its
// intermediate squares could overflow); such values go through the plain formula instead. The
// bracket is a bound of |grad chi|.
constexpr double kMaxPhase = 1e9;
constexpr double kMaxBracket = 1e100;

// Rows a thread takes at a time.
constexpr int kBand = 16;

// step and offset reproduce thonKx and thonKy in the kernel. For example, n = 4 and range = 1 give
// step 0.5 and offset -1.5, so column 0 sits at -0.75, as thonKx(1, 4, 0) does.
ThonCoefficients coefficients(const ThonInputs& in, int n, ThonMode mode) {
    ThonCoefficients c;
    const PhaseFunction phase = thonPhase(in);
    static_assert(PhaseFunction::kDegree == ThonCoefficients::kDegree);
    const PhaseFunction::PlanePolynomial even = phase.planePolynomial(false);
    const PhaseFunction::PlanePolynomial odd = phase.planePolynomial(true);
    // These are flat copies of the whole 2D arrays; the static_assert above keeps both sides the
    // same degree.
    std::copy(&even.c[0][0], &even.c[0][0] + sizeof(even.c) / sizeof(double), &c.even[0][0]);
    std::copy(&odd.c[0][0], &odd.c[0][0] + sizeof(odd.c) / sizeof(double), &c.odd[0][0]);
    c.withOdd = phase.hasOddPart();
    c.step = 2 * in.range / n;
    c.offset = 0.5 - n / 2.0;
    c.psi = in.phaseShiftDeg * kPi / 180 + std::asin(in.ampContrast);
    // ef4 k2^2 is (pi spread lambda k^2 / 2)^2, Ef's exponent; eb k2 gives exp(-B k^2 / 4). Scale
    // and bias map -1 ... 1 (Ctf) or 0 ... 1 (Power) onto 0 ... 255, as thonGrey does.
    c.ef4 = in.applyEf ? std::pow(kPi * in.defocusSpread * in.lambda / 2, 2) : 0.0;
    c.es = in.applyEs ? std::pow(in.q / 2, 2) : 0.0;
    c.eb = in.applyEB ? in.bFactor / 4 : 0.0;
    c.square = mode == ThonMode::Power;
    c.scale = c.square ? 255.0 : 127.5;
    c.bias = c.square ? 0.0 : 127.5;
    return c;
}

// The largest |p| and |grad p| of a plane polynomial over |kx|, |ky| <= range, bounded term by
// term.
struct PolynomialBound {
    double value = 0, gradient = 0;
};
// Each term's |kx^a ky^e| is at most range^(a+e) and its gradient at most (a+e) range^(a+e-1). For
// example, 3 kx^2 ky with range 2 adds 24 to value and 36 to gradient.
PolynomialBound
bound(const double (&p)[ThonCoefficients::kDegree + 1][ThonCoefficients::kDegree + 1],
      double range) {
    PolynomialBound b;
    for (int a = 0; a <= ThonCoefficients::kDegree; ++a) {
        for (int e = 0; a + e <= ThonCoefficients::kDegree; ++e) {
            const double term = std::abs(p[a][e]);
            b.value += term * std::pow(range, a + e);
            if (a + e > 0)
                b.gradient += term * (a + e) * std::pow(range, a + e - 1);
        }
    }
    return b;
}

// Whether the SIMD path computes these coefficients as exactly as 8 bits need, everywhere in
// the picture (the corners have the largest frequency).
bool fitsFastPath(const ThonCoefficients& c, double range) {
    const PolynomialBound even = bound(c.even, range), odd = bound(c.odd, range);
    const double phase = even.value + std::abs(c.psi);
    const double gradient = even.gradient + odd.gradient;
    // This is |k|^2 at a corner, the largest in the picture.
    const double k2 = 2 * range * range;
    const double exponent = c.ef4 * k2 * k2 + c.es * gradient * gradient + c.eb * k2;
    // The Ef and Es terms are never negative, so the sum is at least eb k2. Requiring eb k2 > -80
    // keeps a negative B factor from reaching the kernel's exponent ceiling of 80 anywhere.
    return phase < kMaxPhase && gradient < kMaxBracket && std::isfinite(exponent) &&
           c.eb * k2 > -80 && std::isfinite(c.step) && std::isfinite(c.scale);
}

// Writes only rows begin ... end - 1 and no mirrors; callers copy those themselves.
void plainRows(const ThonInputs& in, ThonMode mode, int n, uchar* bits, qsizetype bpl, int begin,
               int end) {
    const PhaseFunction phase = thonPhase(in);
    for (int j = begin; j < end; ++j) {
        uchar* row = bits + j * bpl;
        const double ky = thonKy(in.range, n, j);
        for (int i = 0; i < n; ++i)
            row[i] = uchar(thonGrey(thonValue(in, phase, thonKx(in.range, n, i), ky), mode));
    }
}

} // namespace

// Centres are symmetric about 0: n = 4 and range = 1 give -0.75, -0.25, 0.25, 0.75. thonKy runs
// the other way, so row 0 is the largest ky.
double thonKx(double range, int n, double i) {
    return (i + 0.5 - n / 2.0) * (2 * range / n);
}

double thonKy(double range, int n, double j) {
    return (n / 2.0 - j - 0.5) * (2 * range / n);
}

int thonGrey(double value, ThonMode mode) {
    if (!std::isfinite(value))
        value = 0;
    const double g = mode == ThonMode::Power ? value * value * 255.0 : value * 127.5 + 127.5;
    // Adding 0.5 and then flooring rounds half up; clamping first keeps the int within 0 ... 255.
    // Ctf value 1 gives 255.5, clamped to 255.
    return int(std::floor(std::clamp(g + 0.5, 0.0, 255.0)));
}

QImage thonPicture(const ThonInputs& in, int n, ThonMode mode) {
    if (n < kThonMinSize || n > kThonMaxSize)
        return QImage();
    QImage image(n, n, QImage::Format_Grayscale8);
    if (image.isNull())
        return image;
    const ThonCoefficients c = coefficients(in, n, mode);
    // The kernel moves a row's last vector back to end at the row's end, which needs at least one
    // full vector per row.
    const bool fast = n >= thonKernelMinWidth() && fitsFastPath(c, in.range);
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    // value(-k) = value(k): the lower half is the upper half turned by 180 degrees.
    const int computed = (n + 1) / 2;
    inBands(computed, kBand, [&](int begin, int end) {
        if (fast) {
            thonKernelRows(c, n, begin, end, bits, bpl);
            return;
        }
        plainRows(in, mode, n, bits, bpl, begin, end);
        for (int j = begin; j < end; ++j) {
            const int mirror = n - 1 - j;
            if (mirror > j) {
                const uchar* from = bits + j * bpl;
                std::reverse_copy(from, from + n, bits + mirror * bpl);
            }
        }
    });
    return image;
}

// values must hold n * n doubles. Squaring happens before mirroring, so the mirrored rows are
// already squared.
bool thonValues(const ThonInputs& in, int n, ThonMode mode, double* values) {
    if (n < kThonMinSize || n > kThonMaxSize)
        return false;
    const ThonCoefficients c = coefficients(in, n, mode);
    const bool fast = n >= thonKernelMinWidth() && fitsFastPath(c, in.range);
    const bool square = mode == ThonMode::Power;
    const size_t width = size_t(n);
    inBands((n + 1) / 2, kBand, [&](int begin, int end) {
        if (fast) {
            thonKernelValueRows(c, n, begin, end, values);
            return;
        }
        const PhaseFunction phase = thonPhase(in);
        for (int j = begin; j < end; ++j) {
            double* row = values + size_t(j) * width;
            const double ky = thonKy(in.range, n, j);
            for (int i = 0; i < n; ++i) {
                const double v = thonValue(in, phase, thonKx(in.range, n, i), ky);
                row[i] = square ? v * v : v;
            }
            if (n - 1 - j > j)
                std::reverse_copy(row, row + n, values + size_t(n - 1 - j) * width);
        }
    });
    return true;
}

QImage thonPicturePlain(const ThonInputs& in, int n, ThonMode mode) {
    if (n < kThonMinSize || n > kThonMaxSize)
        return QImage();
    QImage image(n, n, QImage::Format_Grayscale8);
    if (!image.isNull())
        plainRows(in, mode, n, image.bits(), image.bytesPerLine(), 0, n);
    return image;
}

QString thonOddAberrationNote(const ThonInputs& in) {
    const PhaseFunction phase = thonPhase(in);
    QStringList set;
    for (const AberrationRow& row : aberrationTable()) {
        // Only rows of even order are collected, and only those whose magnitude is in use; their
        // names are joined with ", ".
        if (row.order % 2 == 0 && aberrationInUse(phase.aberrations()[row.id].magnitude))
            set << QString::fromLatin1(row.name);
    }
    if (set.isEmpty())
        return QString();
    return QCoreApplication::translate("ThonPicture",
                                       "%1: odd aberrations do not change a diffractogram (only "
                                       "the Zemlin tableau shows them).")
        .arg(set.join(QStringLiteral(", ")));
}

QString thonScaleLabel(double range, const QString& unit) {
    return QStringLiteral("\u00b1%1 /%2").arg(Str(range), unit);
}

QString thonReadout(double range, const QString& unit, double side, QPointF position) {
    // A side that is not positive, NaN included, or a position outside [0, side) gives an empty
    // readout.
    if (!(side > 0) || position.x() < 0 || position.y() < 0 || position.x() >= side ||
        position.y() >= side)
        return QString();
    // These use the picture's edges rather than pixel centres: x from 0 to side maps kx from
    // -range to +range, and ky runs from +range at the top.
    const double kx = (position.x() / side - 0.5) * 2 * range;
    const double ky = (0.5 - position.y() / side) * 2 * range;
    const double k = std::hypot(kx, ky);
    // Azimuth is measured counter-clockwise from +kx and folded into [0, 360). At the centre,
    // atan2(0, 0) gives 0 and 1/k shows infinity.
    double azimuth = std::atan2(ky, kx) * 180 / kPi;
    if (azimuth < 0)
        azimuth += 360;
    QStringList lines;
    lines << QCoreApplication::translate("ThonPicture", "k = %1 /%2")
                 .arg(FormatSignificantFigures(k, 4), unit);
    lines << (k > 0 ? QCoreApplication::translate("ThonPicture", "1/k = %1 %2")
                          .arg(FormatSignificantFigures(1 / k, 4), unit)
                    : QCoreApplication::translate("ThonPicture", "1/k = \u221e"));
    lines << QCoreApplication::translate("ThonPicture", "azimuth = %1\u00b0")
                 .arg(QString::number(azimuth, 'f', 1));
    return lines.join(QLatin1Char('\n'));
}

} // namespace aberly
