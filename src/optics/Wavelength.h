#pragma once
// The relativistic electron wavelength for an accelerating voltage, and its four-figure text.

#include <QString>

namespace aberly {

// The electron wavelength for a voltage in kV, in Angstrom (or nm when angstrom is false);
// not finite for a voltage that gives none (0 kV).
double electronWavelength(double kilovolts, bool angstrom);

// Whether a voltage in kV gives an electron wavelength (a finite one above 0): false for 0, a
// negative voltage and one too small for the numbers.
bool givesWavelength(double kilovolts);

// The wavelength every computation uses: electronWavelength at full precision, or 0 when the
// voltage gives none. The label's four-figure text is for reading only.
double wavelengthForVoltage(double kilovolts, bool angstrom);

// The text the wavelength label shows for a voltage in kV: the wavelength to about four
// significant figures, or "undefined" when the voltage gives no wavelength.
QString WaveLength(double kilovolts, bool angstrom);

// The text shown for a wavelength that cannot be computed.
QString undefinedWavelengthText();

} // namespace aberly
