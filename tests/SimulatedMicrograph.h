#pragma once
// Simulated micrographs of known CTF for the fit's tests and benchmark: a random object's
// spectrum times the CTF (written out here from its published formula, not through the
// program's own phase function), a B-factor envelope, a decaying background and white noise,
// turned into an image with FFTW.

#include "Micrograph.h"

#include <cmath>
#include <cstdint>
#include <fftw3.h>
#include <random>

namespace aberly {

struct Simulation {
    int size = 1024;
    double pixelSize = 1.0; // Å
    double voltage = 300;   // kV
    double csMm = 2.7;
    double amplitudeContrast = 0.07;
    double defocus1 = 20000; // Å, underfocus positive
    double defocus2 = 19500;
    double azimuthDeg = 30; // defocus 1's direction, from +x (columns) towards +y (rows)
    double phaseShiftDeg = 0;
    double bFactor = 60;   // Å², envelope exp(−B k²/4) on the amplitude
    double signal = 1;     // CTF-modulated amplitude
    double background = 2; // amplitude of a background decaying as 1 / (1 + (k/0.03)²)
    double noise = 1;      // white noise amplitude
    unsigned seed = 1;
};

inline double simulationWavelength(double kilovolts) {
    // λ = h / √(2 m0 e U (1 + e U / (2 m0 c²))), in Å.
    const double h = 6.62607015e-34, m0 = 9.1093837015e-31, e = 1.602176634e-19, c = 299792458.0;
    const double u = kilovolts * 1e3;
    return h / std::sqrt(2 * m0 * e * u * (1 + e * u / (2 * m0 * c * c))) * 1e10;
}

inline Micrograph simulatedMicrograph(const Simulation& s) {
    const int n = s.size, half = n / 2 + 1;
    fftwf_complex* spectrum = fftwf_alloc_complex(size_t(n) * size_t(half));
    float* image = fftwf_alloc_real(size_t(n) * size_t(n));
    std::mt19937 random(s.seed);
    std::normal_distribution<float> gauss(0.f, 1.f);
    const double lambda = simulationWavelength(s.voltage);
    const double cs = s.csMm * 1e7;
    const double w = s.amplitudeContrast;
    const double constant = s.phaseShiftDeg * M_PI / 180 + std::atan(w / std::sqrt(1 - w * w));
    const double azimuth = s.azimuthDeg * M_PI / 180;
    const double step = 1.0 / (n * s.pixelSize);
    for (int j = 0; j < n; ++j) {
        const double ky = (j < n / 2 ? j : j - n) * step;
        for (int i = 0; i < half; ++i) {
            const double kx = i * step;
            const double k2 = kx * kx + ky * ky;
            const double theta = std::atan2(ky, kx);
            const double df = 0.5 * (s.defocus1 + s.defocus2 +
                                     (s.defocus1 - s.defocus2) * std::cos(2 * (theta - azimuth)));
            const double chi = M_PI * lambda * k2 * df -
                               0.5 * M_PI * cs * lambda * lambda * lambda * k2 * k2 + constant;
            const double ctf = -std::sin(chi) * std::exp(-s.bFactor * k2 / 4);
            const double bg = s.background / (1 + k2 / (0.03 * 0.03));
            fftwf_complex& f = spectrum[size_t(j) * size_t(half) + size_t(i)];
            f[0] = float(s.signal * ctf * gauss(random) + bg * gauss(random) +
                         s.noise * gauss(random));
            f[1] = float(s.signal * ctf * gauss(random) + bg * gauss(random) +
                         s.noise * gauss(random));
        }
    }
    spectrum[0][0] = spectrum[0][1] = 0;
    const fftwf_plan plan = fftwf_plan_dft_c2r_2d(n, n, spectrum, image, FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    Micrograph m;
    m.width = m.height = n;
    m.pixelSize = s.pixelSize;
    m.pixels.resize(size_t(n) * size_t(n));
    const float scale = 10.f / float(n);
    for (size_t i = 0; i < m.pixels.size(); ++i)
        m.pixels[i] = 100.f + image[i] * scale;
    fftwf_free(spectrum);
    fftwf_free(image);
    return m;
}

} // namespace aberly
