#pragma once
// The checks that enable Draw and Redraw from the typed values and the chosen curves, and the
// character test of the plot-size fields.

#include "ParameterForm.h"

namespace aberly {

struct ButtonStates {
    bool draw = false;
    bool redraw = false;
};

// Enables Draw (and Redraw while graphs are open) when every required value is present and
// the voltage gives a wavelength; clears the wavelength label when the voltage is missing.
void checkRequiredValues(ParameterForm& form, ButtonStates& buttons, int openGraphs);

// Enables the envelope box while Ef or Es is ticked, and Draw/Redraw when a curve is chosen
// (running checkRequiredValues where it enables a button).
void checkCurveChoice(ParameterForm& form, ButtonStates& buttons, int openGraphs);

// The character at position (from 1) when it may stand in a size field ("+", "-", "." or a
// digit), else the empty text.
QString txtCheck(const QString& text, int position);

} // namespace aberly
