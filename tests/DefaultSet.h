#pragma once
// The parameter sets the tests and benchmarks share: the shipped Default.CTF as a plot record,
// and the worked example of the optics (the same lens with the beam convergence in mrad).

#include "PlotParameters.h"

// Default.CTF: 200 kV, C3 1.2 mm, defocus 500 A, spread 30 A, 0.01 /A, range 0.5 /A, a 500 x 300
// plot of the phase CTF.
inline PlotParameters defaultSet() {
    PlotParameters p;
    p.frmCaption = QStringLiteral("Default.CTF");
    p.graphTitle = QStringLiteral("CTF");
    p.optAng = true;
    p.Sph_aber_coeff = 1.2;
    p.Def_value = 500;
    p.Def_spread = 30;
    p.Beam_conv = 0.01;
    p.Acc_volt = 200;
    p.WaveLength = 0.02508;
    p.Cal_range = 0.5;
    p.WHeight = 300;
    p.WWidth = 500;
    p.chkSin = true;
    return p;
}

// The worked example: the same lens in Angstrom with a beam convergence of 0.5 mrad; no title,
// voltage, size or curve chosen.
inline PlotParameters workedSet() {
    PlotParameters p;
    p.optAng = true;
    p.WaveLength = 0.02508;
    p.Sph_aber_coeff = 1.2;
    p.Def_value = 500;
    p.Def_spread = 30;
    p.chkmrad = true;
    p.Beam_conv = 0.5;
    p.Cal_range = 0.5;
    return p;
}
