#include "CsvExport.h"

#include "CtfCurves.h"
#include "SafeWrite.h"
#include "TextFormat.h"

namespace {

// The rows with the B-factor envelope after Es, for a sampled record that uses the extended
// model; a plot without it keeps the five columns it always had.
QString samplesCsvWithEB(const PlotParameters& p) {
    QString out = QStringLiteral("k,sin,cos,Ef,Es,EB\n");
    out.reserve(int(p.kval.size()) * 110);
    for (size_t i = 0; i < p.kval.size(); ++i) {
        out += Str(p.kval[i]) + QLatin1Char(',') + Str(p.sinval[i]) + QLatin1Char(',') +
               Str(p.cosval[i]) + QLatin1Char(',') + Str(p.efval[i]) + QLatin1Char(',') +
               Str(p.esval[i]) + QLatin1Char(',') + Str(p.ebval[i]) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

bool samplePlot(const PlotParameters& source, const DrawInputs& in, PlotParameters& p) {
    p = source;
    Resizeform(p, in.screen);
    p.buffer = QImage();
    if (!dataHandle(p, windowContentSize(p).width()))
        return false;
    computeAllCurves(p, in.defocusSign);
    return true;
}

QString samplesCsv(const PlotParameters& source, const DrawInputs& in) {
    PlotParameters p;
    if (!samplePlot(source, in, p))
        return QString();
    if (usesExtendedModel(p))
        return samplesCsvWithEB(p);
    QString out = QStringLiteral("k,sin,cos,Ef,Es\n");
    out.reserve(int(p.kval.size()) * 90);
    for (size_t i = 0; i < p.kval.size(); ++i) {
        out += Str(p.kval[i]) + QLatin1Char(',') + Str(p.sinval[i]) + QLatin1Char(',') +
               Str(p.cosval[i]) + QLatin1Char(',') + Str(p.efval[i]) + QLatin1Char(',') +
               Str(p.esval[i]) + QLatin1Char('\n');
    }
    return out;
}

QString writeCsv(const PlotParameters& p, const DrawInputs& in, const QString& path) {
    const QString text = samplesCsv(p, in);
    if (text.isEmpty())
        return QStringLiteral("These values give no samples to write.");
    return writeFileSafely(path, text.toUtf8());
}
