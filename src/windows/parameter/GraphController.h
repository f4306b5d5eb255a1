#pragma once
// The parameter window's graphs: the registry of graph windows, the one the window drives, Draw
// and Redraw, the transfer of values between the window and a graph, and what follows when a
// graph closes. It also holds the display settings the next Draw takes.

#include "DisplaySettings.h"
#include "GraphRegistry.h"

#include <QObject>

namespace aberly {

class ParameterWindow;
class GraphWindow;
struct DrawInputs;

class GraphController : public QObject {
    Q_OBJECT
public:
    explicit GraphController(ParameterWindow* window);
    ~GraphController() override;

    // Draw (a new graph) and Redraw (the driven graph), from the window's values.
    void drawNewGraph();
    void redrawGraph();
    // Closes every open graph, the back-most first.
    void CloseAllGraph();

    int frmNumber() const { return m_frmNumber; }
    void SetfrmNumber(int n) { m_frmNumber = n; }
    GraphRegistry& View() { return m_view; }
    int graphCount() const { return m_view.graphCount(); }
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
    // Whether the set Save writes for graph n (the window's own when that place is empty) is
    // tied to its file; marking it so; the line styles it writes.
    bool savedInPlace(int graphNumber) const;
    void markSaved(int graphNumber);
    void setFormSaved(bool saved) { m_formSaved = saved; }
    bool formSaved() const { return m_formSaved; }
    DisplaySettings settingsToSave(int graphNumber) const;

    // What a graph's drawing needs from the window.
    DrawInputs drawInputs() const;

    // The closing sequence of a graph window after its close was allowed.
    void graphClosed(GraphWindow* graph);

signals:
    // A graph window was closed and the later ones renumbered.
    void graphsChanged();

private:
    GraphWindow* createGraph(int n);
    void Moveform(GraphWindow* graph);
    // False, after a message naming the value (and its range), when the captured values can't
    // be drawn.
    bool drawableValues(GraphWindow* graph);

    ParameterWindow* m_window;
    GraphRegistry m_view;
    DisplaySettings m_settings;
    int m_frmNumber = 0;
    // The values shown without a driven graph are those of the tied file (Save writes in place).
    bool m_formSaved = false;
    bool m_redrawHeld = false;
};

} // namespace aberly
