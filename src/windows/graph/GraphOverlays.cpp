#include "GraphOverlays.h"

#include "FileDialogs.h"
#include "GraphWindow.h"
#include "MeasuredData.h"
#include "MsgBoxEx.h"
#include "ParameterWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace aberly {

GraphOverlays::GraphOverlays(GraphWindow* owner, ParameterWindow* main)
    : QObject(owner), m_owner(owner), m_main(main), m_folder(main->dataFolder()) {
    connect(main, &ParameterWindow::graphsChanged, this, &GraphOverlays::graphsChanged);
}

void GraphOverlays::addMenuItems(QMenu* view) {
    if (!view->isEmpty())
        view->addSeparator();
    QMenu* graphs = view->addMenu(tr("Overlay"));
    graphs->setObjectName(QStringLiteral("ViewOverlay"));
    graphs->menuAction()->setObjectName(QStringLiteral("ViewOverlayMenu"));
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

    connect(this, &GraphOverlays::changed, this,
            [this] { m_removeAction->setEnabled(!m_entries.empty()); });
}

bool GraphOverlays::isOpenGraph(const GraphWindow* g) {
    return g && g->graphNumber > 0 && g->isVisible();
}

QString GraphOverlays::graphLabel(const GraphWindow* g) {
    return tr("#%1 %2").arg(g->graphNumber).arg(g->windowTitle());
}

bool GraphOverlays::addGraph(GraphWindow* source) {
    if (source == m_owner || !isOpenGraph(source) || isOverlaid(source))
        return false;
    Entry e;
    e.kind = PlotOverlay::Kind::Graph;
    e.source = source;
    e.label = graphLabel(source);
    e.style = m_nextStyle++;
    m_entries.push_back(e);
    // Live: every drawing of the source replots this graph. The connection ends with either.
    connect(source, &GraphWindow::redrawn, this, &GraphOverlays::changed, Qt::UniqueConnection);
    emit changed();
    return true;
}

void GraphOverlays::removeGraph(const GraphWindow* source) {
    if (!source)
        return;
    const auto gone = std::remove_if(m_entries.begin(), m_entries.end(), [source](const Entry& e) {
        return e.kind != PlotOverlay::Kind::Data && e.source == source;
    });
    if (gone == m_entries.end())
        return;
    m_entries.erase(gone, m_entries.end());
    disconnect(source, &GraphWindow::redrawn, this, &GraphOverlays::changed);
    emit changed();
}

bool GraphOverlays::isOverlaid(const GraphWindow* source) const {
    return source && std::any_of(m_entries.begin(), m_entries.end(), [source](const Entry& e) {
               return e.kind == PlotOverlay::Kind::Graph && e.source == source;
           });
}

QString GraphOverlays::addDataFile(const QString& path) {
    MeasuredDataResult read = readMeasuredDataFile(path);
    if (!read.error.isEmpty())
        return tr("%1. Nothing was drawn.").arg(read.error);
    const QString name = QFileInfo(path).fileName();
    addSeries(name, std::move(read.series));
    if (!read.fit.k.empty()) // a rotational-average file: its CTF fit beside the average
        addSeries(tr("%1 (CTF fit)").arg(name), std::move(read.fit));
    return QString();
}

void GraphOverlays::addSeries(const QString& label, MeasuredSeries series) {
    Entry e;
    e.kind = PlotOverlay::Kind::Data;
    e.label = label;
    e.data = std::make_shared<const MeasuredSeries>(std::move(series));
    e.style = m_nextStyle++;
    m_entries.push_back(std::move(e));
    emit changed();
}

void GraphOverlays::removeAll() {
    for (const Entry& e : m_entries) {
        if (e.source)
            disconnect(e.source.data(), &GraphWindow::redrawn, this, &GraphOverlays::changed);
    }
    m_entries.clear();
    m_nextStyle = 0;
    emit changed();
}

void GraphOverlays::setNormalise(bool on) {
    if (m_normaliseAction && m_normaliseAction->isChecked() != on)
        m_normaliseAction->setChecked(on); // comes back here through toggled
    if (m_normalise == on)
        return;
    m_normalise = on;
    if (std::any_of(m_entries.begin(), m_entries.end(),
                    [](const Entry& e) { return e.kind == PlotOverlay::Kind::Data; }))
        emit changed();
}

std::vector<PlotOverlay> GraphOverlays::forDrawing(int defocusSign) const {
    std::vector<PlotOverlay> out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries) {
        PlotOverlay o;
        o.kind = e.kind;
        o.style = e.style;
        o.label = e.label;
        if (e.kind == PlotOverlay::Kind::Graph) {
            if (!isOpenGraph(e.source)) {
                o.kind = PlotOverlay::Kind::Closed; // not yet told; never read a closed window
                o.label = tr("%1: closed").arg(e.label);
            } else {
                o.label = graphLabel(e.source);
                o.graph = overlaySource(e.source->P);
                o.defocusSign = defocusSign;
            }
        } else if (e.kind == PlotOverlay::Kind::Data) {
            o.data = e.data;
            o.normalise = m_normalise;
        }
        out.push_back(std::move(o));
    }
    return out;
}

void GraphOverlays::graphsChanged() {
    bool follows = false;
    for (Entry& e : m_entries) {
        if (e.kind != PlotOverlay::Kind::Graph)
            continue;
        follows = true;
        if (isOpenGraph(e.source)) {
            e.label = graphLabel(e.source); // renumbered, perhaps
            continue;
        }
        // Closed: the overlay goes, a note naming it as it was last shown takes its place.
        if (e.source) {
            e.label = graphLabel(e.source); // hidden, not yet gone: number and title stand
            disconnect(e.source.data(), &GraphWindow::redrawn, this, &GraphOverlays::changed);
        }
        e.kind = PlotOverlay::Kind::Closed;
        e.label = tr("%1: closed").arg(e.label);
        e.source = nullptr;
    }
    if (follows)
        emit changed();
}

void GraphOverlays::fillGraphMenu(QMenu* menu) {
    menu->clear();
    GraphRegistry& view = m_main->View();
    for (int n = 1; n < view.size(); ++n) {
        GraphWindow* g = view.at(n);
        if (g == m_owner || !isOpenGraph(g))
            continue;
        QAction* a = menu->addAction(graphLabel(g));
        a->setObjectName(QStringLiteral("ViewOverlayGraph%1").arg(n));
        a->setCheckable(true);
        a->setChecked(isOverlaid(g));
        const QPointer<GraphWindow> source(g);
        connect(a, &QAction::triggered, this, [this, source](bool on) {
            if (!isOpenGraph(source))
                return;
            if (on)
                addGraph(source);
            else
                removeGraph(source);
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
    m_folder = QFileInfo(path).absolutePath();
    const QString error = addDataFile(path);
    if (!error.isEmpty())
        showMessage(m_owner, error);
}

} // namespace aberly
