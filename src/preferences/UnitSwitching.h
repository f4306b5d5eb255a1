#pragma once
// Converting the parameter window's values and unit labels when the unit choice changes:
// lengths between Angstrom and nm, reciprocal lengths between /Angstrom and /nm, and the beam
// convergence between a reciprocal length and mrad (through the wavelength). A change writes
// each value with as many figures as its field holds and keeps the exact number behind it, so
// a change and its reverse give back every field to the last digit.

#include "ParameterForm.h"
#include "UnitSetting.h"

#include <optional>

namespace aberly {

// Converts the form from unit setting `from` to `to` (nothing when they are equal).
// A change to or from mrad of a beam convergence needs the wavelength: without one the form is
// left as it was and the message that says so is returned (empty when the change was made).
QString applyUnit(ParameterForm& form, UnitSetting from, UnitSetting to);

// The message applyUnit would refuse this change with, empty when it can be made.
QString unitChangeRefusal(const ParameterForm& form, UnitSetting from, UnitSetting to);

// The same for settings that may be unknown (the preferences' length choice with neither or
// both units checked): an unknown setting on either side changes nothing and is not refused.
QString applyUnit(ParameterForm& form, std::optional<UnitSetting> from,
                  std::optional<UnitSetting> to);
QString unitChangeRefusal(const ParameterForm& form, std::optional<UnitSetting> from,
                          std::optional<UnitSetting> to);

} // namespace aberly
