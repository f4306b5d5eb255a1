#include "FieldNumbers.h"

#include "CTFPreferences.h"
#include "TextFormat.h"

namespace aberly {

double convertField(UnitField field, double v, UnitSetting from, UnitSetting to,
                    double wavelengthAngstrom) {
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
        return from.angstrom ? v / 100 : v * 100;
    }
    return v;
}

KeptNumber numberBehind(const ParameterForm& form, UnitField field, UnitSetting shownUnits) {
    const KeptNumber& k = form.kept[size_t(field)];
    const QString& text = form.text(field);
    bool valid = !k.text.isNull() && k.text == text;
    // An angle and a reciprocal length are the same number only at one wavelength.
    if (valid && field == UnitField::Beam && k.units.mrad != shownUnits.mrad)
        valid = k.wavelength == form.wavelengthAngstrom();
    if (valid)
        return k;
    return KeptNumber{text, Val(text), shownUnits, form.wavelengthAngstrom()};
}

double fieldNumber(const ParameterForm& form, UnitField field, UnitSetting units) {
    const KeptNumber n = numberBehind(form, field, form.units());
    return convertField(field, n.value, n.units, units, form.wavelengthAngstrom());
}

void writeField(ParameterForm& form, UnitField field, double v, UnitSetting units,
                double wavelengthAngstrom) {
    const QString text =
        NumberText(convertField(field, v, units, form.units(), wavelengthAngstrom));
    form.text(field) = text;
    form.kept[size_t(field)] = KeptNumber{text, v, units, wavelengthAngstrom};
}

} // namespace aberly
