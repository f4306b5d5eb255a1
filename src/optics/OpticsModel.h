#pragma once
// The optics model of one graph: every input of its curves as a number in the graph's own unit
// setting (lengths in nm or Angstrom, C3 and C5 in mm), which curves it shows, and its title.

#include "CorrectorAberrations.h"
#include "UnitSetting.h"

#include <QString>

#include <cstdint>

namespace aberly {

struct OpticsModel {
    QString title;
    QString fileName;           // the parameter file's name without "-CTF", for the window title
    double c3Mm = 0;            // spherical aberration C3, mm
    double c5Mm = 0;            // fifth-order spherical aberration C5, mm
    double defocus = 0;         // length
    double defocusSpread = 0;   // length
    double beamConvergence = 0; // mrad or reciprocal length, as units.mrad says
    double voltageKv = 0;       // accelerating voltage, kV
    // The voltage as the caption writes it: as the parameter window showed it when the graph was
    // drawn (empty: the number).
    QString voltageText;
    double wavelength = 0;     // length: the electron wavelength of voltageKv, full precision
    double frequencyRange = 0; // the largest spatial frequency plotted, reciprocal length
    int32_t plotHeight = 0;    // the requested plot size in pixels
    int32_t plotWidth = 0;
    bool showSin = false;       // the phase CTF
    bool showCos = false;       // the amplitude CTF
    bool showEnvelopes = false; // the envelope curve, and the envelopes applied to the CTFs
    bool withEf = false;        // the temporal envelope among them
    bool withEs = false;        // the spatial envelope among them
    // A model that was never given a setting works in nm per length, as it always has.
    UnitSetting units{false, false};
    // The first capture from the parameter window fixed the units and the file name.
    bool captured = false;

    // The extended model, in the graph's own units; all zero and withEB off give the classic
    // curves bit for bit.
    double amplitudeContrast = 0;     // W, as a fraction (0 ... 1)
    double phaseShiftDeg = 0;         // phi, phase-plate shift in degrees (0 ... 180)
    double bFactor = 0;               // B, length^2 (Angstrom^2 or nm^2)
    double astigmatism = 0;           // A, two-fold astigmatism amplitude, length
    double astigmatismAzimuthDeg = 0; // thetaA, its azimuth in degrees
    bool withEB = false;              // the B-factor envelope among the envelopes
    // The corrected-lens rows, in Angstrom and degrees whatever the graph's units (the phase
    // function converts them), and whether the defocus spread comes from Cc (then the spread in
    // use is defocusSpreadFromCc at voltageKv, converted to the graph's length unit).
    CorrectorAberrations corrector;
    FocusSpreadSetting focusSpread;

    // How the graph shows the curves (its display state, never written to a file): the
    // azimuthal mean of chi (the round rows; false, the default), or chi along the direction at
    // curveAzimuthDeg (degrees from kx towards ky), its symmetric part with every row, and Es
    // from the whole gradient of chi there.
    bool curvesAlongAzimuth = false;
    double curveAzimuthDeg = 0;
    // The notation the caption writes the corrected lens's rows in, as the parameter window
    // showed them when the graph was drawn: Haider's (B2 = C21 / 3, ...) or Krivanek's (false).
    bool haiderNotation = false;
};

// The defocus spread in the model's length unit: defocusSpread, or the one Cc gives at the
// model's voltage when the setting says so (NaN when its inputs give none).
double defocusSpreadInUse(const OpticsModel& m);

// The name of the first input value that is not a finite number ("C3", "defocus", ...), or an
// empty text when all are finite.
QString firstNonFiniteInput(const OpticsModel& m);

// True when any value of the extended model differs from its default or EB is selected.
bool usesExtendedModel(const OpticsModel& m);

// Why the extended model's values can't be drawn, naming the value and its range ("The
// amplitude contrast W is 1.5; it must lie between 0 and 1."); empty when they can.
QString extendedModelRangeError(const OpticsModel& m);

} // namespace aberly
