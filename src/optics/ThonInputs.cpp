/*
 * Copies a graph's optics model, through its curve inputs, into a flat ThonInputs, then turns
 * those inputs into a phase function and evaluates the two-dimensional CTF from them. The calls go
 * in order: thonInputs once, thonPhase once, then thonValue for each point of the frequency plane.
 */
#include "ThonInputs.h"

#include "CurveInputs.h"

#include <cmath>

namespace aberly {

ThonInputs thonInputs(const OpticsModel& p, int defocusSign) {
    const CurveInputs w = curveInputs(p);

    ThonInputs in;
    in.lambda = w.lamda;
    in.cs = w.cs;
    in.cs5 = w.cs5;
    in.defocus = w.z;
    in.defocusSpread = w.del;
    in.q = w.q;
    in.range = w.CalRange;
    in.defocusSign = defocusSign;
    // An envelope is applied only when envelopes are shown at all and its own switch is also set.
    in.applyEf = p.showEnvelopes && p.withEf;
    in.applyEs = p.showEnvelopes && p.withEs;
    in.applyEB = p.showEnvelopes && p.withEB;
    in.ampContrast = p.amplitudeContrast;
    in.phaseShiftDeg = p.phaseShiftDeg;
    in.bFactor = p.bFactor;
    in.astigAmp = p.astigmatism;
    in.astigAngleDeg = p.astigmatismAzimuthDeg;
    in.corrector = p.corrector;
    in.angstrom = p.units.angstrom;
    return in;
}

PhaseFunction thonPhase(const ThonInputs& in) {
    const double pi = 4.0 * std::atan(1.0);
    // The astigmatism azimuth is stored in degrees and converted to radians here.
    AberrationSet set = AberrationSet::fromPlotValues(in.cs, in.cs5, in.defocus, in.defocusSign,
                                                      in.astigAmp, in.astigAngleDeg * pi / 180);
    set.setCorrectorRows(in.corrector, in.angstrom);
    return PhaseFunction(in.lambda, set);
}

double thonValue(const ThonInputs& in, double kx, double ky) {
    return thonValue(in, thonPhase(in), kx, ky);
}

double thonValue(const ThonInputs& in, const PhaseFunction& phase, double kx, double ky) {
    const double pi = 4.0 * std::atan(1.0);
    const double lam = in.lambda;
    const double k2 = kx * kx + ky * ky;
    const double k = std::sqrt(k2);
    // The amplitude contrast enters as asin(W), so W must lie in [-1, 1]; outside that range the
    // sign and every later value are NaN.
    const double psi = in.phaseShiftDeg * pi / 180 + std::asin(in.ampContrast);
    double v = std::sin(phase.chiEven(kx, ky) - psi);

    if (in.applyEf) {
        // The temporal envelope is exp(-b^2) with b = (π Δ / 2) λ k^2, so it falls off with k^4.
        const double b = ((pi * in.defocusSpread) / 2) * lam * std::pow(k, 2);
        v *= std::exp(-std::pow(b, 2));
    }
    if (in.applyEs)
        v *= phase.ringEnvelope(kx, ky, in.q);
    // The B-factor envelope is exp(-B k^2 / 4).
    if (in.applyEB)
        v *= std::exp(-in.bFactor * k2 / 4);
    return v;
}

} // namespace aberly
