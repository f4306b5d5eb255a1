/*
 * Provides the shared window shell for views that follow one graph. The constructor puts a canvas
 * on a coloured central widget and connects the document's graphChanged for this graph to
 * follow(). A subclass builds its menus with installMenu(), adds its own controls, and ends its
 * construction with placeBesideGraph(), which sizes and places the window and draws the first
 * picture. follow() takes the graph's record into m_inputs and m_unit, calls inputsTaken() and
 * render(), and render() hands its result to setPicture().
 */
#include "GraphViewWindow.h"

#include "ExportPicture.h"
#include "GraphWindow.h"
#include "OpenGraphs.h"
#include "PictureLabel.h"
#include "PlotCanvas.h"
#include "Printing.h"
#include "ScreenPlacement.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace aberly {

namespace {

constexpr int kGap = 8;            // between the graph and the view beside it
// Each further view of the same graph is offset by this step from the views already open.
const QPoint kCascadeStep(30, 30); // a view beside another of the same graph, as graphs cascade

} // namespace

GraphViewWindow::GraphViewWindow(GraphWindow* graph, const QString& name, const QString& canvasName,
                                 const QColor& ground)
    : QMainWindow(graph, Qt::Window), m_graph(graph) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(name);
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, ground);
    central->setPalette(pal);
    setCentralWidget(central);
    m_canvas = new PlotCanvas(central);
    m_canvas->setObjectName(canvasName);
    // New values of the graph, drawn: the view follows.
    connect(graph->graphs(), &OpenGraphs::graphChanged, this, [this](int n) {
        // graphChanged is sent for every graph, so only this graph's number calls follow().
        if (n == m_graph->number())
            follow();
    });
}

// Static, so a graph window can also use it for its own File and Edit menus.
QMenuBar* GraphViewWindow::installPictureMenu(AppMenu& menu, QMainWindow* window,
                                              const std::function<void()>& save,
                                              const std::function<void()>& copy,
                                              const std::function<const QImage&()>& picture) {
    for (MenuItem off :
         {MenuItem::Open, MenuItem::LoadImage, MenuItem::OpenMicrograph, MenuItem::OpenResults,
          MenuItem::Cut, MenuItem::Paste, MenuItem::Clear, MenuItem::Preferences})
        menu.setEnabled(off, false);
    menu.addHandler(MenuItem::Close, [window] { window->close(); });
    menu.addHandler(MenuItem::Save, save);
    menu.addHandler(MenuItem::SaveAs, save);
    menu.addHandler(MenuItem::PageSetup, [window] { showPageSetup(window); });
    // The picture is fetched only when printing, so it shows whatever the window holds at that
    // moment.
    menu.addHandler(MenuItem::Print, [window, picture] { printPicture(picture(), window); });
    menu.addHandler(MenuItem::Copy, copy);
    menu.addHandler(MenuItem::Preferences, [] {});
    return menu.install(window);
}

QMenuBar* GraphViewWindow::installMenu() {
    return installPictureMenu(
        m_menu, this, [this] { save(); }, [this] { copyToClipboard(); },
        [this]() -> const QImage& {
            // The labelled picture is kept in m_printed because the function hands back a
            // reference, which must still be valid after this lambda returns.
            m_printed = labelledPicture();
            return m_printed;
        });
}

void GraphViewWindow::placeBesideGraph(int initialSide, int minSide) {
    const QRect screen = m_graph->screen() ? m_graph->screen()->availableGeometry() : QRect();
    // Adds up the heights of the menu bar and every tool bar directly on the window, so the
    // picture area is left square.
    int bars = menuBar()->sizeHint().height();
    for (const QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        bars += bar->sizeHint().height();
    int side = initialSide;
    if (screen.isValid())
        side = std::max(minSide, std::min(side, screen.height() - bars - 60));
    resize(side, side + bars);
    // The frame is not known before the window is shown; the graph's serves as its measure.
    const QRect graphFrame = m_graph->frameGeometry();
    const QSize frame = graphFrame.size() - m_graph->size() + size();
    const QPoint first(graphFrame.right() + 1 + kGap, graphFrame.top());
    // Pulls a position left and up until the estimated frame fits on the graph's screen; with no
    // screen known, the position is left as it is.
    const auto inside = [&screen, &frame](QPoint at) {
        if (screen.isValid()) {
            at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - frame.width())));
            at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - frame.height())));
        }
        return at;
    };
    // The graph's other views beside it already: this one cascades from them.
    QList<QPoint> taken;
    for (const GraphViewWindow* other :
         m_graph->findChildren<GraphViewWindow*>(Qt::FindDirectChildrenOnly)) {
        // Only shown views of the same graph count, and this window never counts itself.
        if (other != this && other->isVisible())
            taken << other->pos();
    }
    // Takes the spot beside the graph, the step, the clamp and the positions already taken, and
    // gets back where this view goes.
    const QPoint at = freeCascadePlace(first, kCascadeStep, inside, taken);
    move(at);
    // The first picture is drawn after resize(), so it fits the final size.
    follow();
}

QRect GraphViewWindow::centredSquare(QSize area, int side) {
    // Example: an area of 700 × 500 with side 500 gives the square at (100, 0).
    return {(area.width() - side) / 2, (area.height() - side) / 2, side, side};
}

void GraphViewWindow::setPicture(QImage picture) {
    m_picture = std::move(picture);
    m_canvas->setBackdrop(m_picture);
}

void GraphViewWindow::follow() {
    const OpenGraphs* graphs = m_graph->graphs();
    const int n = m_graph->number();
    // Inputs come from the document's record and defocus sign for this graph's number, not from
    // the window.
    m_inputs = thonInputs(graphs->record(n), graphs->defocusSign(n));
    m_unit = graphs->record(n).units.angstrom ? QStringLiteral("A") : QStringLiteral("nm");
    setWindowTitle(titleFor(m_graph->windowTitle()));
    // The hook runs before render(), so a subclass can prepare from the new inputs before drawing.
    inputsTaken();
    render();
}

void GraphViewWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Each resize makes a new picture for the new size.
    render();
}

QStringList GraphViewWindow::pictureLabel() const {
    return {windowTitle()};
}

QImage GraphViewWindow::labelledPicture() const {
    // Written with the namespace so it calls the free function of the same name, not this member.
    return aberly::labelledPicture(m_picture, pictureLabel());
}

void GraphViewWindow::save() {
    // Saves the labelled picture, starting in the document's folder.
    ExportPicture(this, labelledPicture(), windowTitle(), m_graph->graphs()->folder());
}

void GraphViewWindow::copyToClipboard() {
    QGuiApplication::clipboard()->setImage(labelledPicture());
}

} // namespace aberly
