#pragma once
// The parameter window: where the user types the optical parameters, picks the curves and the
// plot size, and draws. It composes the controls (ParameterPanel), the graphs it drives
// (GraphController) and the guard of the size fields, and reads and writes parameter files.

#include "AppMenu.h"
#include "CtfPhase.h"
#include "DisplaySettings.h"
#include "FitResult.h"
#include "FitResultsFile.h"
#include "FitSettings.h"
#include "ParameterForm.h"
#include "PlotRenderer.h"

#include <QMainWindow>

#include <functional>

namespace aberly {

class GraphController;
class ParameterPanel;
class SizeFieldGuard;
class GraphWindow;
class OpenGraphs;
class ResultsWindow;

class ParameterWindow : public QMainWindow {
    Q_OBJECT
public:
    // What the window asks of the rest of the application.
    struct Services {
        std::function<void(const QString& path)> openDocument; // a dropped file
        std::function<void()> loadImage;
        std::function<void()> preferences;
    };

    explicit ParameterWindow(QWidget* parent = nullptr);
    ~ParameterWindow() override;

    void setServices(Services services) { m_services = std::move(services); }
    void setFolders(const QString& dataFolder, const QString& resourcesFolder);
    // The folder the file dialogs start in: that of the file the window is tied to (not the
    // default file's), else the data folder.
    QString dataFolder() const;
    QString resourcesFolder() const { return m_resourcesFolder; }

    // The window's state as plain values, and writing such a state back into the controls.
    ParameterForm form() const;
    void applyForm(const ParameterForm& form);
    void setEnvelopeChecked(bool checked);

    // Draw and Redraw.
    void drawNewGraph();
    void redrawGraph();
    void closeAllGraphs();
    void checkPlotSize();
    void checkPlotHeight();
    void checkPlotWidth();

    // Defocus sign convention (0 plus, 1 minus) and the defocus value.
    int GetDefocusSign() const;
    void SetDefocusSign(int sign);
    double GetDefocusValue() const;
    void SetDefocusValue(double value);
    void InvertDefocusValue();

    int drivenGraph() const;
    void setDrivenGraph(int n);
    // The open graphs, and the window of graph n (1 and up; null when there is none).
    OpenGraphs& graphs() const;
    GraphWindow* graphWindow(int n) const;
    int graphCount() const;

    // The input checks on the window's controls: Draw is enabled while a curve is chosen and
    // every required value is present, Redraw in addition while the window drives an open graph
    // and shows that graph's values (or the user's own edits of them). Every path that enables
    // a button runs this one check; the two names are those the other windows call it by.
    void checkInputs();
    // File > Open Micrograph...: the micrograph window, its fit settings the last fit's.
    void openMicrograph(const QString& path);
    // The same with the fit settings given (a results window's micrograph) and, when saved is
    // given and fitted, its fit shown without fitting again (with fit's profiles when given).
    void openMicrograph(const QString& path, const FitSettings& prefill,
                        const FitResultsRow* saved = nullptr, const FitResult* fit = nullptr);
    // Several micrographs: their fit settings asked once, then fitted in a results window.
    void openMicrographs(const QStringList& paths);
    // File > Fit Folder...: the micrographs directly in folder, in name order, as
    // openMicrographs(); a message naming the folder when it has none or can't be read.
    void fitFolder(const QString& folder);
    // File > Open Results...: results files (one, or one per micrograph) in one results window;
    // a message naming each file that can't be read.
    void openResults(const QString& path) { openResults(QStringList{path}); }
    void openResults(const QStringList& paths);
    // Puts a fitted CTF into the fields (mean defocus, astigmatism and its angle, phase shift).
    void useFittedValues(const CtfPhase& fit);
    // The micrograph window's Graph: the fit and the microscope it was fitted for (voltage, C3,
    // amplitude contrast) put into the fields and drawn in a new graph window with the fit's
    // averages and correlation as measured-data overlays.
    void drawFit(const FitResult& fit, const FitSettings& settings, const QString& micrograph);

    // The transfer between this window and a graph window.
    void captureForm(GraphWindow* graph);
    void restoreForm(GraphWindow* graph);

    // The display settings the next Draw takes, and that Save writes while no graph is driven.
    const DisplaySettings& displaySettings() const;
    void setDisplaySettings(const DisplaySettings& settings);
    // True while the values shown without a driven graph are those of the file the window is
    // tied to (Save then writes in place).
    bool formSaved() const;

    // A graph's drawing corrected the plot size: the size fields show it.
    void applySizeCorrection(const SizeCorrection& c);

    // True while the platform quits the whole application (graph windows then refuse).
    bool isQuitting() const { return m_quitting; }
    void setQuitting(bool quitting) { m_quitting = quitting; }

    // Parameter files.
    bool OpenDataFile(const QString& path = QString());
    void SaveDataFile(bool saveInPlace, int graphNumber);
    QString projectFile() const { return m_projectFile; }
    QString defaultCtfFile() const;

    // The main screen's size, read afresh at every check.
    static QSize screenSize();
    // The room a graph window's content has on the main screen's available area, read afresh at
    // every check: opened at the first place of the cascade, with its frame and menu bar.
    QSize graphContentArea() const;
    // Where the window placed after c open graphs goes (its content's top-left corner).
    static QPoint cascadePlace(int c) { return QPoint(30 * c + 7, 30 * c + 80); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenu();
    void showResults(ResultsWindow* window);
    void userEdited();
    // What the graphs take from this window as it shows it: the sign convention and the voltage.
    void showToGraphs();
    void drawCommand(bool redraw);
    // Takes the panel's size after the aberrations group opened or closed.
    void fitToPanel();
    bool closeRequestAllowed();
    bool writeParameterFile(const QString& path, int graphNumber);
    void setTiedFile(const QString& path);

    AppMenu m_menu;
    Services m_services;
    ParameterPanel* m_panel = nullptr;
    GraphController* m_graphs = nullptr;
    SizeFieldGuard* m_sizes = nullptr;
    QString m_dataFolder;
    QString m_resourcesFolder;
    QString m_projectFile;
    bool m_quitting = false;
};

} // namespace aberly
