/*
 * Converts unit-field values between unit settings by loading them into a CTFPreferences in the
 * source unit and reading them back after switching to the target unit. The write functions store
 * an exact FormValue that carries its own units and wavelength beside a spelling in the form's
 * units, and fieldNumber reads a field back through the same conversion, starting from the units
 * stored with it.
 */
#include "FieldNumbers.h"

#include "CTFPreferences.h"
#include "TextFormat.h"

namespace aberly {

double convertField(UnitField field, double v, UnitSetting from, UnitSetting to,
                    double wavelengthAngstrom) {
    // Unit is set to the source unit before each setter and to the target unit before each getter,
    // so the value goes in as one unit and comes out as the other.
    CTFPreferences c;
    c.Unit = from.length();
    switch (field) {
    case UnitField::Defocus:
    case UnitField::DefocusSpread:
    case UnitField::Astigmatism:
        c.setDefocus(v);
        c.Unit = to.length();
        return c.Defocus();
    case UnitField::Range:
        c.setAperture(v);
        c.Unit = to.length();
        return c.Aperture();
    case UnitField::Beam:
        // The wavelength is given in Angstrom, so Unit is Angstrom while it is set; the mrad flag
        // is switched together with Unit so the setter reads v as the source kind and the getter
        // returns the target kind.
        c.Unit = LengthUnit::Angstrom;
        c.setWavelength(wavelengthAngstrom);
        c.Unit = from.length();
        c.BeamConvergenceInMrad = from.mrad;
        c.setBeamConvergence(v);
        c.Unit = to.length();
        c.BeamConvergenceInMrad = to.mrad;
        return c.BeamConvergence();
    case UnitField::BFactor: // an area: two lengths' factors
        if (from.angstrom == to.angstrom)
            return v;
        // Angstrom to nm divides by 100 and nm to Angstrom multiplies by 100, e.g. 200 Angstrom^2
        // becomes 2 nm^2.
        return from.angstrom ? v / 100 : v * 100;
    }
    // Only a field no case handles gets here, and it is returned unconverted.
    return v;
}

double fieldNumber(const ParameterForm& form, UnitField field, UnitSetting units) {
    const FormValue& v = form.value(field);
    // A value without its own units was given in the form's units.
    return convertField(field, v.value(), v.units().value_or(form.units()), units,
                        form.wavelengthAngstrom());
}

void writeField(ParameterForm& form, UnitField field, double v, UnitSetting units,
                double wavelengthAngstrom) {
    // Only the spelling is converted into the form's current units; the stored number stays v in
    // `units`.
    const QString text =
        NumberText(convertField(field, v, units, form.units(), wavelengthAngstrom));
    form.value(field) = FormValue::exact(v, units, wavelengthAngstrom, text);
}

void writeComputedField(ParameterForm& form, UnitField field, double v, UnitSetting units,
                        double wavelengthAngstrom) {
    const QString text =
        FourFigureText(convertField(field, v, units, form.units(), wavelengthAngstrom));
    form.value(field) = FormValue::exact(v, units, wavelengthAngstrom, text);
}

bool beamStillExact(const FormValue& beam, UnitSetting shownUnits, double wavelengthAngstrom) {
    const std::optional<UnitSetting> units = beam.units();
    // No wavelength entered the conversion when the value has no units of its own or its
    // angle-or-reciprocal kind matches the one shown.
    return !units || units->mrad == shownUnits.mrad ||
           beam.wavelengthAngstrom() == wavelengthAngstrom;
}

} // namespace aberly
