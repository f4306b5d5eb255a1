#include "GraphExportWriters.h"

#include "CsvExport.h"
#include "GraphWindow.h"
#include "OpenGraphs.h"
#include "TextFormat.h"
#include "VectorExport.h"

namespace aberly {

QHash<QString, ExtraWriter> graphExtraWriters(const GraphWindow& graph) {
    const GraphWindow* g = &graph;
    const auto inputs = [g] {
        const PlotParameters& p = g->record();
        // The plot keeps the size it was drawn at.
        DrawInputs in = g->graphs()->drawInputs(g->number(), QSize(p.plotW, p.plotH));
        in.voltageText = NumberText(p.Acc_volt);
        in.overlays = g->drawnOverlays(); // as the picture shows them
        return in;
    };
    QHash<QString, ExtraWriter> writers;
    writers.insert(QStringLiteral(".svg"), [g, inputs](const QString& path) {
        return writeSvg(g->record(), inputs(), path);
    });
    writers.insert(QStringLiteral(".pdf"), [g, inputs](const QString& path) {
        return writePdf(g->record(), inputs(), path);
    });
    writers.insert(QStringLiteral(".csv"), [g, inputs](const QString& path) {
        return writeCsv(g->record(), inputs(), path);
    });
    return writers;
}

} // namespace aberly
