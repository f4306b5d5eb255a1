#pragma once
// Moves a parameter set between the parameter window and a graph's record, converting lengths,
// reciprocal lengths and the beam convergence between the two unit settings.

#include "OpticsModel.h"
#include "ParameterForm.h"

namespace aberly {

// Captures the form into the record. The first capture fixes the record's unit setting and
// caption, and clears the form's envelope box when it is disabled; later captures convert into
// the record's units.
void captureForm(ParameterForm& form, OpticsModel& rec);

// Writes the record back into the form, converted into the form's units. The window title stays:
// it names the parameter window's file, not the graph's. Draw enabling is left to the caller.
void restoreForm(const OpticsModel& rec, ParameterForm& form);

// A size field's number as a whole pixel count (rounded, kept within int32).
int32_t toInt32(double v);

// The extended model's part of the capture and the restore (captureForm and restoreForm run these):
// W, the phase shift and the azimuth never change with the unit; the astigmatism converts
// like a length (Angstrom <-> nm, factor 10) and the B-factor like an area (factor 100).
void captureExtendedModel(const ParameterForm& form, OpticsModel& rec);
void restoreExtendedModel(const OpticsModel& rec, ParameterForm& form);

// A length (power 1) or an area (power 2) from one length unit to the other.
double convertLengthPower(double v, bool fromAngstrom, bool toAngstrom, int power);

} // namespace aberly
