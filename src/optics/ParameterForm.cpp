#include "ParameterForm.h"

#include "TextFormat.h"
#include "Wavelength.h"

namespace aberly {

namespace {

QString ParameterForm::*textOf(UnitField field) {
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
    return &ParameterForm::txtDefocV;
}

} // namespace

QString& ParameterForm::text(UnitField field) {
    return this->*textOf(field);
}

const QString& ParameterForm::text(UnitField field) const {
    return this->*textOf(field);
}

double ParameterForm::wavelengthAngstrom() const {
    return wavelengthForVoltage(Val(txtAcc), true);
}

double ParameterForm::wavelength() const {
    return wavelengthForVoltage(Val(txtAcc), units().angstrom);
}

} // namespace aberly
