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
    if (f.txtBeam.trimmed().isEmpty() || wavelengthKnown(f))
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
    // The numbers behind the fields, as the old units show them, before the setting changes.
    KeptNumber behind[kUnitFieldCount];
    for (UnitField field : kUnitFields)
        behind[size_t(field)] = numberBehind(f, field, from);
    f.setUnits(to);
    for (UnitField field : kUnitFields) {
        // An angle in mrad stays as it is, as does every value when the length unit stays.
        const bool unchanged = field == UnitField::Beam
                                   ? from.mrad == to.mrad && (to.mrad || !lengthChanges)
                                   : !lengthChanges;
        if (unchanged)
            continue;
        if (f.text(field).trimmed().isEmpty()) {
            // After a change of length unit every value has a number; an empty beam
            // convergence stays empty through a change into or out of mrad alone.
            if (lengthChanges)
                f.text(field) = QStringLiteral("0");
            continue;
        }
        // The number first given, in its own units, stays behind the new text: a change and
        // its reverse give it back exactly.
        const KeptNumber& n = behind[size_t(field)];
        writeField(f, field, n.value, n.units, wavelength);
    }
    if (wavelengthKnown(f))
        f.lblWaveLength = WaveLength(f.txtAcc, to.angstrom);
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
