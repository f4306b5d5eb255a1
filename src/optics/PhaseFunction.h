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
    // The azimuthal mean of chi at |k| = k: the round rows (m = 0) alone. The 1D curves.
    double chiRound(double k) const;

    // The gradient of chi in polar parts: d chi / dk, and (1/k) d chi / d theta.
    struct Slope {
        double radial = 0;
        double azimuthal = 0;
    };
    Slope slope(double kx, double ky) const;

    // The spatial envelope Es = exp(-(q/2)^2 (d chi / dk)^2) of a beam convergence q (a reciprocal
    // length), at (kx, ky) and, from the round rows, at |k| = k. It takes the radial slope, as
    // the pictures always have; the azimuthal part of the gradient is nonzero only for rows with
    // m > 0 (the astigmatism A1, whose pictures it would change, and the corrected-lens rows).
    double spatialEnvelope(double kx, double ky, double q) const;
    double spatialEnvelopeRound(double k, double q) const;
    // (pi q lambda)^2: Es = exp(-coefficient G^2 / k^2) with the bracket G of kernelPolynomial.
    double spatialEnvelopeCoefficient(double q) const;

    // chi and its radial slope as polynomials in kx and ky, for the SIMD kernels:
    //   D = defocus k^2 + dxx (kx^2 - ky^2) + dxy kx ky     (the defocus at theta times k^2)
    //   chi = k^4 (c6 k^2 + c4) - c2 D,   round only: k^2 (k^2 (c6 k^2 + c4) - c2Mean)
    //   G = k^4 (g6 k^2 + g4) - D,         d chi / dk = 2 pi lambda G / k
    // They carry the rows C1, A1, C3 and C5; kernelPolynomialCarriesAll says when another row is
    // set.
    struct Polynomial {
        double c6 = 0, c4 = 0, c2 = 0, c2Mean = 0;
        double defocus = 0, dxx = 0, dxy = 0;
        double g6 = 0, g4 = 0;
    };
    Polynomial kernelPolynomial() const;
    // Whether kernelPolynomial carries every row that is set; the kernels leave a set with any
    // other row to the plain evaluation.
    bool kernelPolynomialCarriesAll() const;

private:
    static constexpr int kMaxOrder = 5;
    // The sum over the rows of order n of C_nm cos m(theta - phi_nm) (round rows only when
    // roundOnly), and of -(m / (n+1)) C_nm sin m(theta - phi_nm) for the azimuthal slope.
    double orderCosines(int n, double theta, bool roundOnly) const;
    double orderSines(int n, double theta) const;
    double phase(double u, double theta, bool roundOnly) const;
    double radialBracket(double u, double theta, bool roundOnly) const;

    double lambda_;
    AberrationSet set_;
    bool orderUsed_[kMaxOrder + 1] = {};
};

} // namespace aberly
