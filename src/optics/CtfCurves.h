#pragma once
// The sampling step of a plot: the spatial-frequency axis and every CTF and envelope curve on
// it, from an optics model; and the series a plot shows, built from those samples.

#include "CurveSamples.h"
#include "LineStyles.h"
#include "PhaseFunction.h"

#include <vector>

namespace aberly {

// Most samples a plot will ever take; a wider request is refused rather than exhausting memory.
constexpr int kMaxSamples = 1 << 20;

// Samples 0 ... frequencyRange of m with the single-precision step frequencyRange / width and
// computes every curve there (computeAllCurves), the sign setting applied. Returns false, with
// empty arrays and count 0, when the values give no usable sampling (a range or width that is
// zero, not finite or too fine to step through); a negative range gives the single sample k = 0.
// out.inputs holds the curve inputs of m either way.
bool sampleCurves(const OpticsModel& m, int width, int defocusSign, CurveSamples& out);

// Each curve alone at every sample of s.k, from s.inputs.
void cal_sin(CurveSamples& s, int defocusSign);
void cal_cos(CurveSamples& s, int defocusSign);
void cal_ef(CurveSamples& s);
void cal_es(CurveSamples& s, int defocusSign);
// Fills eb with the B-factor envelope EB(k) = exp(-B k^2 / 4).
void cal_eb(CurveSamples& s);

// Where curvesAt puts each curve's values, one per frequency.
struct CurveOutputs {
    double* sin;
    double* cos;
    double* ef;
    double* es;
    double* eb;
};

// Every curve at the n frequencies k, from the curve inputs p, as the cal_ functions compute
// them, value for value; many frequencies are split over the cores.
void curvesAt(const CurveInputs& p, int defocusSign, const double* k, size_t n,
              const CurveOutputs& out);

// Computes every curve at each sample of s.k from s.inputs: sin and cos undamped, Ef, Es and EB
// whatever the model shows, the sign convention applied.
void computeAllCurves(CurveSamples& s, int defocusSign);

// The extra phase psi = phi pi / 180 + asin(W) of amplitude contrast W and phase shift phiDeg
// (degrees): the phase CTF is sin(chi - psi), the amplitude CTF cos(chi - psi). 0 for 0, 0.
double extraPhase(double W, double phiDeg);
// The defocus at azimuth thetaRad, Def + (A / 2) cos(2 (theta - thetaA)), from the working
// defocus z as the curves use it: sign setting 1 negates the mean defocus z, as it is written
// in that convention, and leaves the astigmatism, which is the same lens either way. The 1D
// curves use the mean (A = 0 term).
double defocusAt(const CurveInputs& p, double thetaRad, int defocusSign);
// The phase function of the curve inputs p with the sign setting applied: every curve, --info
// and the 2D view's values come from it.
PhaseFunction phaseFunction(const CurveInputs& p, int defocusSign);
// chi(k) and the spatial envelope Es(k) at a given (already signed) defocus df, from the curve
// inputs p, through the round rows of the phase function as the curves take them.
double chiAt(const CurveInputs& p, double k, double df);
double spatialEnvelopeAt(const CurveInputs& p, double k, double df);

// The series the model shows, in the order phase CTF, amplitude CTF, envelope.
std::vector<Series> shownSeries(const OpticsModel& shown);

// One series at every sample as a plot draws it: the CTF (or 1 for the envelope) multiplied by
// the envelopes Ef, Es, EB that the model selects (only while showEnvelopes is set).
std::vector<double> seriesValues(const OpticsModel& shown, const CurveSamples& s, Series series);

} // namespace aberly
