#pragma once
// The phase chi(kx, ky) of the aberration set, its slope and the spatial envelope it gives: the
// one formula the 1D curves, the 2D view (plain and through its SIMD kernel's coefficients),
// --info and the micrograph fit evaluate. With alpha = lambda k and theta the azimuth of k,
//   chi = (2 pi / lambda) sum_rows alpha^(n+1) / (n+1) C_nm cos m(theta - phi_nm),
// the sum taken order by order from the highest down. Lengths in one unit (Angstrom in the
// model; the plot's curves pass their own unit, in which every sample comes out the same),
// frequencies in its reciprocal, angles in radians.

#include "AberrationSet.h"

namespace aberly {

class PhaseFunction {
public:
    PhaseFunction(double wavelength, const AberrationSet& aberrations);

    double wavelength() const { return lambda_; }
    const AberrationSet& aberrations() const { return set_; }

    // chi at (kx, ky).
    double chi(double kx, double ky) const;
    // Its even part, chi_s = (chi(k) + chi(-k)) / 2: the rows of odd order n (C1, A1, C3, C32,
    // C34, C5, C52, C54, C56). What a diffractogram shows, sin(chi_s - psi); the rows of even
    // order (C21, C23, C41, C43, C45) make the odd part and drop out of it.
    double chiEven(double kx, double ky) const;
    // The azimuthal mean of chi at |k| = k: the round rows (m = 0) alone. The 1D curves.
    double chiRound(double k) const;

    // The gradient of chi in polar parts: d chi / dk, and (1/k) d chi / d theta.
    struct Slope {
        double radial = 0;
        double azimuthal = 0;
    };
    Slope slope(double kx, double ky) const;

    // The spatial envelope Es = exp(-(q/2)^2 |grad chi|^2) of a beam convergence q (a reciprocal
    // length) at (kx, ky), the gradient of the whole chi (radial and azimuthal parts, odd rows
    // included), and, from the round rows, at |k| = k, where the gradient is the radial slope
    // alone: for a round lens both give the same numbers, bit for bit.
    double spatialEnvelope(double kx, double ky, double q) const;
    double spatialEnvelopeRound(double k, double q) const;
    // The envelope of a diffractogram's rings: sqrt(Es(k) Es(-k)) =
    // exp(-(q/2)^2 (|grad chi_s|^2 + |grad chi_a|^2)), chi_s and chi_a the even and odd parts.
    // The power spectrum of a real image is the same at k and -k; with Es(k) != Es(-k) (odd and
    // even rows together) it is Es(k) Es(-k) sin^2(chi_s) + ((Es(k) - Es(-k)) / 2)^2, whose
    // rings this envelope damps. For a lens without odd rows it is spatialEnvelope, bit for bit.
    double ringEnvelope(double kx, double ky, double q) const;
    // (pi q lambda)^2: Es = exp(-coefficient G^2 / k^2) with the bracket G of kernelPolynomial.
    double spatialEnvelopeCoefficient(double q) const;

    // The round rows (m = 0, odd n = 2d + 1) as polynomials in k^2, for the 1D curves' SIMD
    // kernel: chiRound = k^2 sum_d chi[d] k^(2d) and, with the bracket
    // G = sum_d bracket[d] k^(2d), d chi / dk = 2 pi lambda k G and Es = exp(-coefficient k^2 G^2)
    // (spatialEnvelopeCoefficient). chi[d] = (2 pi / lambda) lambda^(n+1) / (n+1) C_n0 and
    // bracket[d] = lambda^(n-1) C_n0; a round row the table lacks at some d leaves 0 there.
    static constexpr int kRoundTerms = (kMaxAberrationOrder + 1) / 2;
    struct RoundPolynomial {
        double chi[kRoundTerms] = {};
        double bracket[kRoundTerms] = {};
    };
    RoundPolynomial roundPolynomial() const;

    // Every row is a polynomial in kx and ky: (lambda k)^(n+1) cos m(theta - phi) =
    // lambda^(n+1) (kx^2 + ky^2)^((n+1-m)/2) Re[(kx + i ky)^m e^(-i m phi)]. The even part chi_s
    // (rows of odd order, even degrees) or the odd part chi_a (rows of even order, odd degrees)
    // as sum c[a][b] kx^a ky^b, of degree kDegree at most: the 2D view's SIMD kernel evaluates
    // them row by row.
    static constexpr int kDegree = kMaxAberrationOrder + 1;
    struct PlanePolynomial {
        double c[kDegree + 1][kDegree + 1] = {}; // c[a][b] of kx^a ky^b, a + b <= kDegree
    };
    PlanePolynomial planePolynomial(bool oddPart) const;
    // Whether any row of even order (C21, C23, C41, C43, C45) is set.
    bool hasOddPart() const;

private:
    static constexpr int kMaxOrder = kMaxAberrationOrder;
    // Which orders a sum takes: all, the odd orders (chi_s) or the even ones (chi_a).
    enum class Orders { All, Odd, Even };
    bool takes(int n, Orders orders) const;
    // The sum over the rows of order n of C_nm cos m(theta - phi_nm) (round rows only when
    // roundOnly), and of -(m / (n+1)) C_nm sin m(theta - phi_nm) for the azimuthal slope.
    double orderCosines(int n, double theta, bool roundOnly) const;
    double orderSines(int n, double theta) const;
    double phase(double u, double theta, bool roundOnly, Orders orders = Orders::All) const;
    double radialBracket(double u, double theta, bool roundOnly, Orders orders = Orders::All) const;
    // (q/2)^2 |grad chi|^2 over the orders taken.
    double envelopeExponent(double kx, double ky, double q, Orders orders) const;

    double lambda_;
    AberrationSet set_;
    bool orderUsed_[kMaxOrder + 1] = {};
};

} // namespace aberly
