#pragma once
// Key figures of a lens setting: the wavelength, the Scherzer defocus, the first zero of the
// phase CTF and the information limit of the selected envelopes.

#include "PlotRenderer.h"

#include <QString>

namespace aberly {

// The first k > 0 where the phase CTF sin(chi(k) - psi) is 0, searched up to kMax; NaN when
// there is none.
double firstPhaseZero(const OpticsModel& p, int defocusSign, double kMax);
// The first k where the product of the selected envelopes (Ef, Es, EB) falls to 1/e^2; NaN when
// none is selected or it stays above up to kMax.
double informationLimit(const OpticsModel& p, int defocusSign, double kMax);
// 1.2 sqrt(C3 lambda) of underfocus, signed for the sign convention (plus: positive).
double scherzerDefocus(const OpticsModel& p, int defocusSign);

// "name: value unit" lines for a captured model; the values given are written as the fields
// write them (NumberText), the computed ones to five significant figures.
QString plotInfoText(const OpticsModel& p, const DrawInputs& in);

} // namespace aberly
