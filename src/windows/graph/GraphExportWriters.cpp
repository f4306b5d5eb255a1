#include "GraphExportWriters.h"

#include "CsvExport.h"
#include "GraphWindow.h"
#include "ParameterWindow.h"
#include "TextFormat.h"
#include "VectorExport.h"

namespace aberly {

QHash<QString, ExtraWriter> graphExtraWriters(const GraphWindow& graph) {
    const GraphWindow* g = &graph;
    const auto inputs = [g] {
        DrawInputs in = g->mainWindow()->drawInputs();
        in.screen = QSize(g->P.plotW, g->P.plotH); // the plot keeps the size it was drawn at
        in.voltageText = NumberText(g->P.Acc_volt);
        in.overlays = g->drawnOverlays(); // as the picture shows them
        return in;
    };
    QHash<QString, ExtraWriter> writers;
    writers.insert(QStringLiteral(".svg"),
                   [g, inputs](const QString& path) { return writeSvg(g->P, inputs(), path); });
    writers.insert(QStringLiteral(".pdf"),
                   [g, inputs](const QString& path) { return writePdf(g->P, inputs(), path); });
    writers.insert(QStringLiteral(".csv"),
                   [g, inputs](const QString& path) { return writeCsv(g->P, inputs(), path); });
    return writers;
}

} // namespace aberly
