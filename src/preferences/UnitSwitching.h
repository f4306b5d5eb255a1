#pragma once
// Converting the parameter window's values and unit labels when the unit choice changes:
// lengths between Angstrom and nm, reciprocal lengths between /Angstrom and /nm, and the beam
// convergence between a reciprocal length and mrad (through the wavelength).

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

// Every length and reciprocal value with its label from Angstrom to nm (or back); the beam
// convergence too unless it is in mrad (then it stays).
void ALL_Angtonm(ParameterForm& form, bool beamInMrad);
void ALL_nmtoAng(ParameterForm& form, bool beamInMrad);

// The beam convergence from a reciprocal length to mrad, and from mrad to a reciprocal length
// of the target unit, using the texts as they are at the call.
void Ang_nm_tomrad(ParameterForm& form, const QString& beamText, const QString& waveText);
void mradto_Ang_nm(ParameterForm& form, LengthUnit target, const QString& beamText,
                   const QString& waveText);

// One value from an Angstrom-based unit to the nm-based one and back; operator "/" divides by
// 10 (else multiplies) for Ang_to_nm, "*" multiplies for nm_to_Ang. An empty text gives 0.
double Ang_to_nm(const QString& text, const QString& op);
double nm_to_Ang(const QString& text, const QString& op);

// The extended model's lengths with their labels between Angstrom and nm: the astigmatism like
// the defocus (factor 10), the B-factor like an area (factor 100). ALL_Angtonm and ALL_nmtoAng
// run it; W, the phase shift and the azimuth have no length unit and stay.
void convertExtendedModelUnits(ParameterForm& form, bool toNm);

} // namespace aberly
