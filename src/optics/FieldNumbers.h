#pragma once
// The numbers the unit fields of the parameter window stand for, in any unit setting, exactly:
// a field Aberly wrote keeps the number behind its text (KeptNumber), so a unit change there
// and back, or a graph's values written back and captured again, gives back every digit.

#include "ParameterForm.h"

namespace aberly {

// A value of a unit field from one unit setting to another, through CTFPreferences; the beam
// convergence to or from mrad with the wavelength (in Angstrom). Equal units give v itself.
double convertField(UnitField field, double v, UnitSetting from, UnitSetting to,
                    double wavelengthAngstrom);

// The number behind the field and the units it is given in: the kept number while the field
// shows the text it was written with (and, for an angle kept per length or the reverse, while
// the voltage gives the wavelength it was converted with), else the number its text reads as,
// in `shownUnits`, the units the field's label names.
KeptNumber numberBehind(const ParameterForm& form, UnitField field, UnitSetting shownUnits);

// The number the field stands for, in `units`: the kept number while the field shows the text
// it was written with (and, for an angle kept per length or the reverse, while the voltage
// gives the wavelength it was converted with), else the number its text reads as in the
// form's own units.
double fieldNumber(const ParameterForm& form, UnitField field, UnitSetting units);

// Writes v, given in `units`, into the field in the form's units: as many figures as the
// twelve columns hold, with v kept behind the text. The wavelength is the one v converts with.
void writeField(ParameterForm& form, UnitField field, double v, UnitSetting units,
                double wavelengthAngstrom);

} // namespace aberly
