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
    layOutPlot(p, in.screen);
    p.buffer = QImage();
    if (!sampleCurves(p, sampleWidth(p)))
        return false;
    computeAllCurves(p, in.defocusSign);
    return true;
}

QString samplesCsv(const PlotParameters& source, const DrawInputs& in) {
    PlotParameters p;
    if (!samplePlot(source, in, p))
        return QString();
    // A plot that uses the extended model gains the B-factor envelope after Es; one without it
    // keeps the five columns it always had.
    const bool withEB = usesExtendedModel(p);
    QString out = QStringLiteral("k,sin,cos,Ef,Es");
    if (withEB)
        out += QStringLiteral(",EB");
    // A column for each overlaid graph, its samples at this plot's k; measured data stays out.
    std::vector<std::vector<double>> overlaid;
    for (const PlotOverlay& o : in.overlays) {
        if (o.kind != PlotOverlay::Kind::Graph || !o.graph)
            continue;
        out += QLatin1Char(',') + csvColumnName(o.label);
        overlaid.push_back(overlayGraphSamples(*o.graph, o.defocusSign, p.kval, p.units.angstrom));
    }
    out += QLatin1Char('\n');
    out.reserve(int(p.kval.size()) * int(90 + 22 * (overlaid.size() + (withEB ? 1 : 0))));
    for (size_t i = 0; i < p.kval.size(); ++i) {
        out += Str(p.kval[i]) + QLatin1Char(',') + Str(p.sinval[i]) + QLatin1Char(',') +
               Str(p.cosval[i]) + QLatin1Char(',') + Str(p.efval[i]) + QLatin1Char(',') +
               Str(p.esval[i]);
        if (withEB)
            out += QLatin1Char(',') + Str(p.ebval[i]);
        for (const std::vector<double>& column : overlaid)
            out += QLatin1Char(',') + Str(column[i]);
        out += QLatin1Char('\n');
    }
    return out;
}

QString writeCsv(const PlotParameters& p, const DrawInputs& in, const QString& path) {
    const QString text = samplesCsv(p, in);
    if (text.isEmpty())
        return QCoreApplication::translate("CsvExport", "These values give no samples to write.");
    return writeFileSafely(path, text.toUtf8());
}

} // namespace aberly
