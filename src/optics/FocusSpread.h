#pragma once
// The defocus spread that chromatic aberration gives from the energy spread and the ripples of
// the high voltage and of the objective current.

#include <QString>

namespace aberly {

// The causes of a focus spread. Each width is a FWHM (what data sheets quote) unless fwhm is
// false, when each is a standard deviation sigma (sigma = FWHM / (2 sqrt(2 ln 2))).
struct FocusSpreadInputs {
    double ccMm = 0;       // chromatic aberration coefficient Cc, mm
    double kilovolts = 0;  // accelerating voltage, kV
    double energyEv = 0;   // energy spread dE, eV
    double voltageRel = 0; // high-voltage ripple dV/V, relative (1e-6 for 1 ppm)
    double currentRel = 0; // objective current ripple dI/I, relative
    bool fwhm = true;
};

// The relativistic factor kappa = (1 + eU/m0c^2) / (1 + eU/(2 m0c^2)) for a voltage in kV.
double focusSpreadKappa(double kilovolts);

// Why the inputs give no focus spread (a negative, NaN or infinite value, a voltage of 0 or
// less), or an empty text when they give one.
QString focusSpreadInputError(const FocusSpreadInputs& in);

// The standard deviation of the defocus, in Angstrom:
// Cc sqrt((kappa sigmaE/eU)^2 + (kappa sigmaV/V)^2 + (2 sigmaI/I)^2). NaN for bad inputs.
double focusSpreadSigma(const FocusSpreadInputs& in);

// The defocus spread the envelope Ef takes (the 1/e half-width of exp(-(pi lambda D k^2 / 2)^2)),
// in Angstrom: sqrt(2) times focusSpreadSigma. NaN for bad inputs.
double defocusSpreadFromCc(const FocusSpreadInputs& in);

// Whether a parameter set takes its defocus spread from Cc, and from what; the kilovolts of the
// inputs are taken from the set's accelerating voltage when the spread is computed.
struct FocusSpreadSetting {
    bool fromCc = false;
    FocusSpreadInputs inputs;
    bool operator==(const FocusSpreadSetting& o) const {
        return fromCc == o.fromCc && inputs.ccMm == o.inputs.ccMm &&
               inputs.kilovolts == o.inputs.kilovolts && inputs.energyEv == o.inputs.energyEv &&
               inputs.voltageRel == o.inputs.voltageRel &&
               inputs.currentRel == o.inputs.currentRel && inputs.fwhm == o.inputs.fwhm;
    }
    bool operator!=(const FocusSpreadSetting& o) const { return !(*this == o); }
};

} // namespace aberly
