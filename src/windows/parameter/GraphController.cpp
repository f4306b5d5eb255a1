#include "GraphController.h"

#include "AberlyCommon.h"
#include "DialogReturn.h"
#include "GraphWindow.h"
#include "MsgBoxEx.h"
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

GraphController::GraphController(ParameterWindow* window) : QObject(window), m_window(window) {}

GraphController::~GraphController() {
    for (int n = m_view.size() - 1; n >= 1; --n)
        delete m_view.at(n);
}

bool GraphController::redrawAvailable() const {
    const GraphWindow* driven = m_frmNumber > 0 ? m_view.at(m_frmNumber) : nullptr;
    return driven && driven->isVisible() && !m_redrawHeld;
}

GraphWindow* GraphController::createGraph(int n) {
    GraphWindow* w = m_view.CreatView(n, m_window);
    connect(w, &GraphWindow::sizeCorrected, m_window, &ParameterWindow::applySizeCorrection);
    connect(w, &GraphWindow::activated, this, [this, w] {
        // A graph's values come in when a person brings it forward, not when the focus merely
        // passes over it as a dialog closes.
        if (!DialogReturn::instance().returning())
            restoreForm(w);
    });
    connect(w, &GraphWindow::stepped, this, [this, w] { restoreForm(w); });
    connect(w, &GraphWindow::closed, this, [this, w] { graphClosed(w); });
    return w;
}

DrawInputs GraphController::drawInputs() const {
    DrawInputs in;
    in.screen = ParameterWindow::screenSize();
    in.defocusSign = m_window->GetDefocusSign();
    in.currentStyles = m_settings.styles;
    return in;
}

void GraphController::captureForm(GraphWindow* graph) {
    ParameterForm f = m_window->form();
    const bool envelope = f.chkEnv;
    aberly::captureForm(f, graph->P);
    if (f.chkEnv != envelope)
        m_window->setEnvelopeChecked(f.chkEnv);
}

void GraphController::restoreForm(GraphWindow* graph) {
    ParameterForm f = m_window->form();
    aberly::restoreForm(graph->P, f);
    SetfrmNumber(graph->graphNumber);
    m_window->applyForm(f);
    m_redrawHeld = false; // the window shows the graph's values again
    m_window->checkInputs();
}

void GraphController::Moveform(GraphWindow* graph) {
    // A place past the screen's edge is moved back inside; the later window still lies on top.
    placeInsideScreen(graph, ParameterWindow::cascadePlace(graphCount()));
}

bool GraphController::drawableValues(GraphWindow* graph) {
    const QString why = ParameterDocument::valuesRefusal(graph->P);
    if (why.isEmpty())
        return true;
    showMessage(m_window, tr("%1 Nothing was drawn.").arg(why));
    return false;
}

void GraphController::drawNewGraph() {
    const int n = graphCount() + 1;
    const int driven = m_frmNumber;
    SetfrmNumber(n);
    GraphWindow* w = createGraph(n);
    w->P.outOfmemory = false;
    captureForm(w);
    if (!drawableValues(w) || !w->drawGraph(Drawing::First)) {
        m_view.release(n);    // the next Draw gets the same number
        SetfrmNumber(driven); // and Redraw still drives the graph it drove
        m_window->checkInputs();
        return;
    }
    captureForm(w);
    Moveform(w);
    m_redrawHeld = false;
    w->show();
    w->SavedData = false;
    w->SetModified(true);
    w->activateWindow();
    w->raise();
}

void GraphController::redrawGraph() {
    GraphWindow* w = m_view.at(m_frmNumber);
    if (!w || !w->isVisible() || m_frmNumber == 0)
        return;
    w->P.outOfmemory = false;
    const PlotParameters before = w->P;
    captureForm(w);
    if (!drawableValues(w)) {
        w->P = before; // the graph keeps the values it was drawn with
        return;
    }
    if (!w->drawGraph(Drawing::Again))
        return;
    captureForm(w);
    w->SavedData = false;
    w->SetModified(true);
    w->activateWindow();
    w->raise();
}

void GraphController::graphClosed(GraphWindow* graph) {
    m_view.shiftdown_frmnumber(graph->graphNumber);
    m_window->activateWindow();
    if (graphCount() == 0) {
        const QString defaultFile =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("default"));
        ParameterDocument document(m_window->form(), m_settings);
        QString error;
        if (QFileInfo(defaultFile).isFile() && document.readFile(defaultFile, error)) {
            setDisplaySettings(document.settings());
            m_window->applyForm(document.form());
        }
    }
    const int m = AberlyCommon().GetFrontMostFrmOriginNumber();
    if (m > 0)
        restoreForm(m_view.at(m)); // the front-most graph takes over; its values are shown
    else
        m_window->checkInputs();
    emit graphsChanged();
}

void GraphController::CloseAllGraph() {
    const QList<QWidget*> windows = WindowOrder::instance().frontToBack();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        auto* graph = qobject_cast<GraphWindow*>(*it);
        if (graph && graph->graphNumber > 0 && graph->isVisible())
            graph->close();
    }
}

bool GraphController::savedInPlace(int graphNumber) const {
    const GraphWindow* graph = m_view.at(graphNumber);
    return graph ? graph->SavedData : m_formSaved;
}

void GraphController::markSaved(int graphNumber) {
    if (GraphWindow* graph = m_view.at(graphNumber))
        graph->SavedData = true;
    else
        m_formSaved = true;
}

DisplaySettings GraphController::settingsToSave(int graphNumber) const {
    DisplaySettings settings = m_settings;
    if (const GraphWindow* graph = m_view.at(graphNumber))
        settings.styles = graph->P.styles;
    return settings;
}

} // namespace aberly
