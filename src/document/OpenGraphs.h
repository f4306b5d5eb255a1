#pragma once
// The open graphs as a document: an ordered list of graphs numbered 1 ... count(), each with its
// record (the values it is drawn from and what its last drawing made of them), the caption voltage
// and defocus sign it is drawn with, its title, the overlays drawn into it, the parameter file its
// values were saved to and whether its picture has unsaved changes. Views (graph windows, their 2D
// views and Zemlin tableaux, the parameter window) observe its signals; the command line and the
// Python module build a document without any window.

#include "MeasuredSeries.h"
#include "PlotFromFile.h"
#include "PlotOverlay.h"
#include "PlotParameters.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace aberly {

class OpenGraphs : public QObject {
    Q_OBJECT
public:
    explicit OpenGraphs(QObject* parent = nullptr);
    ~OpenGraphs() override;

    int count() const { return int(m_graphs.size()); }
    bool contains(int n) const { return n >= 1 && n <= count(); }

    // Appends a graph drawn from record and returns its number (count()). Its defocus sign is the
    // document's; its title, the record's until it is drawn.
    int add(const PlotParameters& record);
    // A plot made from a parameter file (or a script's set) as a new graph, with the file's own
    // defocus sign and its path as the graph's file.
    int add(const LoadedPlot& plot);
    // Removes graph n; the later graphs move one number down. Overlays of it in other graphs
    // become notes naming it as it was ("#n title: closed").
    void remove(int n);

    // Graph n's record. Out of range: an empty record.
    const PlotParameters& record(int n) const;
    // New values of graph n, drawn: observers follow (graphChanged), and so do the graphs that
    // overlay it (overlaysChanged).
    void setRecord(int n, const PlotParameters& record);
    // Graph n's record as its window keeps it when nothing any observer draws from has changed:
    // the same values drawn again (its overlays changed), or its fields taken again after a
    // drawing. No signal.
    void keepRecord(int n, const PlotParameters& record);

    QString title(int n) const;
    void setTitle(int n, const QString& title);
    // The voltage as the caption of graph n shows it (as typed when it was drawn).
    QString voltageText(int n) const;
    // The sign convention of the defocus (1: the curves negate it) graph n is computed with.
    int defocusSign(int n) const;
    // The parameter file graph n's values were saved to or read from (Save then writes in
    // place); empty when none or when they changed since.
    QString filePath(int n) const;
    void setFilePath(int n, const QString& path);
    // Whether graph n's picture has changes not saved.
    bool isModified(int n) const;
    void setModified(int n, bool modified);

    // The defocus sign convention of every graph, and of the graphs added later.
    int defocusSign() const { return m_defocusSign; }
    void setDefocusSign(int sign);
    // The voltage as the parameter window shows it, as typed: a graph drawn from new values in
    // its own window (a step, a curve direction) writes it in its caption, as Draw does.
    QString shownVoltage() const { return m_shownVoltage; }
    void setShownVoltage(const QString& text) { m_shownVoltage = text; }

    // The folder file dialogs start in: that of the parameter file tiedFile (not the default
    // file's, and while its folder exists), else dataFolder.
    void setFolders(const QString& tiedFile, const QString& dataFolder);
    QString folder() const;

    // What drawing graph n takes besides its record, for a screen of that size.
    DrawInputs drawInputs(int n, QSize screen) const;
    // The same as the command line's and the Python module's writers take it.
    LoadedPlot plot(int n, QSize screen) const;

    // The overlays drawn into graph n. Another graph: false when it is n itself, not open or
    // already overlaid. Every change says overlaysChanged(n) (Normalise only when data is
    // overlaid); so does every new drawing of an overlaid graph.
    bool addGraphOverlay(int n, int source);
    bool removeGraphOverlay(int n, int source);
    bool isOverlaid(int n, int source) const;
    void addDataOverlay(int n, const QString& label, MeasuredSeries series);
    // Every graph, note and data series.
    void removeOverlays(int n);
    bool hasOverlays(int n) const;
    void setNormalise(int n, bool on);
    bool normalise(int n) const;
    // The series to draw into graph n now, in the order they were added; a graph's label carries
    // its current number and title, and its record is copied so that nothing refers back to it.
    std::vector<PlotOverlay> overlaysForDrawing(int n) const;
    // "#n title", as graph n is named in menus and legends.
    QString label(int n) const;

Q_SIGNALS:
    void graphAdded(int n);
    // Graph n is gone; the later ones were renumbered.
    void graphRemoved(int n);
    void graphChanged(int n);
    void overlaysChanged(int n);

private:
    struct Overlay {
        PlotOverlay::Kind kind = PlotOverlay::Kind::Closed;
        uint64_t source = 0; // Graph: the id of the graph overlaid
        QString label;
        std::shared_ptr<const MeasuredSeries> data;
        int style = 0;
    };
    struct Graph {
        uint64_t id = 0;
        PlotParameters record;
        QString title;
        int defocusSign = 0;
        QString filePath;
        bool modified = false;
        std::vector<Overlay> overlays;
        int nextStyle = 0;
        bool normalise = false;
    };

    Graph* graph(int n);
    const Graph* graph(int n) const;
    int numberOf(uint64_t id) const;
    // Says overlaysChanged for every graph with a graph overlay of id (any graph overlay when
    // id is 0).
    void tellFollowers(uint64_t id);

    std::vector<std::unique_ptr<Graph>> m_graphs;
    uint64_t m_nextId = 1;
    int m_defocusSign = 0;
    QString m_shownVoltage;
    QString m_tiedFile;
    QString m_dataFolder;
};

} // namespace aberly
