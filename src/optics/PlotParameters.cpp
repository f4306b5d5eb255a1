/*
 * Derives a plot's working values from its inputs and checks those inputs before drawing.
 * computeWorkingValues converts what the curve formulas read into the plot's length unit, with
 * defocusSpreadInUse picking either the typed spread or the one Cc gives. firstNonFiniteInput and
 * extendedModelRangeError return an empty text when all is well, else a translated message about
 * the first offending value.
 */
#include "PlotParameters.h"

#include "FocusSpread.h"
#include "TextFormat.h"

#include <QCoreApplication>

#include <cmath>

namespace aberly {

void computeWorkingValues(PlotParameters& p) {
    // 1 mm is 1e7 Angstrom or 1e6 nm, so C3 = 1.2 mm becomes 1.2e7 or 1.2e6.
    const double lengthPerMm = p.units.angstrom ? 1e7 : 1e6;
    p.lamda = p.WaveLength;
    p.cs = p.Sph_aber_coeff * lengthPerMm;
    p.cs5 = p.Sph_aber_coeff5 * lengthPerMm;
    p.z = p.Def_value;
    p.del = defocusSpreadInUse(p);
    // mrad becomes a reciprocal length by dividing by the wavelength and by 1000: 0.5 mrad at
    // 0.0251 Angstrom gives q = 0.0199 per Angstrom; a zero wavelength keeps the number
    // unconverted.
    if (p.units.mrad && p.WaveLength != 0)
        p.q = (p.Beam_conv / p.WaveLength) / 1e3;
    else
        p.q = p.Beam_conv;
    p.CalRange = p.Cal_range;
    p.pai = 4.0 * std::atan(1.0);
}

double defocusSpreadInUse(const PlotParameters& p) {
    if (!p.focusSpread.fromCc)
        return p.Def_spread;
    FocusSpreadInputs in = p.focusSpread.inputs;
    // The plot's voltage overrides the inputs' own; the result in Angstrom is divided by 10 for
    // nm, so 40 Angstrom gives 4 nm.
    in.kilovolts = p.Acc_volt;
    const double angstrom = defocusSpreadFromCc(in);
    return p.units.angstrom ? angstrom : angstrom / 10;
}

QString firstNonFiniteInput(const PlotParameters& p) {
    const struct {
        double v;
        const char* name;
    } values[] = {{p.Sph_aber_coeff, QT_TRANSLATE_NOOP("PlotParameters", "C3")},
                  {p.Sph_aber_coeff5, QT_TRANSLATE_NOOP("PlotParameters", "C5")},
                  {p.Def_value, QT_TRANSLATE_NOOP("PlotParameters", "defocus")},
                  {p.Def_spread, QT_TRANSLATE_NOOP("PlotParameters", "defocus spread")},
                  {p.Beam_conv, QT_TRANSLATE_NOOP("PlotParameters", "beam convergence")},
                  {p.Cal_range, QT_TRANSLATE_NOOP("PlotParameters", "calculation range")},
                  {p.Acc_volt, QT_TRANSLATE_NOOP("PlotParameters", "accelerating voltage")},
                  {p.WaveLength, QT_TRANSLATE_NOOP("PlotParameters", "wavelength")},
                  {p.Amp_contrast, QT_TRANSLATE_NOOP("PlotParameters", "amplitude contrast W")},
                  {p.Phase_shift, QT_TRANSLATE_NOOP("PlotParameters", "phase shift")},
                  {p.B_factor, QT_TRANSLATE_NOOP("PlotParameters", "B-factor")},
                  {p.Astig_amp, QT_TRANSLATE_NOOP("PlotParameters", "astigmatism")},
                  {p.Astig_angle, QT_TRANSLATE_NOOP("PlotParameters", "astigmatism azimuth")}};
    // The list's order decides which name is reported when several are non-finite; names are
    // translated only when returned.
    for (const auto& value : values) {
        if (!std::isfinite(value.v))
            return QCoreApplication::translate("PlotParameters", value.name);
    }
    // Corrector rows follow, magnitude before azimuth; a row's name itself goes out untranslated.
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

bool usesExtendedModel(const PlotParameters& p) {
    // Compared exactly with zero, so any nonzero value counts, NaN included.
    return p.Amp_contrast != 0 || p.Phase_shift != 0 || p.B_factor != 0 || p.Astig_amp != 0 ||
           p.Astig_angle != 0 || p.chkEB;
}

QString extendedModelRangeError(const PlotParameters& p) {
    const QString length = p.units.angstrom ? QStringLiteral("Angstrom") : QStringLiteral("nm");
    const struct {
        double v;
        const char* name; // marked for translation in firstNonFiniteInput
        double low;
        double high; // infinity: no upper limit
        QString unit;
    } ranges[] = {
        {p.Amp_contrast, "amplitude contrast W", 0, 1, QString()},
        {p.Phase_shift, "phase shift", 0, 180, QStringLiteral(" deg")},
        {p.B_factor, "B-factor", 0, HUGE_VAL, QLatin1Char(' ') + length + QStringLiteral("^2")},
        {p.Astig_amp, "astigmatism", 0, HUGE_VAL, QLatin1Char(' ') + length}};
    // Cc inputs are checked first, then the corrector rows, then the four ranges; only the first
    // failure is reported.
    if (p.focusSpread.fromCc) {
        FocusSpreadInputs in = p.focusSpread.inputs;
        in.kilovolts = p.Acc_volt;
        if (const QString why = focusSpreadInputError(in); !why.isEmpty())
            return QCoreApplication::translate("PlotParameters",
                                               "The defocus spread from Cc can't be computed: "
                                               "%1.")
                .arg(why);
        // Inputs can pass the check above yet give a non-finite spread, which gets its own
        // message.
        if (!std::isfinite(defocusSpreadInUse(p)))
            return QCoreApplication::translate("PlotParameters",
                                               "The defocus spread from Cc is too large to "
                                               "compute.");
    }
    for (const AberrationRow& row : aberrationTable()) {
        // Magnitudes in Angstrom; the table's range is in the row's own unit.
        const double magnitude = p.corrector[row.id].magnitude;
        // The row's limits are scaled into Angstrom for the comparison, and the magnitude is
        // divided back so the message shows the row's own unit.
        const double perUnit = aberrationUnitAngstrom(row.unit, p.units.angstrom);
        // Rows that are not corrector rows pass whatever their magnitude; a NaN magnitude fails
        // both comparisons and is reported.
        if (!CorrectorAberrations::isCorrectorRow(row.id) ||
            (magnitude >= row.minimum * perUnit && magnitude <= row.maximum * perUnit))
            continue;
        const QString unit = QLatin1Char(' ') + aberrationUnitName(row.unit, p.units.angstrom);
        return QCoreApplication::translate("PlotParameters",
                                           "The %1 is %2; it must lie between %3 and %4%5.")
            .arg(QString::fromLatin1(row.name), Str(magnitude / perUnit) + unit, Str(row.minimum),
                 Str(row.maximum), unit);
    }
    for (const auto& r : ranges) {
        // NaN fails both comparisons; with a HUGE_VAL upper limit, every value at or above the
        // lower one passes.
        if (r.v >= r.low && r.v <= r.high)
            continue;
        const QString value = Str(r.v) + r.unit;
        // An infinite upper limit selects the "0 or more" wording, which matches the lower limit
        // of 0 that both such rows have.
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
