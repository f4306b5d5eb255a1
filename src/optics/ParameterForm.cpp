/*
 * Maps each unit field to its member of the form through a member pointer, so the mutable and
 * const value() share one switch, and gives the voltage's electron wavelength in Angstrom or in
 * the form's length unit.
 */
#include "ParameterForm.h"

#include "Wavelength.h"

namespace aberly {

namespace {

FormValue ParameterForm::*valueOf(UnitField field) {
    switch (field) {
    case UnitField::Defocus:
        return &ParameterForm::txtDefocV;
    case UnitField::DefocusSpread:
        return &ParameterForm::txtDefocS;
    case UnitField::Range:
        return &ParameterForm::txtAper;
    case UnitField::Beam:
        return &ParameterForm::txtBeam;
    case UnitField::Astigmatism:
        return &ParameterForm::txtAstigAmp;
    case UnitField::BFactor:
        return &ParameterForm::txtBfactor;
    }
    // Only a value outside the six enumerators reaches here; it falls back to the defocus field.
    return &ParameterForm::txtDefocV;
}

} // namespace

FormValue& ParameterForm::value(UnitField field) {
    return this->*valueOf(field);
}

const FormValue& ParameterForm::value(UnitField field) const {
    return this->*valueOf(field);
}

double ParameterForm::wavelengthAngstrom() const {
    return wavelengthForVoltage(txtAcc.value(), true);
}

double ParameterForm::wavelength() const {
    return wavelengthForVoltage(txtAcc.value(), units().angstrom);
}

} // namespace aberly
