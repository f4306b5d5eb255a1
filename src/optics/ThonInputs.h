#pragma once
// What the two-dimensional CTF (the Thon rings of a diffractogram) is computed from, and the
// value of that pattern at one point of the frequency plane, evaluated plainly in double
// precision. Lengths are in the plot's own unit, reciprocal lengths in its reciprocal unit.

#include "OpticsModel.h"
#include "PhaseFunction.h"

namespace aberly {

struct ThonInputs {
    double lambda = 0;        // electron wavelength
    double cs = 0;            // C3 as a length
    double cs5 = 0;           // C5 as a length
    double defocus = 0;       // mean defocus as entered (before the sign convention)
    double defocusSpread = 0; // for Ef
    double q = 0;             // beam convergence as a reciprocal length, for Es
    double range = 0;         // the picture spans -range ... +range in kx and ky
    int defocusSign = 0;      // 1: the mean defocus is written negated (underfocus negative)
    bool applyEf = false;     // the envelopes multiplied into the CTF
    bool applyEs = false;
    bool applyEB = false;
    double ampContrast = 0;   // W, a fraction
    double phaseShiftDeg = 0; // φ, degrees
    double bFactor = 0;       // B, squared length, for EB = exp(-B k^2 / 4)
    double astigAmp = 0;      // A, a length: Δf(θ) = Δf + (A/2) cos(2(θ - θA))
    double astigAngleDeg = 0; // θA, degrees
    // The corrected-lens rows (Angstrom, degrees) and whether the plot's lengths are Angstrom
    // (else nm).
    CorrectorAberrations corrector;
    bool angstrom = true;
};

// The inputs of a graph's optics model (through its curve inputs) with the defocus sign
// convention in force; the envelopes are those the graph multiplies in.
ThonInputs thonInputs(const OpticsModel& p, int defocusSign);

// The phase function of the inputs, the sign convention applied.
PhaseFunction thonPhase(const ThonInputs& in);

// sin(χs(kx, ky) - ψ) times the selected envelopes at (kx, ky), χs = (χ(k) + χ(-k)) / 2 the even
// part of the phase (a diffractogram's: the odd rows drop out) and Es the envelope of its rings
// (PhaseFunction::ringEnvelope); the second form takes the phase function of in (thonPhase)
// made once for many points.
double thonValue(const ThonInputs& in, double kx, double ky);
double thonValue(const ThonInputs& in, const PhaseFunction& phase, double kx, double ky);

} // namespace aberly
