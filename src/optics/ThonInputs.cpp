#include "ThonInputs.h"

#include <cmath>

namespace aberly {

ThonInputs thonInputs(const PlotParameters& p, int defocusSign) {
    PlotParameters w;
    // Only the inputs computeWorkingValues reads; the sampled arrays and the picture are not
    // copied.
    w.Sph_aber_coeff = p.Sph_aber_coeff;
    w.Sph_aber_coeff5 = p.Sph_aber_coeff5;
    w.Def_value = p.Def_value;
    w.Def_spread = p.Def_spread;
    w.Beam_conv = p.Beam_conv;
    w.WaveLength = p.WaveLength;
    w.Cal_range = p.Cal_range;
    w.units = p.units;
    w.Acc_volt = p.Acc_volt;
    w.focusSpread = p.focusSpread;
    computeWorkingValues(w);

    ThonInputs in;
    in.lambda = w.lamda;
    in.cs = w.cs;
    in.cs5 = w.cs5;
    in.defocus = w.z;
    in.defocusSpread = w.del;
    in.q = w.q;
    in.range = w.CalRange;
    in.defocusSign = defocusSign;
    in.applyEf = p.chkEnv && p.chkEf;
    in.applyEs = p.chkEnv && p.chkEs;
    in.applyEB = p.chkEnv && p.chkEB;
    in.ampContrast = p.Amp_contrast;
    in.phaseShiftDeg = p.Phase_shift;
    in.bFactor = p.B_factor;
    in.astigAmp = p.Astig_amp;
    in.astigAngleDeg = p.Astig_angle;
    in.corrector = p.corrector;
    in.angstrom = p.units.angstrom;
    return in;
}

PhaseFunction thonPhase(const ThonInputs& in) {
    const double pi = 4.0 * std::atan(1.0);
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
    const double psi = in.phaseShiftDeg * pi / 180 + std::asin(in.ampContrast);
    double v = std::sin(phase.chiEven(kx, ky) - psi);

    if (in.applyEf) {
        const double b = ((pi * in.defocusSpread) / 2) * lam * std::pow(k, 2);
        v *= std::exp(-std::pow(b, 2));
    }
    if (in.applyEs)
        v *= phase.ringEnvelope(kx, ky, in.q);
    if (in.applyEB)
        v *= std::exp(-in.bFactor * k2 / 4);
    return v;
}

} // namespace aberly
