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
    // The fit of the rings as they are, each frequency's sin²χ − ½ times the rings' strength
    // there, by least squares with a weight per frequency: rings that fade with the frequency
    // no longer pull the fit towards their stronger, inner side. Without a strength set, the
    // plain correlation.
    double weightedCorrelation(const CtfPhase& c) const;
    // The rings' strength and the weights per bin of |k| (bin b at b × step), interpolated
    // linearly.
    void setEnvelope(const std::vector<double>& strength, const std::vector<double>& weight,
                     double step);
    // How fast the rings fade, d ln(strength)/dk per bin of |k| in the power spectrum. The
    // window's blur then moves them: a frequency sees its neighbours weighted by the strength,
    // which shifts χ by ½ blur · rate · dχ/dk, as if |k| were (1 + ½ blur · rate / |k|)² times
    // longer. Set once, after the envelope.
    void setFading(const std::vector<double>& ratePerBin, double step);
    size_t size() const { return m_value.size(); }

private:
    // Per frequency: k², kx² − ky², 2 kx ky, k⁴ and the value, less its mean and scaled to a
    // sum of squares of 1.
    std::vector<float> m_k2, m_dxx, m_dxy, m_k4, m_value;
    // With an envelope: weight × strength² per frequency, and the values × weight × strength.
    std::vector<float> m_weight, m_weightedValue;
    double m_blur = 0;
};

} // namespace aberly
