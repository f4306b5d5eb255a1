#pragma once
// One-dimensional profiles of a spectrum: the rotational average (by the frequency's length) and
// the astigmatism-aware average (along the curves an equivalent-frequency map makes circles of,
// such as the ellipses of a fitted CTF's rings).

#include "PowerSpectrum.h"

#include <functional>
#include <vector>

namespace aberly {

struct RadialProfile {
    std::vector<double> k;     // bin b at b × the spectrum's frequency step, 1/Å
    std::vector<double> value; // mean of the bin's spectrum values (0 where empty)
    std::vector<int> count;    // how many spectrum values fell into the bin
};

// Bins 0 ... box/2; a frequency of length r goes into bin round(r / step).
RadialProfile rotationalAverage(const PowerSpectrum& spectrum);

// As above, the frequency (kx, ky) going into the bin of equivalentK(kx, ky) instead of its
// length (values of equivalentK outside 0 ... box/2 steps are left out).
RadialProfile equivalentAverage(const PowerSpectrum& spectrum,
                                const std::function<double(double kx, double ky)>& equivalentK);

} // namespace aberly
