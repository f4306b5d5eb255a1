#pragma once
// The overlays of one graph window as the View menu shows and chooses them: other open graphs
// (followed as they are redrawn, closed and renumbered) and measured-data files. The document
// (OpenGraphs) holds what is overlaid; the window draws what forDrawing() gives and replots on
// changed().

#include "MeasuredSeries.h"
#include "PlotOverlay.h"

#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QMenu;

namespace aberly {

class GraphWindow;
class OpenGraphs;

class GraphOverlays : public QObject {
    Q_OBJECT
public:
    explicit GraphOverlays(GraphWindow* owner);

    // Adds Overlay (a submenu of the other open graphs), Remove Overlays, Overlay Data... and
    // Normalise to a View menu.
    void addMenuItems(QMenu* view);

    // Overlays another open graph; false when it is this graph, not open or already overlaid.
    bool addGraph(const GraphWindow* source);
    // Takes one open graph's overlay away.
    void removeGraph(const GraphWindow* source);
    bool isOverlaid(const GraphWindow* source) const;
    // Reads a measured-data file and overlays it; returns an empty text, or the message that
    // says why nothing was drawn (also shown to the user when asked from the menu).
    QString addDataFile(const QString& path);
    // Overlays measured values given here rather than read from a file (a fit's averages).
    void addSeries(const QString& label, MeasuredSeries series);
    // Remove Overlays: every graph, note and data file.
    void removeAll();
    void setNormalise(bool on);
    bool normalise() const;
    bool isEmpty() const;

    // The series to draw now (the document's overlaysForDrawing of this graph).
    std::vector<PlotOverlay> forDrawing() const;

signals:
    // The overlays changed, or an overlaid graph was redrawn, closed or renumbered.
    void changed();

private:
    static bool isOpenGraph(const GraphWindow* g);
    int number() const;
    void fillGraphMenu(QMenu* menu);
    void chooseDataFile();

    GraphWindow* m_owner;
    OpenGraphs* m_graphs;
    QString m_folder;
    QAction* m_removeAction = nullptr;
    QAction* m_normaliseAction = nullptr;
};

} // namespace aberly
