#pragma once
// The parameter set of one plot: its inputs in the plot's own unit setting, the working values
// the curve formulas read, the sampled curves, the layout metrics, the picture and line styles.

#include "CorrectorAberrations.h"
#include "LineStyles.h"
#include "UnitSetting.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace aberly {

struct PlotParameters {
    // Inputs, in the plot's own units (units).
    QString graphTitle;
    QString frmCaption;
    double Sph_aber_coeff = 0;  // C3, mm
    double Sph_aber_coeff5 = 0; // C5, mm
    double Def_value = 0;       // defocus, length
    double Def_spread = 0;      // defocus spread, length
    double Beam_conv = 0;       // mrad or reciprocal length
    double Acc_volt = 0;        // kV
    double WaveLength = 0;      // length: the electron wavelength of Acc_volt, full precision
    double Cal_range = 0;       // reciprocal length
    int32_t WHeight = 0;
    int32_t WWidth = 0;
    bool chkSin = false;
    bool chkCos = false;
    bool chkEnv = false;
    bool chkEf = false;
    bool chkEs = false;
    // A record that was never given a setting works in nm per length, as it always has.
    UnitSetting units{false, false};
    bool isReDraw = false;

    // The extended model, in the plot's own units; all zero and chkEB off give the classic
    // curves bit for bit.
    double Amp_contrast = 0; // W, amplitude contrast as a fraction (0 ... 1)
    double Phase_shift = 0;  // phi, phase-plate shift in degrees (0 ... 180)
    double B_factor = 0;     // B, length^2 (Angstrom^2 or nm^2)
    double Astig_amp = 0;    // A, astigmatism amplitude, length
    double Astig_angle = 0;  // thetaA, astigmatism azimuth in degrees
    bool chkEB = false;      // the B-factor envelope is selected
    // The corrected-lens rows, in Angstrom and degrees whatever the plot's units (the phase
    // function converts them), and whether the defocus spread comes from Cc (then del is
    // defocusSpreadFromCc at Acc_volt, converted to the plot's length unit, not Def_spread).
    CorrectorAberrations corrector;
    FocusSpreadSetting focusSpread;

    // How the graph shows the curves (its display state, never written to a file): the
    // azimuthal mean of chi (the round rows; false, the default), or chi along the direction at
    // curveAzimuthDeg (degrees from kx towards ky), its symmetric part with every row, and Es
    // from the whole gradient of chi there.
    bool curvesAlongAzimuth = false;
    double curveAzimuthDeg = 0;

    // Working values, refreshed by computeWorkingValues before every computation of curves.
    double lamda = 0;
    double cs = 0;
    double cs5 = 0;
    double z = 0;
    double del = 0;
    double q = 0;
    double CalRange = 0;
    double pai = 0;

    // Sampled curves: N + 1 entries each, N = calofTime.
    float detail = 0;
    int32_t calofTime = 0;
    std::vector<double> kval;
    std::vector<double> sinval;
    std::vector<double> cosval;
    std::vector<double> efval;
    std::vector<double> esval;
    std::vector<double> ebval; // B-factor envelope EB(k_i)
    std::vector<double> value;

    // Layout metrics (pixels).
    int32_t plotW = 0;
    int32_t plotH = 0;
    int32_t Y_marg = 0;
    int32_t L_H = 0;
    int32_t L_W = 0;
    int32_t T_W = 0;
    double magX = 0;
    double magY = 0;
    double center = 0;
    double SubAxis = 0;
    QImage buffer;

    LineStyles styles;
    bool outOfmemory = false;
};

// Fills the working values of p from its inputs.
void computeWorkingValues(PlotParameters& p);

// The defocus spread in the plot's length unit: Def_spread, or the one Cc gives at the plot's
// voltage when the setting says so (NaN when its inputs give none).
double defocusSpreadInUse(const PlotParameters& p);

// The name of the first input value that is not a finite number ("C3", "defocus", ...), or an
// empty text when all are finite.
QString firstNonFiniteInput(const PlotParameters& p);

// True when any value of the extended model differs from its default or EB is selected.
bool usesExtendedModel(const PlotParameters& p);

// Why the extended model's values can't be drawn, naming the value and its range ("The
// amplitude contrast W is 1.5; it must lie between 0 and 1."); empty when they can.
QString extendedModelRangeError(const PlotParameters& p);

} // namespace aberly
