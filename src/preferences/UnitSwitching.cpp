#include "UnitSwitching.h"

#include "FieldNumbers.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <QCoreApplication>

#include <cmath>

namespace aberly {

namespace {

constexpr UnitField kUnitFields[] = {UnitField::Defocus,     UnitField::DefocusSpread,
                                     UnitField::Range,       UnitField::Beam,
                                     UnitField::Astigmatism, UnitField::BFactor};

bool wavelengthKnown(const ParameterForm& f) {
    return f.wavelengthAngstrom() > 0;
}

} // namespace

QString unitChangeRefusal(const ParameterForm& f, UnitSetting from, UnitSetting to) {
    if (from.mrad == to.mrad)
        return QString();
    if (f.txtBeam.isBlank() || wavelengthKnown(f))
        return QString();
    return QCoreApplication::translate(
               "UnitSwitching",
               "The beam convergence can't be converted %1 mrad without the electron "
               "wavelength. Enter the accelerating voltage first; the units were not changed.")
        .arg(to.mrad ? QCoreApplication::translate("UnitSwitching", "to")
                     : QCoreApplication::translate("UnitSwitching", "from"));
}

QString applyUnit(ParameterForm& f, UnitSetting from, UnitSetting to) {
    if (from == to)
        return QString();
    if (const QString why = unitChangeRefusal(f, from, to); !why.isEmpty())
        return why;
    const bool lengthChanges = from.angstrom != to.angstrom;
    const double wavelength = f.wavelengthAngstrom();
    f.setUnits(to);
    for (UnitField field : kUnitFields) {
        // An angle in mrad stays as it is, as does every value when the length unit stays.
        const bool unchanged = field == UnitField::Beam
                                   ? from.mrad == to.mrad && (to.mrad || !lengthChanges)
                                   : !lengthChanges;
        if (unchanged)
            continue;
        if (f.value(field).isBlank()) {
            // After a change of length unit every value has a number; an empty beam
            // convergence stays empty through a change into or out of mrad alone.
            if (lengthChanges)
                f.value(field) = FormValue::spelled(0, QStringLiteral("0"));
            continue;
        }
        // The number first given, in its own units (a value given without them is in the old
        // ones), stays exact behind the new text: a change and its reverse give it back.
        const FormValue& v = f.value(field);
        writeField(f, field, v.value(), v.units().value_or(from), wavelength);
    }
    if (wavelengthKnown(f))
        f.lblWaveLength = WaveLength(f.txtAcc.value(), to.angstrom);
    return QString();
}

QString applyUnit(ParameterForm& f, std::optional<UnitSetting> from,
                  std::optional<UnitSetting> to) {
    if (!from || !to)
        return QString();
    return applyUnit(f, *from, *to);
}

QString unitChangeRefusal(const ParameterForm& f, std::optional<UnitSetting> from,
                          std::optional<UnitSetting> to) {
    if (!from || !to)
        return QString();
    return unitChangeRefusal(f, *from, *to);
}

} // namespace aberly
