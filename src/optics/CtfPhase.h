#pragma once
// The CTF's phase χ(kx, ky) as plain numbers (Angstrom, radians): the one phase function the
// micrograph fit varies and the fitted model is drawn with.
//   χ = πλk²Δf(θ) − ½πC3λ³k⁴ + φ + atan(W/√(1−W²)),  CTF = −sin χ,
//   Δf(θ) = ½(Δf1 + Δf2 + (Δf1 − Δf2)·cos 2(θ − θast)),  θ = atan2(ky, kx).
// Defocus is positive for underfocus; defocus 1 lies along the azimuth, measured from +kx
// (the image's columns) towards +ky (its rows).

namespace aberly {

struct CtfPhase {
    double defocus1 = 0;          // Å
    double defocus2 = 0;          // Å
    double azimuth = 0;           // θast, radians
    double cs = 0;                // C3, Å
    double lambda = 0;            // electron wavelength, Å
    double amplitudeContrast = 0; // W, a fraction 0 ... 1
    double phaseShift = 0;        // φ, radians

    // The values for a microscope: voltage in kV (the exact relativistic wavelength), C3 in mm.
    static CtfPhase forMicroscope(double kilovolts, double csMillimetres, double amplitudeContrast);

    // Δf(θ) for the azimuth θ of a frequency, radians.
    double defocusAt(double theta) const;
    // The constant part of the phase, φ + atan(W/√(1−W²)).
    double constantPhase() const;
    // χ at the frequency (kx, ky), 1/Å.
    double chi(double kx, double ky) const;
    // The CTF, −sin χ.
    double ctf(double kx, double ky) const;

    // χ less its constant part as a polynomial in kx and ky, the phase function's
    // (PhaseFunction::planePolynomial) with the sign of this phase:
    //   χ − constantPhase() = a2 k² + ax (kx² − ky²) + ay 2 kx ky − b4 k⁴.
    struct Polynomial {
        double a2 = 0, ax = 0, ay = 0, b4 = 0;
        // The phase along |k| at the mean defocus, a2 k² − b4 k⁴.
        double radial(double k2) const { return a2 * k2 - b4 * k2 * k2; }
    };
    Polynomial polynomial() const;
};

} // namespace aberly
