#pragma once
// The parameter sets the tests and benchmarks share: the shipped Default.CTF as a plot record
// and as the parameter window holds it, the drawing inputs that go with it, and the worked
// example of the optics (the same lens with the beam convergence in mrad).

#include "ParameterForm.h"
#include "PlotParameters.h"
#include "PlotRenderer.h"

namespace aberly {

// Default.CTF as a drawing captures it: 200 kV, C3 1.2 mm, defocus 500 A, spread 30 A, 0.01 /A,
// range 0.5 /A, a 500 x 300 plot of the phase CTF.
inline PlotParameters defaultSet() {
    PlotParameters p;
    p.fileName = QStringLiteral("Default.CTF");
    p.title = QStringLiteral("CTF");
    p.units.angstrom = true;
    p.c3Mm = 1.2;
    p.defocus = 500;
    p.defocusSpread = 30;
    p.beamConvergence = 0.01;
    p.voltageKv = 200;
    p.wavelength = 0.025079340450548007; // of 200 kV; the label shows 0.02508
    p.frequencyRange = 0.5;
    p.plotHeight = 300;
    p.plotWidth = 500;
    p.showSin = true;
    return p;
}

// The worked example of the formulas: the same lens in Angstrom with a beam convergence of 0.5
// mrad, at the given wavelength 0.02508 Angstrom (an input here, not a voltage's: the program
// computes 200 kV with 0.025079340450548007); no title, voltage, size or curve chosen.
inline PlotParameters workedSet() {
    PlotParameters p;
    p.units.angstrom = true;
    p.wavelength = 0.02508;
    p.c3Mm = 1.2;
    p.defocus = 500;
    p.defocusSpread = 30;
    p.units.mrad = true;
    p.beamConvergence = 0.5;
    p.frequencyRange = 0.5;
    return p;
}

// Default.CTF as the parameter window holds it once read, in Angstrom: the values of
// defaultSet() as typed, the phase CTF with the three envelope boxes. The wavelength label is
// not part of the file (it follows the voltage), so it is left empty here.
inline ParameterForm defaultForm() {
    ParameterForm f;
    f.txtTitle = QStringLiteral("CTF");
    f.txtSph = FormValue::typed(QStringLiteral("1.2"));
    f.txtFifthSphAbe = FormValue::typed(QStringLiteral("0"));
    f.txtDefocV = FormValue::typed(QStringLiteral("500"));
    f.txtDefocS = FormValue::typed(QStringLiteral("30"));
    f.txtBeam = FormValue::typed(QStringLiteral("0.01"));
    f.txtAper = FormValue::typed(QStringLiteral("0.5"));
    f.txtAcc = FormValue::typed(QStringLiteral("200"));
    f.txtHeight = FormValue::typed(QStringLiteral("300"));
    f.txtWidth = FormValue::typed(QStringLiteral("500"));
    f.chkSin = f.chkEnv = f.chkEf = f.chkEs = true;
    return f;
}

// What a drawing of the set needs from outside the record: a 1920 x 1080 screen and the current
// line styles (the built-in ones unless given).
inline DrawInputs defaultDrawInputs(LineStyles styles = LineStyles::builtInDefaults()) {
    DrawInputs in;
    in.screen = QSize(1920, 1080);
    in.currentStyles = styles;
    return in;
}

} // namespace aberly
