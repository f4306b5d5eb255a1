/*
 * Turns a cursor position in a drawn plot into readout text. The column gives a spatial frequency
 * through the frame's scale, that frequency picks the nearest stored sample, and the drawn series
 * are read at that sample with the same envelope product the plot applies. The overlay variant
 * adds its lines only after the plain readout produced text, and it uses the same sample index.
 */
#include "CurveReadout.h"

#include "CtfCurves.h"
#include "PlotLayout.h"
#include "PlotRenderer.h"
#include "TextFormat.h"

#include <QCoreApplication>

#include <cmath>

namespace aberly {

namespace {

QString figures(double v) {
    return FormatSignificantFigures(v, 4);
}

// Each selected envelope counts only while envelopes are shown; with none the factor is 1, so a
// series reads as its bare value.
double envelopeFactor(const PlotParameters& p, size_t i) {
    double f = 1.0;
    if (p.showEnvelopes && p.withEf)
        f *= p.samples.ef[i];
    if (p.showEnvelopes && p.withEs)
        f *= p.samples.es[i];
    if (p.showEnvelopes && p.withEB)
        f *= p.samples.eb[i];
    return f;
}

// The sample drawn at spatial frequency k.
size_t sampleAt(const PlotParameters& p, double k) {
    // Rounds k to the nearest sample at the sampling step and clamps to the last sample, e.g. step
    // 0.01 and k 0.2349 give 23.49, so sample 23; the caller has already made sure there are
    // samples and a positive step.
    return std::min(p.samples.k.size() - 1, size_t(std::lround(k / double(p.samples.step))));
}

} // namespace

double frequencyAtColumn(const PlotFrame& f, int x) {
    const int left = plotAreaX(f, 0);
    // Accepts columns from the plot area's left edge through left + width inclusive; the negated
    // test also turns a NaN scale into NaN.
    if (x < left || x > left + f.width || !(f.pixelsPerK > 0))
        return std::nan("");
    // For example, left 30, 100 pixels per k and column 80 give k = 0.5.
    return (x - left) / f.pixelsPerK;
}

QString curveReadout(const PlotParameters& p, QPoint pos) {
    const int top = plotAreaY(p.frame, 0);
    // These guards also keep sampleAt from computing size() - 1 on no samples and from dividing by
    // a zero step.
    if (pos.y() < top || pos.y() > top + p.frame.height || p.samples.k.empty() ||
        !(p.samples.step > 0))
        return QString();
    const double k = frequencyAtColumn(p.frame, pos.x());
    if (std::isnan(k))
        return QString();
    const size_t i = sampleAt(p, k);
    const QString unit = p.units.angstrom ? QStringLiteral("A") : QStringLiteral("nm");
    QStringList lines;
    lines << QCoreApplication::translate("CurveReadout", "k = %1 /%2").arg(figures(k), unit);
    // At k = 0 the resolution is infinite, so it is written rather than computed as 1/0.
    lines << (k > 0 ? QCoreApplication::translate("CurveReadout", "d = %1 %2")
                          .arg(figures(1.0 / k), unit)
                    : QCoreApplication::translate("CurveReadout", "d = \u221e"));
    const double env = envelopeFactor(p, i);
    if (p.showSin)
        lines << QStringLiteral("%1 = %2").arg(legendLabel(p, Series::Sin),
                                               figures(p.samples.sin[i] * env));
    if (p.showCos)
        lines << QStringLiteral("%1 = %2").arg(legendLabel(p, Series::Cos),
                                               figures(p.samples.cos[i] * env));
    // The envelope gets a line only when legendLabel gives it a label.
    const QString envLabel = legendLabel(p, Series::Envelope);
    if (!envLabel.isEmpty())
        lines << QStringLiteral("%1 = %2").arg(envLabel, figures(env));
    return lines.join(QLatin1Char('\n'));
}

QString curveReadout(const PlotParameters& p, QPoint pos,
                     const std::vector<PlotOverlay>& overlays) {
    QString text = curveReadout(p, pos);
    // Empty text means the position lies outside the plot area, so no overlay lines are added
    // there either.
    if (text.isEmpty() || overlays.empty())
        return text;
    const double k = frequencyAtColumn(p.frame, pos.x());
    const QStringList lines = overlayReadout(p, p.samples, overlays, sampleAt(p, k));
    if (!lines.isEmpty())
        text += QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    return text;
}

} // namespace aberly
