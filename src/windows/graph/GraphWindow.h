#pragma once
// A graph window: the view of one graph of the open graphs (OpenGraphs), numbered as the
// document numbers it, with step buttons that change one value and replot, and Copy, Print and
// Save. It draws from the document's record and gives the drawing back to it; what happened it
// tells through its signals.

#include "AppMenu.h"
#include "GraphWindowHost.h"
#include "PlotLayout.h"
#include "PlotOverlay.h"
#include "PlotParameters.h"
#include "PlotRenderer.h"

#include <QMainWindow>
#include <QPointer>

class QMenu;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace aberly {

class GraphOverlays;
class OpenGraphs;
class PlotCanvas;
struct DrawInputs;
class NumEditField;
class StepButton;
class ThonView;
class ZemlinView;

class GraphWindow : public QMainWindow {
    Q_OBJECT
public:
    // The view of graph number of graphs.
    GraphWindow(OpenGraphs* graphs, int number, GraphWindowHost host);

    // The graph's number in the document; 0 once it is gone.
    int number() const { return m_number; }
    OpenGraphs* graphs() const { return m_graphs; }
    // The document's record of the graph.
    const PlotParameters& record() const;

    bool isModified() const;
    void setModified(bool modified);
    bool isShowingSaveDialog() const { return m_showingSaveDialog; }

    // Draws the document's record (Drawing::First: with the styles it was added with), keeps the
    // drawing in the document and shows it; returns false when the picture could not be made.
    bool drawGraph(Drawing drawing);
    // Draws new values of the graph (a step, a curve direction) and gives them to the document.
    bool drawValues(const PlotParameters& values);
    // Saves the plot picture; clears the modified state when it was written.
    void savePicture();
    void copyToClipboard();

    const QImage& picture() const { return m_picture; }
    PlotCanvas* canvas() const { return m_canvas; }
    QLabel* readout() const { return m_readout; }

    // Opens this graph's 2D view beside it (or brings it to the front) and returns it.
    ThonView* show2DView();
    ThonView* view2D() const;
    // Opens this graph's Zemlin tableau beside it (or brings it to the front) and returns it.
    ZemlinView* showZemlinTableau();
    ZemlinView* zemlinTableau() const;

    // The step rows: C3, C5, defocus, defocus spread, beam convergence.
    static constexpr int kStepRows = 5;
    // The extended model's step rows below them: W, phase shift, B-factor, astigmatism.
    static constexpr int kExtraStepRows = 4;

    // Other graphs and measured data drawn into this plot, and what the last drawing drew.
    GraphOverlays* overlays() const { return m_overlays; }
    const std::vector<PlotOverlay>& drawnOverlays() const { return m_drawnOverlays; }

signals:
    // What the parameter window follows, in the order it happened: the drawing corrected the
    // plot size; the window came forward; a step changed a value and replotted; the window was
    // closed (hidden, after its close was allowed).
    void sizeCorrected(const SizeCorrection& c);
    void activated();
    void stepped();
    void closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildStepPanel();
    void buildExtraStepRows(QWidget* page);
    // A step row for each corrected-lens aberration, shown while the plot's value is in use.
    void buildCorrectorStepRows(QWidget* page);
    void stepCorrector(int row, int direction);
    // Row row's step buttons and its step field (object names up, down and field) on page,
    // the buttons stepping the row.
    void buildStepControls(QWidget* page, int row, const char* up, const char* down,
                           const char* field, const char* initial, const QFont& font);
    void buildMenu();
    void step(int row, int direction);
    void stepExtra(int row, int direction);
    // Graph n left the document: a later number moves down, its own closes the window.
    void followRemoval(int n);
    void closeViews();
    bool draw(PlotParameters p, Drawing drawing);
    int stepPanelLeft(const PlotParameters& p) const;
    void placeStepPanel();
    void showReadout(QPoint position);
    bool closeRequestAllowed();
    void followOverlays();

    OpenGraphs* m_graphs;
    int m_number;
    GraphWindowHost m_host;
    AppMenu m_menu;
    QMenu* m_viewMenu = nullptr; // View: the 2D view, the Zemlin tableau, overlays, direction
    PlotCanvas* m_canvas = nullptr;
    QStackedWidget* m_panel = nullptr;
    QLabel* m_readout = nullptr;
    struct StepRowWidgets {
        QLabel* name = nullptr; // the extended rows' short name before the buttons
        StepButton* up = nullptr;
        StepButton* down = nullptr;
        NumEditField* field = nullptr;
    };
    StepRowWidgets m_rowWidgets[kStepRows + kExtraStepRows];
    struct CorrectorStepRow {
        Aberration id;
        StepRowWidgets widgets;
    };
    std::vector<CorrectorStepRow> m_correctorRows;
    QLabel* m_stepHeading = nullptr;
    NumEditField* m_stepFields[kStepRows] = {};
    NumEditField* m_extraStepFields[kExtraStepRows] = {};
    bool m_showingSaveDialog = false;
    QPointer<ThonView> m_view2D;
    QPointer<ZemlinView> m_zemlin;
    GraphOverlays* m_overlays = nullptr;
    std::vector<PlotOverlay> m_drawnOverlays;
    QImage m_picture; // the last drawing
    bool m_following = false;
};

} // namespace aberly
