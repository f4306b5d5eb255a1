#pragma once
// The overlays of one graph window: other open graphs, followed as they are redrawn, closed and
// renumbered, and measured-data files; with the View menu items that choose them. The window
// draws what forDrawing() gives and replots on changed().

#include "MeasuredSeries.h"
#include "PlotOverlay.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace aberly {

class ParameterWindow;
class GraphWindow;

class GraphOverlays : public QObject {
    Q_OBJECT
public:
    GraphOverlays(GraphWindow* owner, ParameterWindow* main);

    // Adds Overlay (a submenu of the other open graphs), Remove Overlays, Overlay Data... and
    // Normalise to a View menu.
    void addMenuItems(QMenu* view);

    // Overlays another open graph; false when it is this graph, not open or already overlaid.
    bool addGraph(GraphWindow* source);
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
    bool normalise() const { return m_normalise; }
    bool isEmpty() const { return m_entries.empty(); }

    // The series to draw now, in the order they were added; a graph's label carries its
    // current number and title, and its record is copied so that nothing refers back to it.
    std::vector<PlotOverlay> forDrawing(int defocusSign) const;

signals:
    // The overlays changed, or an overlaid graph was redrawn, closed or renumbered.
    void changed();

private:
    struct Entry {
        PlotOverlay::Kind kind = PlotOverlay::Kind::Closed;
        QPointer<GraphWindow> source;
        QString label;
        std::shared_ptr<const MeasuredSeries> data;
        int style = 0;
    };

    static QString graphLabel(const GraphWindow* g);
    static bool isOpenGraph(const GraphWindow* g);
    void graphsChanged();
    void fillGraphMenu(QMenu* menu);
    void chooseDataFile();

    GraphWindow* m_owner;
    ParameterWindow* m_main;
    std::vector<Entry> m_entries;
    int m_nextStyle = 0;
    bool m_normalise = false;
    QString m_folder;
    QAction* m_removeAction = nullptr;
    QAction* m_normaliseAction = nullptr;
};

} // namespace aberly
