#pragma once
// The background-subtracted spectrum's frequencies inside the fitted range, laid out for a fast
// normalised correlation with CTF² of any phase function: the score the fit maximises.

#include "CtfPhase.h"
#include "PowerSpectrum.h"

#include <vector>

namespace aberly {

class RingData {
public:
    // The frequencies kMin <= |k| <= kMax of one half of the (symmetric) spectrum.
    RingData(const PowerSpectrum& subtracted, double kMin, double kMax);

    // The Pearson correlation of the spectrum values with sin²χ over these frequencies (χ taken
    // at |k|² + the spectrum's blur, as the spectrum sees it).
    double correlation(const CtfPhase& c) const;
    size_t size() const { return m_value.size(); }

private:
    // Per frequency: k², kx² − ky², 2 kx ky, k⁴ and the value, less its mean and scaled to a
    // sum of squares of 1.
    std::vector<float> m_k2, m_dxx, m_dxy, m_k4, m_value;
    double m_blur = 0;
};

} // namespace aberly
