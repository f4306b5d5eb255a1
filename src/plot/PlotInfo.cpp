/*
 * Computes key figures of a lens setting from the same curve inputs as the plotted curves, and
 * writes them as text. Both the first zero and the information limit go through firstWhere. It
 * first scans (0, kMax] forward in 200000 equal steps for the first step where a condition holds.
 * It then bisects 60 times between that step and the one before. plotInfoText gathers the computed
 * figures, the given values that are not zero, the corrector rows in use and the focus-spread
 * inputs, one line each.
 */
#include "PlotInfo.h"

#include "CtfCurves.h"
#include "FocusSpread.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <QCoreApplication>

#include <cmath>
#include <functional>

namespace aberly {

namespace {

// Sets the coarse scan's resolution at kMax / 200000; a condition that turns true and false again
// within one step is not found.
constexpr int kScanSteps = 200000;

// The curve inputs of p and a single sample at k.
CurveSamples at(const CurveInputs& inputs, double k) {
    // Holds a single sample, so that the envelope functions can be evaluated at just this k.
    CurveSamples s;
    s.inputs = inputs;
    s.k.assign(1, k);
    return s;
}

// First k in (0, kMax] where done(k) becomes true, refined by bisection.
double firstWhere(double kMax, const std::function<bool(double)>& done) {
    // A non-positive, NaN or infinite kMax gives NaN without scanning.
    if (!(kMax > 0) || !std::isfinite(kMax))
        return std::nan("");
    const double h = kMax / kScanSteps;
    double lo = 0;
    for (int i = 1; i <= kScanSteps; ++i) {
        const double k = h * i;
        if (done(k)) {
            double hi = k;
            // Sixty halvings shrink the bracket far below the step's precision; hi always
            // satisfies done, and lo is the last k that did not (0 before the first step).
            for (int j = 0; j < 60; ++j) {
                const double mid = 0.5 * (lo + hi);
                (done(mid) ? hi : lo) = mid;
            }
            return hi;
        }
        lo = k;
    }
    return std::nan("");
}

// The phase shift itself (not folded by atan2), from the same curve inputs as the curves.
double rawChi(const CurveInputs& p, double k, int sign) {
    return phaseFunction(p, sign).chiRound(k);
}

// With the extra phase psi the phase CTF is sin(chi - psi), which starts at sin(-psi) != 0; its
// first zero is where chi - psi leaves the band between the multiples of pi around -psi.
double firstShiftedPhaseZero(const CurveInputs& p, int sign, double kMax, double psi) {
    // Takes the multiple of pi at or below -psi: psi = 0.5 gives floor(-0.159) = -1, so the band
    // is (-pi, 0), which holds the starting value -0.5.
    const double lower = std::floor(-psi / M_PI) * M_PI;
    const double upper = lower + M_PI;
    return firstWhere(kMax, [&](double k) {
        const double g = rawChi(p, k, sign) - psi;
        return g <= lower || g >= upper;
    });
}

QString number(double v) {
    // NaN is written as "none"; any other value is written to five significant figures.
    return std::isnan(v) ? QCoreApplication::translate("PlotInfo", "none")
                         : FormatSignificantFigures(v, 5);
}

// A magnitude in Angstrom in a row's unit, as a text with the unit.
QString inRowUnit(double angstrom, AberrationUnit unit) {
    // Divides the Angstrom magnitude by the row unit's size in Angstrom, as aberrationUnitAngstrom
    // gives it.
    return QStringLiteral("%1 %2").arg(NumberText(angstrom / aberrationUnitAngstrom(unit, true)),
                                       QLatin1String(aberrationUnitName(unit, true)));
}

// The corrected-lens rows in use, by both names, and the focus spread's inputs and result.
QString correctorInfoText(const OpticsModel& p) {
    QString out;
    for (const AberrationRow& row : aberrationTable()) {
        if (!p.corrector.inUse(row.id))
            continue;
        const CorrectorAberrations::Value& v = p.corrector[row.id];
        QString haider;
        // When the row's Haider factor is not 1, the magnitude divided by that factor is also
        // given, under the Haider name.
        if (row.haiderFactor != 1)
            haider = QStringLiteral(" (%1 = %2)")
                         .arg(QLatin1String(row.haiderName),
                              inRowUnit(v.magnitude / row.haiderFactor, row.unit));
        // A round row has no azimuth.
        if (row.symmetry == 0)
            out += QCoreApplication::translate("PlotInfo", "%1 / %2: %3%4\n")
                       .arg(QLatin1String(row.name), QLatin1String(row.haiderName),
                            inRowUnit(v.magnitude, row.unit), haider);
        else
            out += QCoreApplication::translate("PlotInfo", "%1 / %2: %3%4 at %5 deg\n")
                       .arg(QLatin1String(row.name), QLatin1String(row.haiderName),
                            inRowUnit(v.magnitude, row.unit), haider, NumberText(v.azimuthDeg));
    }
    if (p.focusSpread.fromCc) {
        FocusSpreadInputs in = p.focusSpread.inputs;
        // The plot's own voltage replaces the stored one, so the spread is reported at the plot's
        // kV.
        in.kilovolts = p.voltageKv;
        const QString width = in.fwhm ? QCoreApplication::translate("PlotInfo", "FWHM")
                                      : QCoreApplication::translate("PlotInfo", "sigma");
        out +=
            QCoreApplication::translate("PlotInfo", "focus spread from Cc: Cc %1 mm, dE %2 eV, "
                                                    "dV/V %3 ppm, dI/I %4 ppm (each a %5) at "
                                                    "%6 kV\n")
                .arg(NumberText(in.ccMm), NumberText(in.energyEv), NumberText(in.voltageRel * 1e6),
                     NumberText(in.currentRel * 1e6), width, NumberText(in.kilovolts));
        out += QCoreApplication::translate("PlotInfo", "focus spread sigma: %1 Angstrom; defocus "
                                                       "spread (1/e half-width): %2 Angstrom\n")
                   .arg(number(focusSpreadSigma(in)), number(defocusSpreadFromCc(in)));
    }
    return out;
}

} // namespace

double firstPhaseZero(const OpticsModel& model, int defocusSign, double kMax) {
    const CurveInputs p = curveInputs(model);
    const double psi = extraPhase(p.amplitudeContrast, p.phaseShiftDeg);
    // The shifted search is used only for a finite psi that is not zero and whose fmod by pi is
    // not zero.
    if (psi != 0 && std::isfinite(psi) && std::fmod(psi, M_PI) != 0)
        return firstShiftedPhaseZero(p, defocusSign, kMax, psi);
    // chi starts at 0; the first zero of sin chi is where chi next reaches a multiple of pi,
    // that is where it leaves the open band between 0 and +-pi it enters first.
    const double first = rawChi(p, kMax / kScanSteps, defocusSign);
    if (first == 0 || !std::isfinite(first))
        return std::nan("");
    const double sign = first > 0 ? 1.0 : -1.0;
    return firstWhere(kMax, [&](double k) {
        const double c = sign * rawChi(p, k, defocusSign);
        // When chi goes negative, the sign is -1 and c is positive, so the zero is where c returns
        // to 0 or reaches pi.
        return c <= 0 || c >= M_PI;
    });
}

double informationLimit(const OpticsModel& p, int defocusSign, double kMax) {
    if (!p.withEf && !p.withEs && !p.withEB)
        return std::nan("");
    // e^-2, about 0.135.
    const double limit = std::exp(-2.0);
    const CurveInputs inputs = curveInputs(p);
    // Each probe computes only the selected envelopes at one k; showEnvelopes is not consulted
    // here, unlike the drawn curves.
    return firstWhere(kMax, [&](double k) {
        CurveSamples s = at(inputs, k);
        double product = 1.0;
        if (p.withEf) {
            cal_ef(s);
            product *= s.ef[0];
        }
        if (p.withEs) {
            cal_es(s, defocusSign);
            product *= s.es[0];
        }
        if (p.withEB) {
            cal_eb(s);
            product *= s.eb[0];
        }
        return product <= limit;
    });
}

double scherzerDefocus(const OpticsModel& source, int defocusSign) {
    const CurveInputs p = curveInputs(source);
    // For example, Cs·lambda = 10^6 gives sqrt 1000 ≈ 31.6, so about 37.9 of underfocus; sign 1
    // returns it negative.
    const double underfocus = 1.2 * std::sqrt(p.cs * p.lamda);
    return defocusSign == 1 ? -underfocus : underfocus;
}

QString plotInfoText(const OpticsModel& p, const DrawInputs& in) {
    const QString length = p.units.angstrom ? QStringLiteral("Angstrom") : QStringLiteral("nm");
    const QString perLength = QLatin1Char('/') + length;
    // The search reaches 20 times the frequency range, and at least 20 /Angstrom or 200 /nm, which
    // is the same frequency; a range of 2 /Angstrom gives 40.
    const double kMax = 20.0 * std::max(std::fabs(p.frequencyRange), p.units.angstrom ? 1.0 : 10.0);
    const double lambda = electronWavelength(p.voltageKv, p.units.angstrom);
    QString out;
    out +=
        QCoreApplication::translate("PlotInfo", "wavelength: %1 %2\n").arg(number(lambda), length);
    out += QCoreApplication::translate("PlotInfo", "Scherzer defocus: %1 %2\n")
               .arg(number(scherzerDefocus(p, in.defocusSign)), length);
    const double zero = firstPhaseZero(p, in.defocusSign, kMax);
    out += QCoreApplication::translate("PlotInfo", "first zero: %1%2\n")
               .arg(number(zero), std::isnan(zero) ? QString() : QLatin1Char(' ') + perLength);
    // The given values below are listed only when they are non-zero or in use.
    if (p.amplitudeContrast != 0)
        out += QCoreApplication::translate("PlotInfo", "amplitude contrast W: %1\n")
                   .arg(NumberText(p.amplitudeContrast));
    if (p.phaseShiftDeg != 0)
        out += QCoreApplication::translate("PlotInfo", "phase shift: %1 deg\n")
                   .arg(NumberText(p.phaseShiftDeg));
    if (p.bFactor != 0)
        out += QCoreApplication::translate("PlotInfo", "B-factor: %1 %2^2\n")
                   .arg(NumberText(p.bFactor), length);
    if (aberrationInUse(p.astigmatism))
        out += QCoreApplication::translate("PlotInfo", "astigmatism: %1 %2 at %3 deg\n")
                   .arg(NumberText(p.astigmatism), length, NumberText(p.astigmatismAzimuthDeg));
    out += correctorInfoText(p);
    // The information limit shares the search bound and the defocus sign with the first zero.
    const double limit = informationLimit(p, in.defocusSign, kMax);
    out += QCoreApplication::translate("PlotInfo", "information limit: %1%2\n")
               .arg(number(limit), std::isnan(limit) ? QString() : QLatin1Char(' ') + perLength);
    return out;
}

} // namespace aberly
