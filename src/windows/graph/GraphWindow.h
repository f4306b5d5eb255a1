#pragma once
// A graph window: one CTF plot with its own parameter set, numbered in the graph registry,
// with step buttons that change one value and replot, and Copy, Print and Save. It tells the
// parameter window what happened through its signals.

#include "AppMenu.h"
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

class ParameterWindow;
class GraphOverlays;
class PlotCanvas;
struct DrawInputs;
class NumEditField;
class ThonView;
class ZemlinView;

class GraphWindow : public QMainWindow {
    Q_OBJECT
public:
    GraphWindow(ParameterWindow* main, int number);

    PlotParameters P;
    int graphNumber = 0;
    bool SavedData = false;

    bool IsModified() const { return m_pModified; }
    void SetModified(bool modified) { m_pModified = modified; }
    bool isShowingSaveDialog() const { return m_bIsShowSaveDialog; }

    // Runs the drawing sequence (a = 1: copy the current line styles first) and shows the
    // result; returns false when the picture could not be made.
    bool drawGraph(Drawing drawing);
    // Replots after a step and shows the new values in the parameter window.
    void UpdateGraph();
    // Saves the plot picture; clears the modified state when it was written.
    void Savegraph();
    void copyToClipboard();

    const QImage& picture() const { return m_picture; }
    PlotCanvas* canvas() const { return m_canvas; }
    QLabel* readout() const { return m_readout; }
    ParameterWindow* mainWindow() const { return m_main; }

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
    // A drawing succeeded: the 2D view and the Zemlin tableau follow.
    void drawn();
    // The plot was drawn from its own values (Draw, Redraw, a step): overlays of it follow.
    void redrawn();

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
    int stepPanelLeft() const;
    void placeStepPanel();
    void showReadout(QPoint position);
    bool closeRequestAllowed();
    QMenu* viewMenu();
    DrawInputs overlaidInputs();
    void followOverlays();

    ParameterWindow* m_main;
    AppMenu m_menu;
    PlotCanvas* m_canvas = nullptr;
    QStackedWidget* m_panel = nullptr;
    QLabel* m_readout = nullptr;
    struct StepRowWidgets {
        QLabel* name = nullptr; // the extended rows' short name before the buttons
        QToolButton* up = nullptr;
        QToolButton* down = nullptr;
        NumEditField* field = nullptr;
    };
    StepRowWidgets m_rowWidgets[kStepRows + kExtraStepRows];
    struct CorrectorStepRow {
        Aberration id;
        StepRowWidgets widgets;
        bool stepped = false; // stepped to no value: still shown, below the caption
    };
    std::vector<CorrectorStepRow> m_correctorRows;
    QLabel* m_stepHeading = nullptr;
    NumEditField* m_stepFields[kStepRows] = {};
    NumEditField* m_extraStepFields[kExtraStepRows] = {};
    bool m_pModified = false;
    bool m_bIsShowSaveDialog = false;
    QPointer<ThonView> m_view2D;
    QPointer<ZemlinView> m_zemlin;
    GraphOverlays* m_overlays = nullptr;
    std::vector<PlotOverlay> m_drawnOverlays;
    QImage m_picture; // the last drawing
    bool m_following = false;
};

} // namespace aberly
