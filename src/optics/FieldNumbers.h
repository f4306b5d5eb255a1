#pragma once
// The numbers the unit fields of the parameter window stand for, in any unit setting, exactly:
// a field Aberly wrote keeps its number in the units it was given in (FormValue::exact), so a
// unit change there and back, or a graph's values written back and captured again, gives back
// every digit.

#include "ParameterForm.h"

namespace aberly {

// A value of a unit field from one unit setting to another, through CTFPreferences; the beam
// convergence to or from mrad with the wavelength (in Angstrom). Equal units give v itself.
double convertField(UnitField field, double v, UnitSetting from, UnitSetting to,
                    double wavelengthAngstrom);

// The number the field stands for, in `units`: its value converted from the units it is given
// in (the form's own units for a value given without).
double fieldNumber(const ParameterForm& form, UnitField field, UnitSetting units);

// Writes v, given in `units`, into the field: exact, spelled in the form's units with as many
// figures as the twelve columns hold. The wavelength is the one v converts with.
void writeField(ParameterForm& form, UnitField field, double v, UnitSetting units,
                double wavelengthAngstrom);

// Writes v as writeField does, spelled with FourFigureText: a value Aberly computed (the defocus
// spread from Cc), exact behind a text that shows only its meaningful figures.
void writeComputedField(ParameterForm& form, UnitField field, double v, UnitSetting units,
                        double wavelengthAngstrom);

// Whether a beam convergence Aberly converted between an angle and a reciprocal length still
// stands for its exact number: only at the wavelength it was converted with. A voltage changed
// since then leaves the field standing for the number it shows, which the window reads again.
bool beamStillExact(const FormValue& beam, UnitSetting shownUnits, double wavelengthAngstrom);

} // namespace aberly
