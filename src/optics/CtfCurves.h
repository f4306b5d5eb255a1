#pragma once
// Sampling of the spatial-frequency axis and the CTF and envelope curves of one plot.

#include "PhaseFunction.h"
#include "PlotParameters.h"

#include <functional>

namespace aberly {

// Most samples a plot will ever take; a wider request is refused rather than exhausting memory.
constexpr int kMaxSamples = 1 << 20;

// Runs computeWorkingValues, samples 0 ... CalRange with the single-precision step CalRange / width
// and sets the plot scale (SubAxis, magY, magX, center). Returns false, with empty arrays and
// calofTime 0, when the values give no usable sampling (a range or width that is zero, not
// finite or too fine to step through); a negative range gives the single sample k = 0.
bool sampleCurves(PlotParameters& p, int width);

void cal_sin(PlotParameters& p, int defocusSign);
void cal_cos(PlotParameters& p, int defocusSign);
void cal_ef(PlotParameters& p);
void cal_es(PlotParameters& p, int defocusSign);
// Fills ebval with the B-factor envelope EB(k) = exp(-B k^2 / 4).
void cal_eb(PlotParameters& p);

// Where curvesAt puts each curve's values, one per frequency.
struct CurveOutputs {
    double* sin;
    double* cos;
    double* ef;
    double* es;
    double* eb;
};

// Every curve at the n frequencies k, from the working values of p (computeWorkingValues has run),
// as computeAllCurves computes them, value for value; many frequencies are split over the cores.
void curvesAt(const PlotParameters& p, int defocusSign, const double* k, size_t n,
              const CurveOutputs& out);

// Computes every curve at each sample of p.kval: sin and cos undamped, Ef and Es whatever the
// check boxes say, the sign convention applied. What the samples file and the Python module show.
void computeAllCurves(PlotParameters& p, int defocusSign);

// The extra phase psi = phi pi / 180 + asin(W) of amplitude contrast W and phase shift phiDeg
// (degrees): the phase CTF is sin(chi - psi), the amplitude CTF cos(chi - psi). 0 for 0, 0.
double extraPhase(double W, double phiDeg);
// The defocus at azimuth thetaRad, Def + (A / 2) cos(2 (theta - thetaA)), from the working
// defocus z as the curves use it: sign setting 1 negates the mean defocus z, as it is written
// in that convention, and leaves the astigmatism, which is the same lens either way. The 1D
// curves use the mean (A = 0 term).
double defocusAt(const PlotParameters& p, double thetaRad, int defocusSign);
// The phase function of the working values of p (computeWorkingValues has run) with the sign
// setting applied: every curve, --info and the 2D view's values come from it.
PhaseFunction phaseFunction(const PlotParameters& p, int defocusSign);
// chi(k) and the spatial envelope Es(k) at a given (already signed) defocus df, from the
// working values of p, through the round rows of the phase function as the curves take them.
double chiAt(const PlotParameters& p, double k, double df);
double spatialEnvelopeAt(const PlotParameters& p, double k, double df);

// Multiplies the series buffer by the selected envelopes Ef, Es, EB (only while chkEnv is set).
void envelope_effect(PlotParameters& p);

// Builds each selected series in p.value, in the order phase CTF, amplitude CTF, envelope, and
// hands it to draw before the next one overwrites the buffer.
void drawSelectedCurves(PlotParameters& p, int defocusSign,
                        const std::function<void(Series)>& draw);

} // namespace aberly
