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

double envelopeFactor(const PlotParameters& p, size_t i) {
    double f = 1.0;
    if (p.chkEnv && p.chkEf)
        f *= p.efval[i];
    if (p.chkEnv && p.chkEs)
        f *= p.esval[i];
    if (p.chkEnv && p.chkEB)
        f *= p.ebval[i];
    return f;
}

// The sample drawn at spatial frequency k.
size_t sampleAt(const PlotParameters& p, double k) {
    return std::min(p.kval.size() - 1, size_t(std::lround(k / double(p.detail))));
}

} // namespace

double frequencyAtColumn(const PlotParameters& p, int x) {
    const int left = plotAreaX(p, 0);
    if (x < left || x > left + p.plotW || !(p.magX > 0))
        return std::nan("");
    return (x - left) / p.magX;
}

QString curveReadout(const PlotParameters& p, QPoint pos) {
    const int top = plotAreaY(p, 0);
    if (pos.y() < top || pos.y() > top + p.plotH || p.kval.empty() || !(p.detail > 0))
        return QString();
    const double k = frequencyAtColumn(p, pos.x());
    if (std::isnan(k))
        return QString();
    const size_t i = sampleAt(p, k);
    const QString unit = p.units.angstrom ? QStringLiteral("A") : QStringLiteral("nm");
    QStringList lines;
    lines << QCoreApplication::translate("CurveReadout", "k = %1 /%2").arg(figures(k), unit);
    lines << (k > 0 ? QCoreApplication::translate("CurveReadout", "d = %1 %2")
                          .arg(figures(1.0 / k), unit)
                    : QCoreApplication::translate("CurveReadout", "d = \u221e"));
    const double env = envelopeFactor(p, i);
    if (p.chkSin)
        lines << QStringLiteral("%1 = %2").arg(legendLabel(p, Series::Sin),
                                               figures(p.sinval[i] * env));
    if (p.chkCos)
        lines << QStringLiteral("%1 = %2").arg(legendLabel(p, Series::Cos),
                                               figures(p.cosval[i] * env));
    const QString envLabel = legendLabel(p, Series::Envelope);
    if (!envLabel.isEmpty())
        lines << QStringLiteral("%1 = %2").arg(envLabel, figures(env));
    return lines.join(QLatin1Char('\n'));
}

QString curveReadout(const PlotParameters& p, QPoint pos,
                     const std::vector<PlotOverlay>& overlays) {
    QString text = curveReadout(p, pos);
    if (text.isEmpty() || overlays.empty())
        return text;
    const double k = frequencyAtColumn(p, pos.x());
    const QStringList lines = overlayReadout(p, overlays, sampleAt(p, k));
    if (!lines.isEmpty())
        text += QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    return text;
}

} // namespace aberly
