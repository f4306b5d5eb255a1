#pragma once
// The results window: many micrographs' fits as a sortable table and a plot of defocus and fit
// resolution against the micrograph number, filled as the fits run (progress and Cancel) or read
// from a results file; a selected row opens its micrograph window, Export writes the selected
// rows (all when none is selected) as Aberly's .txt or RELION's .star.

#include "AppMenu.h"
#include "FitResult.h"
#include "FitResultsFile.h"
#include "FitSettings.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace aberly {

class FitResultsModel;
class FitRun;
class ResultsPlot;

class ResultsWindow : public QMainWindow {
    Q_OBJECT
public:
    // Fits the micrographs off the interface thread, showing each as it is fitted.
    static ResultsWindow* fitMicrographs(const QStringList& micrographs,
                                         const FitSettings& settings, QWidget* parent = nullptr);
    // A results file (Aberly's .txt, a CTFFIND .txt, RELION's micrographs_ctf.star); null, with
    // the reason in error, when it can't be read.
    static ResultsWindow* openFile(const QString& path, QString* error, QWidget* parent = nullptr);
    // Several results files (CTFFIND writes one per micrograph) as the rows of one window, in the
    // files' order, each row with its file's pixel size; the microscope is the first file's. Null
    // when none can be read; error names each file that can't be (also when the others open).
    static ResultsWindow* openFiles(const QStringList& paths, QString* error,
                                    QWidget* parent = nullptr);
    ~ResultsWindow() override;

    // Where a row's micrograph is opened (the parameter window's Open Micrograph), with the
    // settings it was fitted with (the run's, or the microscope a results file names), the row
    // itself, whose fit the micrograph window shows without fitting again, and, for a row this
    // window's run fitted, the whole fit (null for a file's row).
    using OpenMicrograph = std::function<void(const QString& path, const FitSettings& prefill,
                                              const FitResultsRow& saved, const FitResult* fit)>;
    void setOpenMicrograph(OpenMicrograph open) { m_open = std::move(open); }

    FitResultsModel* model() const { return m_model; }
    QSortFilterProxyModel* sorted() const { return m_sorted; }
    QTableView* table() const { return m_table; }
    ResultsPlot* plot() const { return m_plot; }
    bool isRunning() const;
    // Quitting while the run goes on: asks whether to quit and stop the run or go on with it.
    // True when the window may go (no run under way, or the user chose to stop it).
    bool mayQuit();
    // The model rows selected, in micrograph order.
    std::vector<int> selectedRows() const;
    // Writes the selected rows (all when none is) to path; an error text, empty when written.
    QString exportTo(const QString& path) const;

public slots:
    void cancelRun();
    void exportResults();
    void openSelected();

signals:
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit ResultsWindow(QWidget* parent);
    void buildMenu();
    void startRun(const QStringList& micrographs, const FitSettings& settings);
    void showProgress();
    void selectRow(int row);
    void selectionChanged();

    AppMenu m_menu;
    FitResultsModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    QTableView* m_table = nullptr;
    ResultsPlot* m_plot = nullptr;
    QCheckBox* m_mean = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_export = nullptr;
    FitRun* m_run = nullptr;
    std::map<int, FitResult> m_fits; // the run's fits by micrograph number, with their profiles
    int m_failed = 0;                // rows without a fit
    QString m_folder;                // where Export starts
    OpenMicrograph m_open;
    FitSettings m_prefill; // what a micrograph window opened from here starts with
};

} // namespace aberly
