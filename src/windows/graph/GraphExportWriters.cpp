#include "GraphExportWriters.h"

#include "CsvExport.h"
#include "GraphWindow.h"
#include "VectorExport.h"

namespace aberly {

QHash<QString, ExtraWriter> graphExtraWriters(const GraphWindow& graph) {
    const GraphWindow* g = &graph;
    // Each paints or lists the frame and samples the picture was painted from, with the
    // overlays as the picture shows them.
    QHash<QString, ExtraWriter> writers;
    writers.insert(QStringLiteral(".svg"),
                   [g](const QString& path) { return writeSvg(g->record(), g->drawnOverlays(), path); });
    writers.insert(QStringLiteral(".pdf"),
                   [g](const QString& path) { return writePdf(g->record(), g->drawnOverlays(), path); });
    writers.insert(QStringLiteral(".csv"),
                   [g](const QString& path) { return writeCsv(g->record(), g->drawnOverlays(), path); });
    return writers;
}

} // namespace aberly
