#pragma once
// The parameter window's graphs: the open graphs document (OpenGraphs) and a graph window for
// each of its graphs, the one the window drives, Draw and Redraw, the transfer of values between
// the window and a graph, and what follows when a graph closes. It also holds the display
// settings the next Draw takes.

#include "DisplaySettings.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace aberly {

class ParameterWindow;
class GraphWindow;
class OpenGraphs;
struct PlotParameters;

class GraphController : public QObject {
    Q_OBJECT
public:
    explicit GraphController(ParameterWindow* window);
    ~GraphController() override;

    // Draw (a new graph) and Redraw (the driven graph), from the window's values.
    void drawNewGraph();
    void redrawGraph();
    // Closes every open graph, the back-most first.
    void closeAllGraphs();

    OpenGraphs& graphs() const { return *m_graphs; }
    // The window of graph n (1 and up), or null.
    GraphWindow* graphWindow(int n) const;
    // The graph whose values the parameter window shows and Redraw draws (0: none).
    int drivenGraph() const { return m_drivenGraph; }
    void setDrivenGraph(int n) { m_drivenGraph = n; }
    int graphCount() const;
    // True while the window drives an open graph and shows its values (or the user's edits).
    bool redrawAvailable() const;
    // Opening a file holds Redraw until a graph comes forward, a Draw or the user's next edit.
    void holdRedraw() { m_redrawHeld = true; }
    void releaseRedraw() { m_redrawHeld = false; }

    // The transfer between the window and a graph window.
    void captureForm(GraphWindow* graph);
    void restoreForm(GraphWindow* graph);

    // The display settings the next Draw takes, and that Save writes while no graph is driven.
    const DisplaySettings& displaySettings() const { return m_settings; }
    void setDisplaySettings(const DisplaySettings& settings) { m_settings = settings; }
    // Whether the set Save writes for graph n (the window's own when there is no graph n) is
    // tied to its file; marking it so with that file; the line styles it writes.
    bool savedInPlace(int graphNumber) const;
    void markSaved(int graphNumber, const QString& path);
    void setFormSaved(bool saved) { m_formSaved = saved; }
    bool formSaved() const { return m_formSaved; }
    DisplaySettings settingsToSave(int graphNumber) const;

    // The closing sequence of a graph window after its close was allowed.
    void graphClosed();

private:
    GraphWindow* createGraph(int n);
    void placeNewGraph(GraphWindow* graph, int openBefore);
    // Takes the window's values into record (and the envelope box's verdict back).
    void captureInto(PlotParameters& record);
    // False, after a message naming the value (and its range), when the captured values can't
    // be drawn.
    bool drawableValues(const PlotParameters& record);

    ParameterWindow* m_window;
    OpenGraphs* m_graphs;
    std::vector<QPointer<GraphWindow>> m_windows; // the window of graph n at n - 1
    DisplaySettings m_settings;
    int m_drivenGraph = 0;
    // The values shown without a driven graph are those of the tied file (Save writes in place).
    bool m_formSaved = false;
    bool m_redrawHeld = false;
};

} // namespace aberly
