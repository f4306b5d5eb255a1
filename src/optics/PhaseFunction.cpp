#include "PhaseFunction.h"

#include <cmath>

namespace aberly {

namespace {

const double kPi = 4.0 * std::atan(1.0);

// 1/(n+1) of order n.
double inverse(int n) {
    return 1.0 / (n + 1);
}

// x lambda^p, a square multiplied in one factor at a time as the curves' kernel has always
// rounded it.
double timesPower(double x, double lambda, int p) {
    if (p == 0)
        return x;
    return p == 2 ? x * lambda * lambda : x * std::pow(lambda, p);
}

} // namespace

// The powers are taken with std::pow on purpose: repeated multiplication rounds differently and
// moves the last bits of the samples that files, CSV and the worked values pin down.

PhaseFunction::PhaseFunction(double wavelength, const AberrationSet& aberrations)
    : lambda_(wavelength), set_(aberrations) {
    // An order takes part when it has a round row (its term is then always summed, as the
    // curves always have) or any row set; a zero term added would only turn a -0 into +0.
    for (const AberrationRow& row : aberrationTable()) {
        if (row.symmetry == 0 || aberrationInUse(set_[row.id].magnitude))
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
            row.symmetry * inverse(n) * v.magnitude * std::sin(row.symmetry * (theta - v.azimuth));
    }
    return sum;
}

double PhaseFunction::phase(double u, double theta, bool roundOnly, Orders orders) const {
    double sum = 0;
    bool first = true;
    for (int n = kMaxOrder; n >= 1; --n) {
        if (!takes(n, orders))
            continue;
        const double term = (orderCosines(n, theta, roundOnly) * inverse(n)) * std::pow(u, n + 1);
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

PhaseFunction::RoundPolynomial PhaseFunction::roundPolynomial() const {
    const double a = (2 * kPi) / lambda_;
    RoundPolynomial p;
    for (const AberrationRow& row : aberrationTable()) {
        if (row.symmetry != 0)
            continue;
        const int n = row.order, d = (n - 1) / 2;
        const double c = set_[row.id].magnitude;
        p.chi[d] = timesPower(a * (c * inverse(n)), lambda_, n + 1);
        p.bracket[d] = timesPower(c, lambda_, n - 1);
    }
    return p;
}

bool PhaseFunction::hasOddPart() const {
    for (int n = 2; n <= kMaxOrder; n += 2) {
        if (orderUsed_[n])
            return true;
    }
    return false;
}

PhaseFunction::PlanePolynomial PhaseFunction::planePolynomial(bool oddPart) const {
    // Binomial coefficients up to the polynomial's degree.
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
        const double factor = 2 * kPi * std::pow(lambda_, n) * inverse(n) * v.magnitude;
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
