#pragma once
// What a CTF fit gives: the fitted phase function, its score, the fit resolution, an aliasing
// warning and the one-dimensional profiles the rotational-average file and the graph show.

#include "CtfPhase.h"

#include <QString>

#include <vector>

namespace aberly {

struct FitResult {
    CtfPhase ctf;             // defocus 1 >= defocus 2, azimuth in [0, π), phase shift in [0, π)
    double score = 0;         // normalised correlation of spectrum and CTF² over the fitted range
    double fitResolution = 0; // Å: where the fit and the spectrum stop agreeing
    double aliasingFrom = 0;  // Å: the rings alias in the spectrum from here on; 0: they don't
    int box = 0;              // the spectrum's box as used
    double pixelSize = 0;     // Å

    // The profiles, one value per frequency of the spectrum's step (bins 0 ... box/2).
    std::vector<double> k;           // 1/Å
    std::vector<double> rotational;  // average ignoring astigmatism (scaled like the fit)
    std::vector<double> alongRings;  // astigmatism-aware average (scaled like the fit)
    std::vector<double> fit;         // CTF² of the fit at the mean defocus
    std::vector<double> correlation; // windowed correlation of alongRings and fit
    std::vector<double> noiseLevel;  // twice the correlation's standard deviation for noise
    QString error; // why there is no fit (empty when there is one): no rings found, the values kept
};

} // namespace aberly
