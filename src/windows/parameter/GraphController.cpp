/*
 * Runs Draw and Redraw for the parameter window and keeps a graph window for each graph of the
 * open graphs document. m_windows follows the document's numbering: graphAdded and graphRemoved
 * insert or erase the slot at n − 1, and createGraph fills that slot. Values pass from the window
 * into a graph's record through captureInto and keepRecord, and back through restoreForm, which
 * also makes that graph the driven one. Draw adds a record first, then creates and draws the
 * window, and takes the record out again if the first drawing fails. Closing a graph hands the
 * window to the front-most graph that remains.
 */
#include "GraphController.h"

#include "AberlyCommon.h"
#include "DialogReturn.h"
#include "GraphWindow.h"
#include "MsgBoxEx.h"
#include "OpenGraphs.h"
#include "ParameterDocument.h"
#include "ParameterTransfer.h"
#include "ParameterWindow.h"
#include "PlotRenderer.h"
#include "ScreenPlacement.h"
#include "WindowOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace aberly {

GraphController::GraphController(ParameterWindow* window)
    : QObject(window), m_window(window), m_graphs(new OpenGraphs(this)) {
    // A window for each graph, at its number; numbers follow the document's.
    connect(m_graphs, &OpenGraphs::graphAdded, this,
            [this](int n) { m_windows.insert(m_windows.begin() + (n - 1), nullptr); });
    // Erasing slot n − 1 moves the windows of all later graphs one slot down; the window object
    // itself is not deleted here.
    connect(m_graphs, &OpenGraphs::graphRemoved, this,
            [this](int n) { m_windows.erase(m_windows.begin() + (n - 1)); });
}

// Reverse order deletes the highest-numbered window first; a slot whose window is already gone
// holds a null QPointer, and deleting null does nothing.
GraphController::~GraphController() {
    // The graph windows go first, while the document they show is whole.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        delete it->data();
}

GraphWindow* GraphController::graphWindow(int n) const {
    // Number 0 (no driven graph) and numbers past the vector give null, as does a slot that
    // graphAdded inserted but createGraph has not filled yet.
    if (n < 1 || size_t(n) > m_windows.size())
        return nullptr;
    return m_windows[size_t(n - 1)].data();
}

int GraphController::graphCount() const {
    return m_graphs->count();
}

bool GraphController::redrawAvailable() const {
    // Redraw needs a driven graph that exists and is shown, and no hold from opening a file.
    const GraphWindow* driven = graphWindow(m_drivenGraph);
    return driven && driven->isVisible() && !m_redrawHeld;
}

// The slot n − 1 must already exist, so this runs only after m_graphs->add(n) has emitted
// graphAdded.
GraphWindow* GraphController::createGraph(int n) {
    ParameterWindow* window = m_window;
    GraphWindowHost host;
    host.contentArea = [window] { return window->graphContentArea(); };
    host.quitting = [window] { return window->isQuitting(); };
    auto* w = new GraphWindow(m_graphs, n, host);
    m_windows[size_t(n - 1)] = w;
    connect(w, &GraphWindow::sizeCorrected, m_window, &ParameterWindow::applySizeCorrection);
    connect(w, &GraphWindow::activated, this, [this, w] {
        // A graph's values come in when a person brings it forward, not when the focus merely
        // passes over it as a dialog closes.
        if (!DialogReturn::instance().returning())
            restoreForm(w);
    });
    // Stepping through a graph always brings its values into the window, even while a dialog is
    // closing.
    connect(w, &GraphWindow::stepped, this, [this, w] { restoreForm(w); });
    connect(w, &GraphWindow::closed, this, &GraphController::graphClosed);
    return w;
}

void GraphController::captureInto(PlotParameters& record) {
    // The form is read once; its envelope verdict is remembered so a change made by captureForm
    // can be detected.
    ParameterForm f = m_window->form();
    const bool envelope = f.chkEnv;
    aberly::captureForm(f, record);
    // Only a changed verdict is written back, which leaves the box alone in the usual case.
    if (f.chkEnv != envelope)
        m_window->setEnvelopeChecked(f.chkEnv);
}

void GraphController::captureForm(GraphWindow* graph) {
    const int n = graph->number();
    // The graph's stored record is the starting point, so whatever captureInto leaves untouched
    // keeps its stored value.
    PlotParameters record = m_graphs->record(n);
    captureInto(record);
    m_graphs->keepRecord(n, record);
}

void GraphController::restoreForm(GraphWindow* graph) {
    // The window's current form is the base, so anything the graph's record does not restore keeps
    // the window's value.
    ParameterForm f = m_window->form();
    aberly::restoreForm(graph->record(), f);
    setDrivenGraph(graph->number());
    m_window->applyForm(f);
    m_redrawHeld = false; // the window shows the graph's values again
    // Runs last, after the graph's values are applied and Redraw is released.
    m_window->checkInputs();
}

void GraphController::placeNewGraph(GraphWindow* graph, int openBefore) {
    // A place past the screen's edge is moved back inside; the later window still lies on top.
    placeInsideScreen(graph, ParameterWindow::cascadePlace(openBefore));
}

bool GraphController::drawableValues(const PlotParameters& record) {
    // An empty refusal means the values can be drawn; otherwise the text names the value and its
    // range.
    const QString why = ParameterDocument::valuesRefusal(record);
    if (why.isEmpty())
        return true;
    // The message reads as the refusal followed by "Nothing was drawn.".
    showMessage(m_window, tr("%1 Nothing was drawn.").arg(why));
    return false;
}

void GraphController::drawNewGraph() {
    // The count before adding decides the cascade place: with two graphs open the new window takes
    // the third place.
    const int openBefore = graphCount();
    const int driven = m_drivenGraph;
    // While the values are captured, the driven number already names the graph about to be added.
    setDrivenGraph(openBefore + 1);
    PlotParameters record;
    record.outOfmemory = false;
    captureInto(record);
    record.styles = m_settings.styles; // what the first drawing takes
    if (!drawableValues(record)) {
        setDrivenGraph(driven); // Redraw still drives the graph it drove
        m_window->checkInputs();
        return;
    }
    // The document hands out the number; the driven graph is set to it in case it differs from
    // openBefore + 1.
    const int n = m_graphs->add(record);
    setDrivenGraph(n);
    GraphWindow* w = createGraph(n);
    // On a failed first drawing, removing the record emits graphRemoved, which erases the slot
    // createGraph filled; the window is deleted later, once control is back in the event loop.
    if (!w->drawGraph(Drawing::First)) {
        m_graphs->remove(n); // the next Draw gets the same number
        w->deleteLater();
        setDrivenGraph(driven);
        m_window->checkInputs();
        return;
    }
    // After a successful drawing the values are captured again and stored as the graph's record.
    captureForm(w);
    placeNewGraph(w, openBefore);
    m_redrawHeld = false;
    w->show();
    // A new graph is tied to no file, so savedInPlace is false for it until it is saved.
    m_graphs->setFilePath(n, QString());
    w->setModified(true);
    w->activateWindow();
    w->raise();
}

void GraphController::redrawGraph() {
    GraphWindow* w = graphWindow(m_drivenGraph);
    if (!w || !w->isVisible() || m_drivenGraph == 0)
        return;
    const int n = m_drivenGraph;
    PlotParameters record = m_graphs->record(n);
    record.outOfmemory = false;
    captureInto(record);
    // The record taken here is not stored when the values are refused.
    if (!drawableValues(record))
        return; // the graph keeps the values it was drawn with
    m_graphs->keepRecord(n, record);
    // When the drawing fails, the record just kept stays stored, and the file path and modified
    // mark are left as they were.
    if (!w->drawGraph(Drawing::Again))
        return;
    captureForm(w);
    // A redrawn graph no longer matches its file, so Save no longer writes in place.
    m_graphs->setFilePath(n, QString());
    w->setModified(true);
    w->activateWindow();
    w->raise();
}

void GraphController::graphClosed() {
    m_window->activateWindow();
    if (graphCount() == 0) {
        // The "default" file is looked for in the program's own directory, and only when the last
        // graph has closed.
        const QString defaultFile =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("default"));
        ParameterDocument document(m_window->form(), m_settings);
        QString error;
        // A missing file or a failed read leaves the window's values as they are.
        if (QFileInfo(defaultFile).isFile() && document.readFile(defaultFile, error)) {
            setDisplaySettings(document.settings());
            m_window->applyForm(document.form());
        }
    }
    // Only a positive number that has a window here is restored; otherwise the inputs are checked
    // against the window's own values.
    const int m = AberlyCommon().frontMostGraphNumber();
    if (m > 0 && graphWindow(m))
        restoreForm(graphWindow(m)); // the front-most graph takes over; its values are shown
    else
        m_window->checkInputs();
}

void GraphController::closeAllGraphs() {
    const QList<QWidget*> windows = WindowOrder::instance().frontToBack();
    // frontToBack is walked from its end, so the back-most graph closes first.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        auto* graph = qobject_cast<GraphWindow*>(*it);
        if (graph && graph->number() > 0 && graph->isVisible())
            graph->close();
    }
}

bool GraphController::savedInPlace(int graphNumber) const {
    // With graph 2 open and saved to a file this is true; with no graph 2 the window's own flag
    // answers.
    if (m_graphs->contains(graphNumber))
        return !m_graphs->filePath(graphNumber).isEmpty();
    return m_formSaved;
}

void GraphController::markSaved(int graphNumber, const QString& path) {
    if (m_graphs->contains(graphNumber))
        m_graphs->setFilePath(graphNumber, path);
    else
        m_formSaved = true;
}

DisplaySettings GraphController::settingsToSave(int graphNumber) const {
    // A copy of the window's settings, with the line styles taken from graph n's record when that
    // graph exists.
    DisplaySettings settings = m_settings;
    if (m_graphs->contains(graphNumber))
        settings.styles = m_graphs->record(graphNumber).styles;
    return settings;
}

} // namespace aberly
