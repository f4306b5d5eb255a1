#include "CsvExport.h"

#include "CtfCurves.h"
#include "SafeWrite.h"
#include "TextFormat.h"

#include <QCoreApplication>

namespace aberly {

namespace {

// An overlay's column name, read as one name by numpy (whose genfromtxt takes "#" for the start
// of a comment and knows no quotes), pandas and spreadsheets: the legend's "#2 Default_700A"
// becomes "graph2 Default_700A", and any other "#", comma, quote or line end an underscore.
QString csvColumnName(const QString& label) {
    QString name = label;
    if (name.size() > 1 && name.at(0) == QLatin1Char('#') && name.at(1).isDigit())
        name.replace(0, 1, QStringLiteral("graph"));
    for (QChar& c : name) {
        if (c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('"') ||
            c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char('_');
    }
    return name;
}

} // namespace

bool samplePlot(const PlotParameters& source, const DrawInputs& in, PlotParameters& p) {
    p = source;
    return preparePlot(p, Drawing::Again, in);
}

QString samplesCsv(const PlotParameters& p, const std::vector<PlotOverlay>& overlays) {
    const CurveSamples& s = p.samples;
    if (s.k.empty())
        return QString();
    // A plot that uses the extended model gains the B-factor envelope after Es; one without it
    // keeps the five columns it always had.
    const bool withEB = usesExtendedModel(p);
    // Curves along a direction name it in the k column ("k along 17 deg", as the caption says);
    // the azimuthal mean's column is "k".
    QString out = QStringLiteral("k");
    if (p.curvesAlongAzimuth)
        out += QLatin1Char(' ') + directionCaption(p);
    out += QStringLiteral(",sin,cos,Ef,Es");
    if (withEB)
        out += QStringLiteral(",EB");
    // A column for each overlaid graph, its samples at this plot's k; measured data stays out.
    std::vector<std::vector<double>> overlaid;
    for (const PlotOverlay& o : overlays) {
        if (o.kind != PlotOverlay::Kind::Graph || !o.graph)
            continue;
        out += QLatin1Char(',') + csvColumnName(o.label);
        overlaid.push_back(overlayGraphSamples(*o.graph, o.defocusSign, s.k, p.units.angstrom));
    }
    out += QLatin1Char('\n');
    out.reserve(int(s.k.size()) * int(90 + 22 * (overlaid.size() + (withEB ? 1 : 0))));
    for (size_t i = 0; i < s.k.size(); ++i) {
        out += Str(s.k[i]) + QLatin1Char(',') + Str(s.sin[i]) + QLatin1Char(',') + Str(s.cos[i]) +
               QLatin1Char(',') + Str(s.ef[i]) + QLatin1Char(',') + Str(s.es[i]);
        if (withEB)
            out += QLatin1Char(',') + Str(s.eb[i]);
        for (const std::vector<double>& column : overlaid)
            out += QLatin1Char(',') + Str(column[i]);
        out += QLatin1Char('\n');
    }
    return out;
}

QString writeCsv(const PlotParameters& p, const std::vector<PlotOverlay>& overlays,
                 const QString& path) {
    const QString text = samplesCsv(p, overlays);
    if (text.isEmpty())
        return QCoreApplication::translate("CsvExport", "These values give no samples to write.");
    return writeFileSafely(path, text.toUtf8());
}

} // namespace aberly
