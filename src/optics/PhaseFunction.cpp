#include "PhaseFunction.h"

#include <cmath>

namespace aberly {

namespace {

const double kPi = 4.0 * std::atan(1.0);

// 1/(n+1) of each order, written as the curves have always multiplied them.
const double kInverse[] = {1.0, 0.5, 1.0 / 3, 0.25, 0.2, 0.16666666666666666};

} // namespace

// The powers are taken with std::pow on purpose: repeated multiplication rounds differently and
// moves the last bits of the samples that files, CSV and the worked values pin down.

PhaseFunction::PhaseFunction(double wavelength, const AberrationSet& aberrations)
    : lambda_(wavelength), set_(aberrations) {
    // An order takes part when it has a round row (its term is then always summed, as the
    // curves always have) or any row set; a zero term added would only turn a -0 into +0.
    for (const AberrationRow& row : aberrationTable()) {
        if (row.symmetry == 0 || set_[row.id].magnitude != 0)
            orderUsed_[row.order] = true;
    }
}

bool PhaseFunction::takes(int n, Orders orders) const {
    if (!orderUsed_[n])
        return false;
    switch (orders) {
    case Orders::All:
        return true;
    case Orders::Odd:
        return n % 2 == 1;
    case Orders::Even:
        return n % 2 == 0;
    }
    return false;
}

double PhaseFunction::orderCosines(int n, double theta, bool roundOnly) const {
    double sum = 0;
    bool first = true;
    for (const AberrationRow& row : aberrationTable()) {
        if (row.order != n)
            continue;
        const AberrationSet::Value& v = set_[row.id];
        double term;
        if (row.symmetry == 0)
            term = v.magnitude;
        else if (roundOnly || v.magnitude == 0)
            continue;
        else
            term = v.magnitude * std::cos(row.symmetry * (theta - v.azimuth));
        sum = first ? term : sum + term;
        first = false;
    }
    return sum;
}

double PhaseFunction::orderSines(int n, double theta) const {
    double sum = 0;
    for (const AberrationRow& row : aberrationTable()) {
        const AberrationSet::Value& v = set_[row.id];
        if (row.order != n || row.symmetry == 0 || v.magnitude == 0)
            continue;
        sum -=
            row.symmetry * kInverse[n] * v.magnitude * std::sin(row.symmetry * (theta - v.azimuth));
    }
    return sum;
}

double PhaseFunction::phase(double u, double theta, bool roundOnly, Orders orders) const {
    double sum = 0;
    bool first = true;
    for (int n = kMaxOrder; n >= 1; --n) {
        if (!takes(n, orders))
            continue;
        const double term = (orderCosines(n, theta, roundOnly) * kInverse[n]) * std::pow(u, n + 1);
        sum = first ? term : sum + term;
        first = false;
    }
    return ((2 * kPi) / lambda_) * sum;
}

double PhaseFunction::radialBracket(double u, double theta, bool roundOnly, Orders orders) const {
    // sum C_n(theta) u^(n-1): d chi / dk = 2 pi lambda k times this.
    double sum = 0;
    bool first = true;
    for (int n = kMaxOrder; n >= 1; --n) {
        if (!takes(n, orders))
            continue;
        const double c = orderCosines(n, theta, roundOnly);
        const double term = n == 1 ? c : c * std::pow(u, n - 1);
        sum = first ? term : sum + term;
        first = false;
    }
    return sum;
}

double PhaseFunction::chi(double kx, double ky) const {
    const double k = std::sqrt(kx * kx + ky * ky);
    return phase(lambda_ * k, std::atan2(ky, kx), false);
}

double PhaseFunction::chiEven(double kx, double ky) const {
    const double k = std::sqrt(kx * kx + ky * ky);
    return phase(lambda_ * k, std::atan2(ky, kx), false, Orders::Odd);
}

double PhaseFunction::chiRound(double k) const {
    return phase(lambda_ * k, 0, true);
}

PhaseFunction::Slope PhaseFunction::slope(double kx, double ky) const {
    const double k = std::sqrt(kx * kx + ky * ky);
    const double u = lambda_ * k;
    const double theta = std::atan2(ky, kx);
    double azimuthal = 0;
    for (int n = kMaxOrder; n >= 1; --n)
        azimuthal += orderSines(n, theta) * std::pow(u, n - 1);
    const double outer = 2 * kPi * lambda_ * k;
    return {outer * radialBracket(u, theta, false), outer * azimuthal};
}

double PhaseFunction::envelopeExponent(double kx, double ky, double q, Orders orders) const {
    // (q/2) |grad chi| in its radial and azimuthal parts, each 2 pi lambda k times its bracket;
    // the radial one written as the curves have always written it.
    const double k = std::sqrt(kx * kx + ky * ky);
    const double u = lambda_ * k;
    const double theta = std::atan2(ky, kx);
    const double g = radialBracket(u, theta, false, orders);
    const double d = (((kPi * q) * g) * lambda_) * k;
    double a = 0;
    for (int n = kMaxOrder; n >= 1; --n) {
        if (takes(n, orders))
            a += orderSines(n, theta) * std::pow(u, n - 1);
    }
    // A round lens has no azimuthal part: adding its 0 leaves the radial term as it was.
    const double e = (((kPi * q) * a) * lambda_) * k;
    return std::pow(d, 2) + std::pow(e, 2);
}

double PhaseFunction::spatialEnvelope(double kx, double ky, double q) const {
    return std::exp(-envelopeExponent(kx, ky, q, Orders::All));
}

double PhaseFunction::ringEnvelope(double kx, double ky, double q) const {
    if (!hasOddPart())
        return spatialEnvelope(kx, ky, q);
    return std::exp(
        -(envelopeExponent(kx, ky, q, Orders::Odd) + envelopeExponent(kx, ky, q, Orders::Even)));
}

double PhaseFunction::spatialEnvelopeRound(double k, double q) const {
    const double g = radialBracket(lambda_ * k, 0, true);
    const double d = (((kPi * q) * g) * lambda_) * k;
    return std::exp(-std::pow(d, 2));
}

double PhaseFunction::spatialEnvelopeCoefficient(double q) const {
    return std::pow(kPi * q * lambda_, 2);
}

PhaseFunction::Polynomial PhaseFunction::kernelPolynomial() const {
    const double lam = lambda_;
    const double a = (2 * kPi) / lam;
    const double c3 = set_[Aberration::C3].magnitude;
    const double c5 = set_[Aberration::C5].magnitude;
    const AberrationSet::Value& a1 = set_[Aberration::A1];
    Polynomial p;
    p.defocus = set_.meanUnderfocus();
    p.c6 = a * (c5 * 0.16666666666666666) * std::pow(lam, 6);
    p.c4 = a * (0.25 * c3) * std::pow(lam, 4);
    p.c2 = a * 0.5 * lam * lam;
    p.c2Mean = a * (0.5 * p.defocus) * lam * lam;
    // -C12 cos 2(theta - phi12) k^2 spelled out in kx and ky.
    if (a1.magnitude != 0) {
        p.dxx = -a1.magnitude * std::cos(2 * a1.azimuth);
        p.dxy = -2 * a1.magnitude * std::sin(2 * a1.azimuth);
    }
    p.g6 = c5 * std::pow(lam, 4);
    p.g4 = c3 * lam * lam;
    return p;
}

bool PhaseFunction::kernelPolynomialCarriesAll() const {
    for (const AberrationRow& row : aberrationTable()) {
        const bool carried = row.id == Aberration::C1 || row.id == Aberration::A1 ||
                             row.id == Aberration::C3 || row.id == Aberration::C5;
        if (!carried && set_[row.id].magnitude != 0)
            return false;
    }
    return true;
}

bool PhaseFunction::hasOddPart() const {
    return orderUsed_[2] || orderUsed_[4];
}

PhaseFunction::PlanePolynomial PhaseFunction::planePolynomial(bool oddPart) const {
    // Binomial coefficients up to the sixth power.
    double binomial[kDegree + 1][kDegree + 1] = {};
    for (int a = 0; a <= kDegree; ++a) {
        binomial[a][0] = 1;
        for (int b = 1; b <= a; ++b)
            binomial[a][b] = binomial[a - 1][b - 1] + (b < a ? binomial[a - 1][b] : 0);
    }
    PlanePolynomial p;
    for (const AberrationRow& row : aberrationTable()) {
        const int n = row.order, m = row.symmetry;
        const AberrationSet::Value& v = set_[row.id];
        if ((n % 2 == 0) != oddPart || v.magnitude == 0)
            continue;
        // (2 pi / lambda) lambda^(n+1) / (n+1) C_nm
        const double factor = 2 * kPi * std::pow(lambda_, n) * kInverse[n] * v.magnitude;
        const double cosine = std::cos(m * v.azimuth), sine = std::sin(m * v.azimuth);
        const int s = (n + 1 - m) / 2;
        // Re[(kx + i ky)^m e^(-i m phi)]: the term kx^(m-j) ky^j of (kx + i ky)^m carries i^j.
        for (int j = 0; j <= m; ++j) {
            const double sign = (j / 2) % 2 == 0 ? 1.0 : -1.0;
            const double re = binomial[m][j] * sign * (j % 2 == 0 ? cosine : sine);
            if (re == 0)
                continue;
            // times (kx^2 + ky^2)^s
            for (int t = 0; t <= s; ++t)
                p.c[2 * t + m - j][2 * (s - t) + j] += factor * binomial[s][t] * re;
        }
    }
    return p;
}

} // namespace aberly
