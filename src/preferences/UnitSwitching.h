#pragma once
// Converting the parameter window's values and unit labels when the unit choice changes:
// lengths between Angstrom and nm, reciprocal lengths between /Angstrom and /nm, and the beam
// convergence between a reciprocal length and mrad (through the wavelength).

#include "ParameterForm.h"

// Unit state codes: 1 Angstrom, 2 Angstrom with mrad, 4 nm, 8 nm with mrad.
int unitState(bool angstrom, bool mrad);

// Converts the form from unit state oldState to newState (nothing for equal or unknown codes).
// A change to or from mrad of a beam convergence needs the wavelength: without one the form is
// left as it was and the message that says so is returned (empty when the change was made).
QString applyUnit(ParameterForm& form, int oldState, int newState);

// The message applyUnit would refuse this change with, empty when it can be made.
QString unitChangeRefusal(const ParameterForm& form, int oldState, int newState);

// Every length and reciprocal value with its label from Angstrom to nm (or back); the beam
// convergence too when flag is 0 (with 1 it is in mrad and stays).
void ALL_Angtonm(ParameterForm& form, int flag);
void ALL_nmtoAng(ParameterForm& form, int flag);

// The beam convergence from a reciprocal length to mrad, and from mrad to a reciprocal length
// (target 1: /Angstrom, 0: /nm), using the texts as they are at the call.
void Ang_nm_tomrad(ParameterForm& form, const QString& beamText, const QString& waveText);
void mradto_Ang_nm(ParameterForm& form, int target, const QString& beamText,
                   const QString& waveText);

// One value from an Angstrom-based unit to the nm-based one and back; operator "/" divides by
// 10 (else multiplies) for Ang_to_nm, "*" multiplies for nm_to_Ang. An empty text gives 0.
double Ang_to_nm(const QString& text, const QString& op);
double nm_to_Ang(const QString& text, const QString& op);

// The extended model's lengths with their labels between Angstrom and nm: the astigmatism like
// the defocus (factor 10), the B-factor like an area (factor 100). ALL_Angtonm and ALL_nmtoAng
// run it; W, the phase shift and the azimuth have no length unit and stay.
void convertExtendedModelUnits(ParameterForm& form, bool toNm);
