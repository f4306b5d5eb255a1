/*
 * The OpenGraphs document stores every overlay by graph number, and each method here forwards to
 * it under the owner's current number. Because the number is read on every call, a renumbered
 * graph keeps its overlays. The document's overlaysChanged signal becomes this object's changed()
 * only when it concerns the owner's number.
 */
#include "GraphOverlays.h"

#include "FileDialogs.h"
#include "GraphWindow.h"
#include "MeasuredData.h"
#include "MsgBoxEx.h"
#include "OpenGraphs.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace aberly {

GraphOverlays::GraphOverlays(GraphWindow* owner)
    : QObject(owner), m_owner(owner), m_graphs(owner->graphs()), m_folder(m_graphs->folder()) {
    connect(m_graphs, &OpenGraphs::overlaysChanged, this, [this](int n) {
        // The signal reaches every graph's overlays, so only this graph's number is passed on.
        if (n == number())
            emit changed();
    });
}

int GraphOverlays::number() const {
    return m_owner->number();
}

void GraphOverlays::addMenuItems(QMenu* view) {
    if (!view->isEmpty())
        view->addSeparator();
    QMenu* graphs = view->addMenu(tr("Overlay"));
    graphs->setObjectName(QStringLiteral("ViewOverlay"));
    graphs->menuAction()->setObjectName(QStringLiteral("ViewOverlayMenu"));
    // The submenu is rebuilt each time it opens, so it lists the graphs open at that moment.
    connect(graphs, &QMenu::aboutToShow, this, [this, graphs] { fillGraphMenu(graphs); });

    m_removeAction = view->addAction(tr("Remove Overlays"));
    m_removeAction->setObjectName(QStringLiteral("ViewRemoveOverlays"));
    m_removeAction->setEnabled(false);
    connect(m_removeAction, &QAction::triggered, this, &GraphOverlays::removeAll);

    view->addSeparator();
    QAction* data = view->addAction(tr("Overlay Data..."));
    data->setObjectName(QStringLiteral("ViewOverlayData"));
    connect(data, &QAction::triggered, this, &GraphOverlays::chooseDataFile);

    m_normaliseAction = view->addAction(tr("Normalise"));
    m_normaliseAction->setObjectName(QStringLiteral("ViewNormalise"));
    m_normaliseAction->setCheckable(true);
    connect(m_normaliseAction, &QAction::toggled, this, &GraphOverlays::setNormalise);

    // Remove Overlays is enabled only while the document holds an overlay for this graph.
    connect(this, &GraphOverlays::changed, this,
            [this] { m_removeAction->setEnabled(!isEmpty()); });
}

bool GraphOverlays::isOpenGraph(const GraphWindow* g) {
    // An open graph has a number above 0 and is shown; any other graph is never overlaid.
    return g && g->number() > 0 && g->isVisible();
}

bool GraphOverlays::addGraph(const GraphWindow* source) {
    // Live: every new drawing of the source replots this graph, until either is closed.
    return source != m_owner && isOpenGraph(source) &&
           m_graphs->addGraphOverlay(number(), source->number());
}

void GraphOverlays::removeGraph(const GraphWindow* source) {
    if (source && source->number() > 0)
        m_graphs->removeGraphOverlay(number(), source->number());
}

bool GraphOverlays::isOverlaid(const GraphWindow* source) const {
    return source && source->number() > 0 && m_graphs->isOverlaid(number(), source->number());
}

QString GraphOverlays::addDataFile(const QString& path) {
    MeasuredDataResult read = readMeasuredDataFile(path);
    if (!read.error.isEmpty())
        return tr("%1. Nothing was drawn.").arg(read.error);
    const QString name = QFileInfo(path).fileName();
    addSeries(name, std::move(read.series));
    // A file with a CTF fit gives a second overlay labelled after the same file name.
    if (!read.fit.k.empty()) // a rotational-average file: its CTF fit beside the average
        addSeries(tr("%1 (CTF fit)").arg(name), std::move(read.fit));
    return QString();
}

void GraphOverlays::addSeries(const QString& label, MeasuredSeries series) {
    m_graphs->addDataOverlay(number(), label, std::move(series));
}

void GraphOverlays::removeAll() {
    m_graphs->removeOverlays(number());
}

void GraphOverlays::setNormalise(bool on) {
    // Setting the check emits toggled, which calls this method again; by then the check equals on,
    // so the nesting stops after one level.
    if (m_normaliseAction && m_normaliseAction->isChecked() != on)
        m_normaliseAction->setChecked(on); // comes back here through toggled
    m_graphs->setNormalise(number(), on);
}

bool GraphOverlays::normalise() const {
    return m_graphs->normalise(number());
}

bool GraphOverlays::isEmpty() const {
    return !m_graphs->hasOverlays(number());
}

std::vector<PlotOverlay> GraphOverlays::forDrawing() const {
    return m_graphs->overlaysForDrawing(number());
}

void GraphOverlays::fillGraphMenu(QMenu* menu) {
    menu->clear();
    // Graphs are numbered from 1 up to the document's count, and the owner's own number is
    // skipped.
    for (int n = 1; n <= m_graphs->count(); ++n) {
        if (n == number())
            continue;
        QAction* a = menu->addAction(m_graphs->label(n));
        a->setObjectName(QStringLiteral("ViewOverlayGraph%1").arg(n));
        a->setCheckable(true);
        // Each check mark is read from the document when the menu opens.
        a->setChecked(m_graphs->isOverlaid(number(), n));
        connect(a, &QAction::triggered, this, [this, n](bool on) {
            if (on)
                m_graphs->addGraphOverlay(number(), n);
            else
                m_graphs->removeGraphOverlay(number(), n);
        });
    }
    if (menu->isEmpty())
        menu->addAction(tr("No other graph is open"))->setEnabled(false);
}

void GraphOverlays::chooseDataFile() {
    const QString path =
        askOpenFile(m_owner, tr("Overlay Data"), m_folder,
                    {tr("Data files (*.txt *.dat *.csv *.tsv *.xy)"), tr("All files (*)")});
    if (path.isEmpty())
        return;
    // The folder is kept even when the file then fails to read.
    m_folder = QFileInfo(path).absolutePath();
    const QString error = addDataFile(path);
    if (!error.isEmpty())
        showMessage(m_owner, error);
}

} // namespace aberly
