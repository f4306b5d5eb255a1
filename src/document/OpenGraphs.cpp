/*
 * Keeps the open graphs as a vector of owned Graph records, addressed from outside by a 1-based
 * number and inside by an id from a counter that only grows. Overlays of another graph store that
 * id rather than a number, so they keep pointing at the right graph when earlier graphs are
 * removed and the rest renumber. numberOf turns an id back into the current number whenever a
 * signal is emitted or an overlay drawn. add, remove, setRecord and the overlay setters emit
 * signals, while the title, file and modified setters and keepRecord emit none.
 */
#include "OpenGraphs.h"

#include "ParameterDocument.h"
#include "PlotRenderer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace aberly {

OpenGraphs::OpenGraphs(QObject* parent) : QObject(parent) {}

OpenGraphs::~OpenGraphs() = default;

OpenGraphs::Graph* OpenGraphs::graph(int n) {
    // Graph n lives at index n - 1, so graph 1 is m_graphs[0]; an out-of-range n gives null
    // instead of indexing past the vector.
    return contains(n) ? m_graphs[size_t(n - 1)].get() : nullptr;
}

const OpenGraphs::Graph* OpenGraphs::graph(int n) const {
    return contains(n) ? m_graphs[size_t(n - 1)].get() : nullptr;
}

// A linear search that returns 0 when no open graph has the id, a number contains() rejects, so
// callers can test it as false.
int OpenGraphs::numberOf(uint64_t id) const {
    for (size_t i = 0; i < m_graphs.size(); ++i) {
        if (m_graphs[i]->id == id)
            return int(i) + 1;
    }
    return 0;
}

int OpenGraphs::add(const PlotParameters& record) {
    auto g = std::make_unique<Graph>();
    // Ids start at 1 and are never reused, which leaves 0 free to mean no graph in
    // Overlay::source.
    g->id = m_nextId++;
    g->record = record;
    g->title = plotWindowTitle(record);
    g->defocusSign = m_defocusSign;
    m_graphs.push_back(std::move(g));
    // The new graph is last, so its number is the new count, e.g. 3 after two graphs were open.
    const int n = count();
    Q_EMIT graphAdded(n);
    return n;
}

int OpenGraphs::add(const LoadedPlot& plot) {
    auto g = std::make_unique<Graph>();
    g->id = m_nextId++;
    g->record = plot.p;
    g->title = plotWindowTitle(plot.p);
    g->defocusSign = plot.in.defocusSign;
    g->filePath = plot.file;
    m_graphs.push_back(std::move(g));
    const int n = count();
    Q_EMIT graphAdded(n);
    return n;
}

QString OpenGraphs::label(int n) const {
    const Graph* g = graph(n);
    return g ? tr("#%1 %2").arg(n).arg(g->title) : QString();
}

void OpenGraphs::remove(int n) {
    if (!contains(n))
        return;
    // The id and label are read before the erase, because afterwards n names the graph that
    // followed.
    const uint64_t id = m_graphs[size_t(n - 1)]->id;
    const QString was = label(n); // the number and title it was last shown with
    m_graphs.erase(m_graphs.begin() + (n - 1));
    Q_EMIT graphRemoved(n);
    // Every graph with any graph overlay is told, not only those overlaying the removed one, since
    // overlay labels carry current numbers and those shift down after the erase.
    std::vector<uint64_t> followers;
    for (const auto& g : m_graphs) {
        bool follows = false;
        for (Overlay& o : g->overlays) {
            if (o.kind != PlotOverlay::Kind::Graph)
                continue;
            follows = true;
            // E.g. removing #2 "Foo" turns its overlay elsewhere into a Closed note "#2 Foo:
            // closed" with source 0, so no later id matches it.
            if (o.source == id) {
                o.kind = PlotOverlay::Kind::Closed;
                o.label = tr("%1: closed").arg(was);
                o.source = 0;
            }
        }
        if (follows)
            followers.push_back(g->id);
    }
    for (uint64_t f : followers) {
        if (const int m = numberOf(f))
            Q_EMIT overlaysChanged(m);
    }
}

const PlotParameters& OpenGraphs::record(int n) const {
    // A static empty record keeps the returned reference valid when n is out of range.
    static const PlotParameters none;
    const Graph* g = graph(n);
    return g ? g->record : none;
}

void OpenGraphs::setRecord(int n, const PlotParameters& record) {
    Graph* g = graph(n);
    if (!g)
        return;
    g->record = record;
    const uint64_t id = g->id;
    Q_EMIT graphChanged(n);
    // Graphs overlaying this one must redraw, as overlaysForDrawing copies its record afresh each
    // time.
    tellFollowers(id);
}

void OpenGraphs::keepRecord(int n, const PlotParameters& record) {
    if (Graph* g = graph(n))
        g->record = record;
}

void OpenGraphs::tellFollowers(uint64_t id) {
    std::vector<uint64_t> followers;
    for (const auto& g : m_graphs) {
        // Closed notes carry source 0 and a different kind, so only live overlays of this graph
        // match.
        if (std::any_of(g->overlays.begin(), g->overlays.end(), [id](const Overlay& o) {
                return o.kind == PlotOverlay::Kind::Graph && o.source == id;
            }))
            followers.push_back(g->id);
    }
    for (uint64_t f : followers) {
        if (const int m = numberOf(f))
            Q_EMIT overlaysChanged(m);
    }
}

QString OpenGraphs::title(int n) const {
    const Graph* g = graph(n);
    return g ? g->title : QString();
}

void OpenGraphs::setTitle(int n, const QString& title) {
    if (Graph* g = graph(n))
        g->title = title;
}

QString OpenGraphs::voltageText(int n) const {
    const Graph* g = graph(n);
    return g ? g->record.voltageText : QString();
}

int OpenGraphs::defocusSign(int n) const {
    const Graph* g = graph(n);
    // Out of range, the document's own sign is given.
    return g ? g->defocusSign : m_defocusSign;
}

void OpenGraphs::setDefocusSign(int sign) {
    m_defocusSign = sign;
    // The sign goes to every open graph as well as to later ones.
    for (const auto& g : m_graphs)
        g->defocusSign = sign;
}

QString OpenGraphs::filePath(int n) const {
    const Graph* g = graph(n);
    return g ? g->filePath : QString();
}

void OpenGraphs::setFilePath(int n, const QString& path) {
    if (Graph* g = graph(n))
        g->filePath = path;
}

bool OpenGraphs::isModified(int n) const {
    const Graph* g = graph(n);
    return g && g->modified;
}

void OpenGraphs::setModified(int n, bool modified) {
    if (Graph* g = graph(n))
        g->modified = modified;
}

void OpenGraphs::setFolders(const QString& tiedFile, const QString& dataFolder) {
    m_tiedFile = tiedFile;
    m_dataFolder = dataFolder;
}

QString OpenGraphs::folder() const {
    const QFileInfo tied(m_tiedFile);
    // A default file name or a tied file whose folder is gone falls back to the data folder.
    if (!m_tiedFile.isEmpty() && !ParameterDocument::isDefaultFileName(m_tiedFile) &&
        tied.absoluteDir().exists())
        return tied.absolutePath();
    return m_dataFolder;
}

DrawInputs OpenGraphs::drawInputs(int n, QSize screen) const {
    DrawInputs in;
    in.screen = screen;
    in.defocusSign = defocusSign(n);
    // A graph is added with the styles its first drawing takes.
    in.currentStyles = record(n).styles;
    in.overlays = overlaysForDrawing(n);
    return in;
}

LoadedPlot OpenGraphs::plot(int n, QSize screen) const {
    LoadedPlot out;
    out.file = filePath(n);
    out.p = record(n);
    out.in = drawInputs(n, screen);
    return out;
}

bool OpenGraphs::addGraphOverlay(int n, int source) {
    Graph* g = graph(n);
    // isOverlaid rejects a second overlay of the same source.
    if (!g || source == n || !contains(source) || isOverlaid(n, source))
        return false;
    Overlay o;
    o.kind = PlotOverlay::Kind::Graph;
    o.source = m_graphs[size_t(source - 1)]->id;
    o.label = label(source);
    // Styles count up per graph and are only reset by removeOverlays, so removing one overlay does
    // not hand its style to the next.
    o.style = g->nextStyle++;
    g->overlays.push_back(o);
    Q_EMIT overlaysChanged(n);
    return true;
}

bool OpenGraphs::removeGraphOverlay(int n, int source) {
    Graph* g = graph(n);
    if (!g || !contains(source))
        return false;
    const uint64_t id = m_graphs[size_t(source - 1)]->id;
    // remove_if moves the kept overlays forward; gone marks where the removed ones begin, and
    // equals end() when nothing matched.
    const auto gone =
        std::remove_if(g->overlays.begin(), g->overlays.end(), [id](const Overlay& o) {
            return o.kind != PlotOverlay::Kind::Data && o.source == id;
        });
    if (gone == g->overlays.end())
        return false;
    g->overlays.erase(gone, g->overlays.end());
    Q_EMIT overlaysChanged(n);
    return true;
}

bool OpenGraphs::isOverlaid(int n, int source) const {
    const Graph* g = graph(n);
    if (!g || !contains(source))
        return false;
    const uint64_t id = m_graphs[size_t(source - 1)]->id;
    return std::any_of(g->overlays.begin(), g->overlays.end(), [id](const Overlay& o) {
        return o.kind == PlotOverlay::Kind::Graph && o.source == id;
    });
}

void OpenGraphs::addDataOverlay(int n, const QString& label, MeasuredSeries series) {
    Graph* g = graph(n);
    if (!g)
        return;
    Overlay o;
    o.kind = PlotOverlay::Kind::Data;
    o.label = label;
    // The series is held const and shared, so each PlotOverlay built for drawing refers to it
    // without copying it.
    o.data = std::make_shared<const MeasuredSeries>(std::move(series));
    o.style = g->nextStyle++;
    g->overlays.push_back(std::move(o));
    Q_EMIT overlaysChanged(n);
}

void OpenGraphs::removeOverlays(int n) {
    Graph* g = graph(n);
    if (!g)
        return;
    g->overlays.clear();
    // With no overlays left, styles start again from 0.
    g->nextStyle = 0;
    Q_EMIT overlaysChanged(n);
}

bool OpenGraphs::hasOverlays(int n) const {
    const Graph* g = graph(n);
    return g && !g->overlays.empty();
}

void OpenGraphs::setNormalise(int n, bool on) {
    Graph* g = graph(n);
    if (!g || g->normalise == on)
        return;
    g->normalise = on;
    // Normalise only affects data series, so observers are told only when one is overlaid.
    if (std::any_of(g->overlays.begin(), g->overlays.end(),
                    [](const Overlay& o) { return o.kind == PlotOverlay::Kind::Data; }))
        Q_EMIT overlaysChanged(n);
}

bool OpenGraphs::normalise(int n) const {
    const Graph* g = graph(n);
    return g && g->normalise;
}

std::vector<PlotOverlay> OpenGraphs::overlaysForDrawing(int n) const {
    std::vector<PlotOverlay> out;
    const Graph* g = graph(n);
    if (!g)
        return out;
    out.reserve(g->overlays.size());
    for (const Overlay& e : g->overlays) {
        PlotOverlay o;
        o.kind = e.kind;
        o.style = e.style;
        o.label = e.label;
        if (e.kind == PlotOverlay::Kind::Graph) {
            // Label, record and sign are read from the source as it is now; Closed notes keep
            // their stored label and draw no graph.
            const int source = numberOf(e.source);
            o.label = label(source);
            o.graph = overlaySource(record(source));
            o.defocusSign = defocusSign(source);
        } else if (e.kind == PlotOverlay::Kind::Data) {
            o.data = e.data;
            o.normalise = g->normalise;
        }
        out.push_back(std::move(o));
    }
    return out;
}

} // namespace aberly
