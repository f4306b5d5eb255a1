/*
 * Derives from an OpticsModel the values and checks that drawing depends on: the defocus spread in
 * use, whether the extended model is active, and the validity of the inputs. firstNonFiniteInput
 * names the first non-finite input, including each corrector row's magnitude and azimuth.
 * extendedModelRangeError checks, in order, the Cc inputs, the corrector rows and the extended
 * values, and returns a message for the first failure. Both return an empty text when nothing
 * fails, so callers test isEmpty.
 */
#include "OpticsModel.h"

#include "FocusSpread.h"
#include "TextFormat.h"

#include <QCoreApplication>

#include <cmath>

namespace aberly {

double defocusSpreadInUse(const OpticsModel& p) {
    // A typed spread is already in the model's length unit.
    if (!p.focusSpread.fromCc)
        return p.defocusSpread;
    FocusSpreadInputs in = p.focusSpread.inputs;
    // The voltage is taken from the model, not from the stored inputs, so a voltage change alters
    // the spread without changing the setting.
    in.kilovolts = p.voltageKv;
    const double angstrom = defocusSpreadFromCc(in);
    // defocusSpreadFromCc gives Angstrom, so for nm it is divided by 10: 40 Angstrom becomes 4 nm.
    return p.units.angstrom ? angstrom : angstrom / 10;
}

QString firstNonFiniteInput(const OpticsModel& p) {
    const struct {
        double v;
        const char* name;
    } values[] = {
        {p.c3Mm, QT_TRANSLATE_NOOP("PlotParameters", "C3")},
        {p.c5Mm, QT_TRANSLATE_NOOP("PlotParameters", "C5")},
        {p.defocus, QT_TRANSLATE_NOOP("PlotParameters", "defocus")},
        {p.defocusSpread, QT_TRANSLATE_NOOP("PlotParameters", "defocus spread")},
        {p.beamConvergence, QT_TRANSLATE_NOOP("PlotParameters", "beam convergence")},
        {p.frequencyRange, QT_TRANSLATE_NOOP("PlotParameters", "calculation range")},
        {p.voltageKv, QT_TRANSLATE_NOOP("PlotParameters", "accelerating voltage")},
        {p.wavelength, QT_TRANSLATE_NOOP("PlotParameters", "wavelength")},
        {p.amplitudeContrast, QT_TRANSLATE_NOOP("PlotParameters", "amplitude contrast W")},
        {p.phaseShiftDeg, QT_TRANSLATE_NOOP("PlotParameters", "phase shift")},
        {p.bFactor, QT_TRANSLATE_NOOP("PlotParameters", "B-factor")},
        {p.astigmatism, QT_TRANSLATE_NOOP("PlotParameters", "astigmatism")},
        {p.astigmatismAzimuthDeg, QT_TRANSLATE_NOOP("PlotParameters", "astigmatism azimuth")}};
    // The fixed values are checked before the corrector rows, so the earliest non-finite one in
    // this order is named.
    for (const auto& value : values) {
        if (!std::isfinite(value.v))
            return QCoreApplication::translate("PlotParameters", value.name);
    }
    // Each row's magnitude is checked before its azimuth; the row names stay untranslated, and
    // only the wording around them is translated.
    for (const AberrationRow& row : aberrationTable()) {
        const CorrectorAberrations::Value& v = p.corrector[row.id];
        if (!std::isfinite(v.magnitude))
            return QString::fromLatin1(row.name);
        if (!std::isfinite(v.azimuthDeg))
            return QCoreApplication::translate("PlotParameters", "%1 azimuth")
                .arg(QString::fromLatin1(row.name));
    }
    return QString();
}

bool usesExtendedModel(const OpticsModel& p) {
    // Any non-zero value counts, including a negative one that the range check rejects later.
    return p.amplitudeContrast != 0 || p.phaseShiftDeg != 0 || p.bFactor != 0 ||
           p.astigmatism != 0 || p.astigmatismAzimuthDeg != 0 || p.withEB;
}

QString extendedModelRangeError(const OpticsModel& p) {
    // The unit word follows the model's length setting; the B-factor adds ^2 to it.
    const QString length = p.units.angstrom ? QStringLiteral("Angstrom") : QStringLiteral("nm");
    const struct {
        double v;
        const char* name; // marked for translation in firstNonFiniteInput
        double low;
        double high; // infinity: no upper limit
        QString unit;
    } ranges[] = {
        {p.amplitudeContrast, "amplitude contrast W", 0, 1, QString()},
        {p.phaseShiftDeg, "phase shift", 0, 180, QStringLiteral(" deg")},
        {p.bFactor, "B-factor", 0, HUGE_VAL, QLatin1Char(' ') + length + QStringLiteral("^2")},
        {p.astigmatism, "astigmatism", 0, HUGE_VAL, QLatin1Char(' ') + length}};
    // A bad Cc input is reported with focusSpreadInputError's reason. Valid inputs whose spread
    // still comes out non-finite, such as values large enough to overflow, get a message of their
    // own.
    if (p.focusSpread.fromCc) {
        FocusSpreadInputs in = p.focusSpread.inputs;
        in.kilovolts = p.voltageKv;
        if (const QString why = focusSpreadInputError(in); !why.isEmpty())
            return QCoreApplication::translate("PlotParameters",
                                               "The defocus spread from Cc can't be computed: "
                                               "%1.")
                .arg(why);
        if (!std::isfinite(defocusSpreadInUse(p)))
            return QCoreApplication::translate("PlotParameters",
                                               "The defocus spread from Cc is too large to "
                                               "compute.");
    }
    for (const AberrationRow& row : aberrationTable()) {
        // Magnitudes in Angstrom; the table's range is in the row's own unit.
        const double magnitude = p.corrector[row.id].magnitude;
        const double perUnit = aberrationUnitAngstrom(row.unit, p.units.angstrom);
        // Rows that are not corrector rows pass whatever their magnitude. A corrector row passes
        // when its Angstrom magnitude lies within the row's minimum and maximum scaled by perUnit;
        // a NaN fails both comparisons and is reported.
        if (!CorrectorAberrations::isCorrectorRow(row.id) ||
            (magnitude >= row.minimum * perUnit && magnitude <= row.maximum * perUnit))
            continue;
        // The magnitude is divided back by perUnit, so the message states it in the row's own
        // unit, the unit of its range.
        const QString unit = QLatin1Char(' ') + aberrationUnitName(row.unit, p.units.angstrom);
        return QCoreApplication::translate("PlotParameters",
                                           "The %1 is %2; it must lie between %3 and %4%5.")
            .arg(QString::fromLatin1(row.name), Str(magnitude / perUnit) + unit, Str(row.minimum),
                 Str(row.maximum), unit);
    }
    for (const auto& r : ranges) {
        // A NaN value fails both comparisons and is reported as out of range.
        if (r.v >= r.low && r.v <= r.high)
            continue;
        const QString value = Str(r.v) + r.unit;
        // An infinite upper bound leaves only the lower bound of 0, so a B-factor of -5 is
        // reported as needing to be 0 or more, not as lying outside a range.
        if (std::isinf(r.high))
            return QCoreApplication::translate("PlotParameters",
                                               "The %1 is %2; it must be 0 or more.")
                .arg(QCoreApplication::translate("PlotParameters", r.name), value);
        return QCoreApplication::translate("PlotParameters",
                                           "The %1 is %2; it must lie between %3 and %4%5.")
            .arg(QCoreApplication::translate("PlotParameters", r.name), value, Str(r.low),
                 Str(r.high), r.unit);
    }
    return QString();
}

} // namespace aberly
