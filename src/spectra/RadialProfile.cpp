/*
 * Bins a spectrum's values by a per-frequency radius in 1/Å, supplied by a function, and averages
 * each bin; rotationalAverage supplies the plain length.
 */
#include "RadialProfile.h"

#include <cmath>

namespace aberly {

RadialProfile equivalentAverage(const PowerSpectrum& spectrum,
                                const std::function<double(double kx, double ky)>& equivalentK) {
    RadialProfile p;
    const int n = spectrum.box;
    const int bins = n / 2 + 1;
    const double step = spectrum.step();
    p.k.resize(size_t(bins));
    for (int b = 0; b < bins; ++b)
        p.k[size_t(b)] = b * step;
    p.value.assign(size_t(bins), 0.0);
    p.count.assign(size_t(bins), 0);
    for (int j = 0; j < n; ++j) {
        const double ky = spectrum.frequencyIndex(j) * step;
        for (int i = 0; i < n; ++i) {
            const double kx = spectrum.frequencyIndex(i) * step;
            const double r = equivalentK(kx, ky) / step;
            // Drops negative or NaN radii and any radius that would round to bin box/2 + 1 or
            // beyond; with box 512, the corner frequency at about 362 steps is left out.
            if (!(r >= 0) || r >= bins - 0.5)
                continue;
            const auto b = size_t(std::lround(r));
            p.value[b] += spectrum.at(i, j);
            ++p.count[b];
        }
    }
    for (size_t b = 0; b < p.value.size(); ++b) {
        // Empty bins keep 0.
        if (p.count[b] > 0)
            p.value[b] /= p.count[b];
    }
    return p;
}

RadialProfile rotationalAverage(const PowerSpectrum& spectrum) {
    return equivalentAverage(spectrum,
                             [](double kx, double ky) { return std::sqrt(kx * kx + ky * ky); });
}

} // namespace aberly
