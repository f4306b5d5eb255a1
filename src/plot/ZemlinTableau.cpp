#include "ZemlinTableau.h"

#include "ParallelBands.h"
#include "TextFormat.h"
#include "ZemlinKernel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace aberly {

namespace {

const double kPi = 4.0 * std::atan(1.0);

// chi is a polynomial of degree D = kMaxAberrationOrder + 1 at most in kx and ky
// (alpha^(n+1) cos m theta is one of degree n + 1), and so is a tile's phase in k: it is fitted
// on a (D + 1) x (D + 1) grid of Chebyshev points. The envelopes are exp(-W / k^2) with W a
// polynomial of degree 2 D at most (Ef's exponent is one of k^4, EB's of k^2, Es's the square
// of chi's slope times k, a polynomial of degree D): W is fitted on a (2 D + 1) x (2 D + 1) grid.
constexpr int kPhaseTerms = kZemlinPhaseTerms;
constexpr int kEnvelopeTerms = kZemlinEnvelopeTerms;
constexpr int kMaxTerms = kEnvelopeTerms;

// Beyond this phase the fitted polynomial's rounding could show; such tiles go through chi.
constexpr double kMaxPhase = 1e9;

// Rows a thread takes at a time.
constexpr int kBand = 8;

// The points per side of the grid on which a tile's sampling is checked: fine enough to place the
// onset of aliasing within a 40th of the range, cheap beside the tile itself.
constexpr int kAliasingGrid = 41;

// The power-basis coefficients of the Chebyshev polynomials: [i][d] is that of x^d in T_i(x).
struct ChebyshevPowers {
    double c[kMaxTerms][kMaxTerms] = {};
    ChebyshevPowers() {
        c[0][0] = 1;
        c[1][1] = 1;
        for (int i = 2; i < kMaxTerms; ++i) {
            for (int d = 0; d < kMaxTerms; ++d)
                c[i][d] = (d > 0 ? 2 * c[i - 1][d - 1] : 0.0) - c[i - 2][d];
        }
    }
};
const ChebyshevPowers kChebyshev;

void chebyshevValues(double x, int terms, double* t) {
    t[0] = 1;
    t[1] = x;
    for (int i = 2; i < terms; ++i)
        t[i] = 2 * x * t[i - 1] - t[i - 2];
}

// Points where a fit is held against the function it stands for, away from its nodes: the
// corners, next to the centre and points in between (x and y are k / range).
constexpr double kChecks[][2] = {{1, 1},          {-1, 1},       {1, -1},       {-1, -1},
                                 {0.004, -0.003}, {0.37, -0.61}, {-0.83, 0.29}, {0.55, 0.92},
                                 {-0.12, -0.97},  {0.99, 0.05},  {-0.5, -0.5},  {0.21, 0.77}};

// A function of x = kx / range and y = ky / range as sum c[i][l] T_i(x) T_l(y), fitted to it at
// the Chebyshev points; holds says whether it gave the function at the check points.
template <int Terms> struct PlaneFit {
    bool holds = false;
    double c[Terms][Terms] = {};

    // Samples f(x, y) and fits it; false when a sample is not finite or beyond maxScale.
    template <class F> bool fit(const F& f, double maxScale) {
        double nodes[Terms];
        for (int m = 0; m < Terms; ++m)
            nodes[m] = std::cos(kPi * (m + 0.5) / Terms);
        double t[Terms][Terms]; // T_i at node m
        for (int m = 0; m < Terms; ++m) {
            double values[Terms];
            chebyshevValues(nodes[m], Terms, values);
            for (int i = 0; i < Terms; ++i)
                t[i][m] = values[i];
        }
        double samples[Terms][Terms];
        for (int a = 0; a < Terms; ++a) {
            for (int b = 0; b < Terms; ++b) {
                samples[a][b] = f(nodes[a], nodes[b]);
                if (!std::isfinite(samples[a][b]) || std::abs(samples[a][b]) > maxScale)
                    return false;
            }
        }
        for (int i = 0; i < Terms; ++i) {
            const double wi = i == 0 ? 1.0 / Terms : 2.0 / Terms;
            for (int l = 0; l < Terms; ++l) {
                const double wl = l == 0 ? 1.0 / Terms : 2.0 / Terms;
                double sum = 0;
                for (int a = 0; a < Terms; ++a)
                    for (int b = 0; b < Terms; ++b)
                        sum += samples[a][b] * t[i][a] * t[l][b];
                c[i][l] = sum * wi * wl;
            }
        }
        return true;
    }

    double value(double x, double y) const {
        double tx[Terms], ty[Terms];
        chebyshevValues(x, Terms, tx);
        chebyshevValues(y, Terms, ty);
        double sum = 0;
        for (int i = 0; i < Terms; ++i)
            for (int l = 0; l < Terms; ++l)
                sum += c[i][l] * tx[i] * ty[l];
        return sum;
    }

    // The power-basis coefficients p[d] of x^d along the row at y.
    void row(double y, double* p) const {
        double ty[Terms];
        chebyshevValues(y, Terms, ty);
        for (int d = 0; d < Terms; ++d)
            p[d] = 0;
        for (int i = 0; i < Terms; ++i) {
            double a = 0;
            for (int l = 0; l < Terms; ++l)
                a += c[i][l] * ty[l];
            for (int d = 0; d <= i; ++d)
                p[d] += a * kChebyshev.c[i][d];
        }
    }
};

// x = k / range of pixel i of n (the same for rows, y = -x of row i).
double unitX(int n, int i) {
    return (i + 0.5 - n / 2.0) * (2.0 / n);
}

double extraPhase(const ThonInputs& in) {
    return in.phaseShiftDeg * kPi / 180 + std::asin(in.ampContrast);
}

// The tile's phase at k: 1/2 (chi(t + k) + chi(t - k)) - chi(t), without psi.
double tiltedPhase(const PhaseFunction& phase, QPointF t, double chiT, double kx, double ky) {
    return 0.5 * (phase.chi(t.x() + kx, t.y() + ky) + phase.chi(t.x() - kx, t.y() - ky)) - chiT;
}

// The selected envelopes at k as a diffractogram's rings take them: Ef, EB and, for Es,
// sqrt(Es(k) Es(-k)) (Es itself where the lens has no odd rows; with them the power spectrum,
// the same at k and -k, has rings damped by the two together).
double envelope(const ThonInputs& in, const PhaseFunction& phase, double kx, double ky) {
    const double k2 = kx * kx + ky * ky;
    const double k = std::sqrt(k2);
    double e = 1;
    if (in.applyEf) {
        const double b = ((kPi * in.defocusSpread) / 2) * in.lambda * std::pow(k, 2);
        e *= std::exp(-std::pow(b, 2));
    }
    if (in.applyEs)
        e *= std::sqrt(phase.spatialEnvelope(kx, ky, in.q) * phase.spatialEnvelope(-kx, -ky, in.q));
    if (in.applyEB)
        e *= std::exp(-in.bFactor * k2 / 4);
    return e;
}

// One tile's phase, as a polynomial in x and y when it holds.
struct TilePhase {
    QPointF tilt;
    double chiT = 0;
    PlaneFit<kPhaseTerms> fit;
};

TilePhase fitTile(const PhaseFunction& phase, QPointF tilt, double range) {
    TilePhase tp;
    tp.tilt = tilt;
    tp.chiT = phase.chi(tilt.x(), tilt.y());
    if (!std::isfinite(tp.chiT) || !(range > 0) || !std::isfinite(range))
        return tp;
    const auto f = [&](double x, double y) {
        return tiltedPhase(phase, tilt, tp.chiT, range * x, range * y);
    };
    if (!tp.fit.fit(f, kMaxPhase))
        return tp;
    double scale = 0;
    for (const auto& p : kChecks)
        scale = std::max(scale, std::abs(f(p[0], p[1])));
    const double tolerance = 1e-6 + 1e-12 * scale;
    for (const auto& p : kChecks) {
        if (!(std::abs(tp.fit.value(p[0], p[1]) - f(p[0], p[1])) <= tolerance))
            return tp;
    }
    tp.fit.holds = true;
    return tp;
}

// The values sin(phase - psi) of row j of an n x n tile.
void sineRow(const ThonInputs& in, const PhaseFunction& phase, const TilePhase& tp, int n, int j,
             double* s) {
    const double psi = extraPhase(in);
    if (!tp.fit.holds) {
        const double ky = thonKy(in.range, n, j);
        for (int i = 0; i < n; ++i)
            s[i] = std::sin(tiltedPhase(phase, tp.tilt, tp.chiT, thonKx(in.range, n, i), ky) - psi);
        return;
    }
    double p[kPhaseTerms];
    tp.fit.row(-unitX(n, j), p);
    p[0] -= psi;
    zemlinSineRow(p, n, s);
}

// The values of rows j and n - 1 - j (the point mirror of row j, the tile's phase being the
// same at k and -k) of a tile, from its envelopes: v, or v^2 for the power spectrum.
void rowPair(const ThonInputs& in, const PhaseFunction& phase, const TilePhase& tp, int n, int j,
             const double* envelopes, bool square, double* s, double* upper, double* lower) {
    sineRow(in, phase, tp, n, j, s);
    const double* eu = envelopes + size_t(j) * size_t(n);
    for (int i = 0; i < n; ++i)
        upper[i] = s[i] * eu[i];
    const int mirror = n - 1 - j;
    if (mirror > j) {
        const double* el = envelopes + size_t(mirror) * size_t(n);
        for (int i = 0; i < n; ++i)
            lower[i] = s[n - 1 - i] * el[i];
    }
    if (square) {
        for (int i = 0; i < n; ++i)
            upper[i] *= upper[i];
        if (mirror > j)
            for (int i = 0; i < n; ++i)
                lower[i] *= lower[i];
    }
}

// The envelopes at every pixel centre of an n x n tile, row j at j * n.
std::vector<double> envelopes(const ThonInputs& in, const PhaseFunction& phase, int n) {
    std::vector<double> e(size_t(n) * size_t(n), 1.0);
    if (!in.applyEf && !in.applyEs && !in.applyEB)
        return e;
    const double range = in.range;
    // W = -(x^2 + y^2) ln E, in x = kx / range and y = ky / range.
    const auto w = [&](double x, double y) {
        return -(x * x + y * y) * std::log(envelope(in, phase, range * x, range * y));
    };
    PlaneFit<kEnvelopeTerms> fit;
    if (range > 0 && std::isfinite(range) && fit.fit(w, 1e300)) {
        double scale = 0;
        for (const auto& p : kChecks)
            scale = std::max(scale, std::abs(w(p[0], p[1])));
        // The exponent W / k^2 takes the fit's rounding of W divided by k^2, most near the
        // centre, where the envelopes are nearly 1.
        fit.holds = true;
        for (const auto& p : kChecks) {
            const double r2 = p[0] * p[0] + p[1] * p[1];
            const double tolerance = 1e-9 + 1e-13 * scale / r2;
            if (!(std::abs(fit.value(p[0], p[1]) - w(p[0], p[1])) / r2 <= tolerance))
                fit.holds = false;
        }
    }
    inBands(n, kBand * 2, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            double* row = e.data() + size_t(j) * size_t(n);
            if (fit.holds) {
                const double y = -unitX(n, j);
                double p[kEnvelopeTerms];
                fit.row(y, p);
                zemlinEnvelopeRow(p, y, n, row);
            } else {
                const double ky = thonKy(range, n, j);
                for (int i = 0; i < n; ++i)
                    row[i] = envelope(in, phase, thonKx(range, n, i), ky);
            }
        }
    });
    return e;
}

// thonGrey(v, mode) of a whole row; the power spectrum's spelled out so that it inlines: a
// non-finite value is 0, the rest floor(min(255 v^2 + 1/2, 255)).
void toGrey(const double* v, int n, ThonMode mode, uchar* row) {
    if (mode != ThonMode::Power) {
        for (int i = 0; i < n; ++i)
            row[i] = uchar(thonGrey(v[i], mode));
        return;
    }
    for (int i = 0; i < n; ++i) {
        const double g = v[i] * v[i] * 255.0 + 0.5;
        row[i] = !(std::abs(v[i]) <= std::numeric_limits<double>::max()) ? uchar(0)
                 : g < 255.0                                             ? uchar(int(g))
                                                                         : uchar(255);
    }
}

bool sizeAllowed(int n) {
    return n >= kThonMinSize && n <= kThonMaxSize;
}

// A tile's n x n grey picture to fill; null when n is outside the sizes a tile may have or the
// memory is not there.
QImage tileImage(int n) {
    return sizeAllowed(n) ? QImage(n, n, QImage::Format_Grayscale8) : QImage();
}

} // namespace

bool zemlinCountAllowed(int count) {
    return count == 6 || count == 8 || count == 12;
}

QPointF zemlinTilt(double lambda, double tiltMrad, int index, int count) {
    const double azimuth = 2 * kPi * index / count;
    const double t = tiltMrad * 1e-3 / lambda;
    return {t * std::cos(azimuth), t * std::sin(azimuth)};
}

QPointF zemlinTilt(double lambda, double tiltXMrad, double tiltYMrad) {
    return {tiltXMrad * 1e-3 / lambda, tiltYMrad * 1e-3 / lambda};
}

ZemlinLayout zemlinLayout(int count, int tileSize) {
    ZemlinLayout layout;
    if (!zemlinCountAllowed(count) || tileSize < 1)
        return layout;
    const int gap = std::max(4, tileSize / 16);
    // Squares whose centres lie d apart do not overlap when max(|dx|, |dy|) >= side: the ring's
    // radius is the smallest that keeps every pair, the centre among them, a gap apart.
    std::vector<QPointF> unit(1, QPointF(0, 0));
    for (int i = 0; i < count; ++i) {
        const double a = 2 * kPi * i / count;
        unit.emplace_back(std::cos(a), -std::sin(a)); // ky up, picture rows down
    }
    double radius = 0;
    for (size_t a = 0; a < unit.size(); ++a) {
        for (size_t b = a + 1; b < unit.size(); ++b) {
            const QPointF d = unit[a] - unit[b];
            const double reach = std::max(std::abs(d.x()), std::abs(d.y()));
            radius = std::max(radius, (tileSize + gap) / reach);
        }
    }
    const int r = int(std::ceil(radius));
    layout.side = 2 * r + tileSize + 2 * gap;
    const double centre = layout.side / 2.0;
    for (const QPointF& u : unit) {
        const int left = int(std::lround(centre + r * u.x() - tileSize / 2.0));
        const int top = int(std::lround(centre + r * u.y() - tileSize / 2.0));
        layout.tiles.emplace_back(left, top, tileSize, tileSize);
    }
    return layout;
}

int zemlinTileFitting(int count, int side) {
    int n = kZemlinMaxTile;
    while (n > kZemlinMinTile && zemlinLayout(count, n).side > side)
        --n;
    return n;
}

bool zemlinTileValues(const ThonInputs& in, const PhaseFunction& phase, QPointF tilt, int n,
                      ThonMode mode, double* values) {
    if (!sizeAllowed(n))
        return false;
    const std::vector<double> e = envelopes(in, phase, n);
    const TilePhase tp = fitTile(phase, tilt, in.range);
    const bool square = mode == ThonMode::Power;
    inBands((n + 1) / 2, kBand, [&](int begin, int end) {
        std::vector<double> s(static_cast<size_t>(n));
        for (int j = begin; j < end; ++j)
            rowPair(in, phase, tp, n, j, e.data(), square, s.data(), values + size_t(j) * size_t(n),
                    values + size_t(n - 1 - j) * size_t(n));
    });
    return true;
}

QImage zemlinTile(const ThonInputs& in, const PhaseFunction& phase, QPointF tilt, int n,
                  ThonMode mode) {
    QImage image = tileImage(n);
    if (image.isNull())
        return image;
    const std::vector<double> e = envelopes(in, phase, n);
    const TilePhase tp = fitTile(phase, tilt, in.range);
    inBands((n + 1) / 2, kBand, [&](int begin, int end) {
        std::vector<double> buffer(static_cast<size_t>(3 * n));
        double* s = buffer.data();
        double* upper = s + n;
        double* lower = upper + n;
        for (int j = begin; j < end; ++j) {
            rowPair(in, phase, tp, n, j, e.data(), false, s, upper, lower);
            toGrey(upper, n, mode, image.scanLine(j));
            if (n - 1 - j > j)
                toGrey(lower, n, mode, image.scanLine(n - 1 - j));
        }
    });
    return image;
}

QImage zemlinTilePlain(const ThonInputs& in, const PhaseFunction& phase, QPointF tilt, int n,
                       ThonMode mode) {
    QImage image = tileImage(n);
    if (image.isNull())
        return image;
    const double psi = extraPhase(in);
    const double chiT = phase.chi(tilt.x(), tilt.y());
    for (int j = 0; j < n; ++j) {
        uchar* row = image.scanLine(j);
        const double ky = thonKy(in.range, n, j);
        for (int i = 0; i < n; ++i) {
            const double kx = thonKx(in.range, n, i);
            const double v = std::sin(tiltedPhase(phase, tilt, chiT, kx, ky) - psi) *
                             envelope(in, phase, kx, ky);
            row[i] = uchar(thonGrey(v, mode));
        }
    }
    return image;
}

QImage zemlinTableau(const ThonInputs& in, const PhaseFunction& phase, double tiltMrad, int count,
                     int tileSize) {
    if (!zemlinCountAllowed(count) || tileSize < kZemlinMinTile || tileSize > kZemlinMaxTile ||
        !(tiltMrad >= 0 && tiltMrad <= kZemlinMaxTiltMrad))
        return QImage();
    const ZemlinLayout layout = zemlinLayout(count, tileSize);
    QImage image(layout.side, layout.side, QImage::Format_Grayscale8);
    if (image.isNull())
        return image;
    image.fill(QColor(kZemlinGround, kZemlinGround, kZemlinGround));
    const int n = tileSize;
    std::vector<double> e;
    try {
        e = envelopes(in, phase, n);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    std::vector<TilePhase> tiles;
    tiles.push_back(fitTile(phase, QPointF(0, 0), in.range));
    for (int i = 0; i < count; ++i)
        tiles.push_back(fitTile(phase, zemlinTilt(in.lambda, tiltMrad, i, count), in.range));
    const int half = (n + 1) / 2;
    inBands(int(tiles.size()) * half, kBand, [&](int begin, int end) {
        std::vector<double> buffer(static_cast<size_t>(3 * n));
        double* s = buffer.data();
        double* upper = s + n;
        double* lower = upper + n;
        for (int r = begin; r < end; ++r) {
            const size_t tile = size_t(r / half);
            const int j = r % half;
            rowPair(in, phase, tiles[tile], n, j, e.data(), false, s, upper, lower);
            const QRect& place = layout.tiles[tile];
            toGrey(upper, n, ThonMode::Power, image.scanLine(place.top() + j) + place.left());
            if (n - 1 - j > j)
                toGrey(lower, n, ThonMode::Power,
                       image.scanLine(place.top() + n - 1 - j) + place.left());
        }
    });
    return image;
}

namespace {

// chi as the polynomial sum c[a][b] kx^a ky^b (its even and odd parts together), whose gradient
// costs a few dozen multiplications: cheap enough for every tile's grid at every redraw.
struct ChiGradient {
    static constexpr int kDegree = PhaseFunction::kDegree;
    double c[kDegree + 1][kDegree + 1] = {};

    explicit ChiGradient(const PhaseFunction& phase) {
        const PhaseFunction::PlanePolynomial even = phase.planePolynomial(false);
        const PhaseFunction::PlanePolynomial odd = phase.planePolynomial(true);
        for (int a = 0; a <= kDegree; ++a)
            for (int b = 0; a + b <= kDegree; ++b)
                c[a][b] = even.c[a][b] + odd.c[a][b];
    }

    // d chi / d kx and d chi / d ky at (kx, ky).
    QPointF at(double kx, double ky) const {
        double px[kDegree + 1], py[kDegree + 1];
        px[0] = py[0] = 1;
        for (int i = 1; i <= kDegree; ++i) {
            px[i] = px[i - 1] * kx;
            py[i] = py[i - 1] * ky;
        }
        double gx = 0, gy = 0;
        for (int a = 0; a <= kDegree; ++a) {
            for (int b = 0; a + b <= kDegree; ++b) {
                if (c[a][b] == 0)
                    continue;
                if (a > 0)
                    gx += a * c[a][b] * px[a - 1] * py[b];
                if (b > 0)
                    gy += b * c[a][b] * px[a] * py[b - 1];
            }
        }
        return {gx, gy};
    }
};

double aliasingFrom(const ThonInputs& in, const ChiGradient& gradient, QPointF tilt, int n) {
    if (!sizeAllowed(n) || !(in.range > 0) || !std::isfinite(in.range))
        return 0;
    const double step = 2 * in.range / n;
    // From pixel centre to pixel centre; the phase being the same at k and -k, the upper half
    // (ky >= 0) holds every slope there is.
    const double reach = in.range - step / 2;
    double from = 0;
    for (int b = kAliasingGrid / 2; b < kAliasingGrid; ++b) {
        const double ky = reach * (2.0 * b / (kAliasingGrid - 1) - 1);
        for (int a = 0; a < kAliasingGrid; ++a) {
            const double kx = reach * (2.0 * a / (kAliasingGrid - 1) - 1);
            const double k = std::hypot(kx, ky);
            if (from > 0 && k >= from)
                continue;
            const QPointF plus = gradient.at(tilt.x() + kx, tilt.y() + ky);
            const QPointF minus = gradient.at(tilt.x() - kx, tilt.y() - ky);
            // Along a row and along a column: the square grid of pixels samples each alone.
            const double slope =
                0.5 * std::max(std::abs(plus.x() - minus.x()), std::abs(plus.y() - minus.y()));
            if (!(slope * step <= kPi))
                from = k;
        }
    }
    return from;
}

} // namespace

double zemlinAliasingFrom(const ThonInputs& in, const PhaseFunction& phase, QPointF tilt, int n) {
    return aliasingFrom(in, ChiGradient(phase), tilt, n);
}

double zemlinTableauAliasingFrom(const ThonInputs& in, const PhaseFunction& phase, double tiltMrad,
                                 int count, int tileSize) {
    if (!zemlinCountAllowed(count) || tileSize < kZemlinMinTile || tileSize > kZemlinMaxTile ||
        !(tiltMrad >= 0 && tiltMrad <= kZemlinMaxTiltMrad))
        return 0;
    const ChiGradient gradient(phase);
    double from = aliasingFrom(in, gradient, QPointF(0, 0), tileSize);
    for (int i = 0; i < count; ++i) {
        const double tile =
            aliasingFrom(in, gradient, zemlinTilt(in.lambda, tiltMrad, i, count), tileSize);
        if (tile > 0 && (from == 0 || tile < from))
            from = tile;
    }
    return from;
}

QString zemlinAliasingNote(double from, const QString& unit) {
    if (!(from > 0))
        return QString();
    return QCoreApplication::translate("ZemlinTableau",
                                       "Aliasing beyond %1 /%2: the rings there are finer than "
                                       "two pixels, and what they show is false (moir\u00e9). A "
                                       "smaller tilt or range, or a larger window, avoids it.")
        .arg(FormatSignificantFigures(from, 3), unit);
}

QImage zemlinTableau(const ThonInputs& in, double tiltMrad, int count, int tileSize) {
    return zemlinTableau(in, thonPhase(in), tiltMrad, count, tileSize);
}

} // namespace aberly
