/*
 * Shows CTF fit results as a sortable table over a plot. The rows come either live from a FitRun
 * started by fitMicrographs or from result files read by openFiles. FitResultsModel holds the rows
 * and the table shows them through a sort proxy. selectedRows maps the selection back to model
 * rows in micrograph-number order, which the plot, the detail label, opening, Copy and Export all
 * use. m_failed counts error rows, m_fits keeps each fitted micrograph's FitResult by number, and
 * m_prefill is handed on when a micrograph is opened.
 */
#include "ResultsWindow.h"

#include "FileDialogs.h"
#include "FitResultsModel.h"
#include "FitRun.h"
#include "MsgBoxEx.h"
#include "ResultsPlot.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace aberly {

namespace {

QString micrographCount(int n) {
    return n == 1 ? ResultsWindow::tr("1 micrograph") : ResultsWindow::tr("%1 micrographs").arg(n);
}

} // namespace

// The window deletes itself when closed. Its export folder starts as the first micrograph's
// folder; an empty list leaves it unset but still starts a run.
ResultsWindow* ResultsWindow::fitMicrographs(const QStringList& micrographs,
                                             const FitSettings& settings, QWidget* parent) {
    auto* w = new ResultsWindow(parent);
    w->setWindowTitle(tr("Results: %1").arg(micrographCount(int(micrographs.size()))));
    if (!micrographs.isEmpty())
        w->m_folder = QFileInfo(micrographs.constFirst()).absolutePath();
    w->startRun(micrographs, settings);
    return w;
}

ResultsWindow* ResultsWindow::openFile(const QString& path, QString* error, QWidget* parent) {
    return openFiles({path}, error, parent);
}

// A file that can't be read or lists no row adds a line to *error and is skipped. The first good
// file gives the merged table's header, and the rows of every good file are appended. *error is
// set even when a window is returned, empty when every file opened; the result is nullptr only
// when no file opened.
ResultsWindow* ResultsWindow::openFiles(const QStringList& paths, QString* error, QWidget* parent) {
    QStringList problems, opened;
    FitResultsTable all;
    for (const QString& path : paths) {
        const FitResultsRead read = readFitResults(path);
        QString problem = read.error;
        if (problem.isEmpty() && read.table.rows.empty())
            problem = tr("%1: the file lists no micrograph").arg(path);
        if (!problem.isEmpty()) {
            problems << problem;
            continue;
        }
        const FitResultsTable& t = read.table;
        opened << QFileInfo(path).fileName();
        if (opened.size() == 1) {
            all = t;
            all.rows.clear();
        }
        // Example: with a first file at 1.06 Å and a second at 0.83 Å, a second-file row without
        // its own pixel size gets 0.83. A row from a file at 1.06 stays 0 and uses the header's.
        for (FitResultsRow r : t.rows) {
            // A row keeps its own file's pixel size where the first file's differs.
            if (!(r.pixelSize > 0) && t.pixelSize > 0 && t.pixelSize != all.pixelSize)
                r.pixelSize = t.pixelSize;
            all.rows.push_back(r);
        }
    }
    if (error)
        *error = problems.join(QLatin1Char('\n'));
    if (opened.isEmpty())
        return nullptr;
    auto* w = new ResultsWindow(parent);
    // Three good files, the first named a.txt, give the title "a.txt and 2 more files".
    w->setWindowTitle(
        opened.size() == 1
            ? opened.constFirst()
            : tr("%1 and %2 more files").arg(opened.constFirst()).arg(opened.size() - 1));
    // Taken from the first path given, even when that file was one of those skipped.
    w->m_folder = QFileInfo(paths.constFirst()).absolutePath();
    w->m_model->setTable(all);
    for (const FitResultsRow& r : all.rows)
        w->m_failed += r.error.isEmpty() ? 0 : 1;
    if (all.voltage > 0)
        w->m_prefill.voltage = all.voltage;
    if (all.cs >= 0 && all.voltage > 0) // a file that names the microscope names its C3 too
        w->m_prefill.cs = all.cs;
    // Only an amplitude contrast strictly between 0 and 1 replaces the default.
    if (all.amplitudeContrast > 0 && all.amplitudeContrast < 1)
        w->m_prefill.amplitudeContrast = all.amplitudeContrast;
    w->m_prefill.fitPhaseShift = all.phaseShiftFitted;
    // There is no run here, so this hides the progress bar and Cancel and shows the row count.
    w->showProgress();
    return w;
}

ResultsWindow::ResultsWindow(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ResultsWindow"));
    m_model = new FitResultsModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    // Sorting uses the model's SortRole rather than the shown text.
    m_sorted->setSortRole(FitResultsModel::SortRole);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* splitter = new QSplitter(Qt::Vertical, central);
    m_table = new QTableView(splitter);
    m_table->setObjectName(QStringLiteral("tblResults"));
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(FitResultsModel::Number, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // Tab leaves the table; the arrows move in it
    m_table->verticalHeader()->hide();
    // The numbers as wide as they need, the name the rest (elided in the middle, where paths
    // differ).
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(FitResultsModel::Name, QHeaderView::Stretch);
    // Rows are a little taller than a line of the table's font.
    m_table->verticalHeader()->setMinimumSectionSize(m_table->fontMetrics().height() + 4);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setWordWrap(false);
    m_table->setToolTip(tr("Double-click or Enter: open the micrograph"));
    auto* plotBox = new QWidget(splitter);
    auto* plotLayout = new QVBoxLayout(plotBox);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    m_plot = new ResultsPlot(m_model, plotBox);
    m_plot->setObjectName(QStringLiteral("picResults"));
    plotLayout->addWidget(m_plot, 1);
    // Why the selected micrograph was not fitted, or what its fit warns of.
    m_detail = new QLabel(plotBox);
    m_detail->setObjectName(QStringLiteral("lblDetail"));
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    plotLayout->addWidget(m_detail);
    m_mean = new QCheckBox(tr("Mean defocus"), plotBox);
    plotLayout->addWidget(m_mean);
    // The table gets three parts of the height and the plot box two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    m_progress = new QProgressBar(central);
    m_progress->setTextVisible(false);
    bottom->addWidget(m_progress, 1);
    m_count = new QLabel(central);
    m_count->setObjectName(QStringLiteral("lblCount"));
    bottom->addWidget(m_count);
    bottom->addStretch(); // the space, once the progress bar is gone
    m_cancel = new QPushButton(tr("Cancel"), central);
    m_cancel->setEnabled(false);
    bottom->addWidget(m_cancel);
    bottom->addSpacing(12);
    m_openButton = new QPushButton(tr("Open Micrograph"), central);
    m_openButton->setEnabled(false);
    bottom->addWidget(m_openButton);
    m_export = new QPushButton(tr("Export..."), central);
    m_export->setToolTip(tr("Write the selected rows (all when none is selected) as .txt or "
                            ".star"));
    bottom->addWidget(m_export);
    layout->addLayout(bottom);
    setCentralWidget(central);
    // Tab goes from the table to Mean defocus, Cancel, Open Micrograph and Export; the plot takes
    // no focus.
    setTabOrder(m_table, m_mean);
    setTabOrder(m_mean, m_cancel);
    setTabOrder(m_cancel, m_openButton);
    setTabOrder(m_openButton, m_export);
    m_plot->setFocusPolicy(Qt::NoFocus);

    // activated comes from a double-click or Enter, as the tooltip says.
    connect(m_table, &QAbstractItemView::activated, this, [this] { openSelected(); });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ResultsWindow::selectionChanged);
    // The selection is read again whenever the proxy's layout changes, as on a new sort.
    connect(m_sorted, &QAbstractItemModel::layoutChanged, this, &ResultsWindow::selectionChanged);
    connect(m_plot, &ResultsPlot::rowClicked, this, &ResultsWindow::selectRow);
    connect(m_mean, &QCheckBox::toggled, m_plot, &ResultsPlot::setMeanDefocus);
    connect(m_cancel, &QPushButton::clicked, this, &ResultsWindow::cancelRun);
    connect(m_openButton, &QPushButton::clicked, this, &ResultsWindow::openSelected);
    connect(m_export, &QPushButton::clicked, this, &ResultsWindow::exportResults);
    buildMenu();
    resize(1000, 680);
}

ResultsWindow::~ResultsWindow() {
    delete m_run; // stops the fits under way and waits for them
    m_run = nullptr;
}

void ResultsWindow::buildMenu() {
    // Items this window does not handle are disabled.
    for (MenuItem off : {MenuItem::Open, MenuItem::LoadImage, MenuItem::OpenMicrograph,
                         MenuItem::OpenResults, MenuItem::PageSetup, MenuItem::Print, MenuItem::Cut,
                         MenuItem::Paste, MenuItem::Clear, MenuItem::Preferences})
        m_menu.setEnabled(off, false);
    m_menu.addHandler(MenuItem::Close, [this] { close(); });
    m_menu.addHandler(MenuItem::Save, [this] { exportResults(); });
    m_menu.addHandler(MenuItem::SaveAs, [this] { exportResults(); });
    m_menu.addHandler(MenuItem::Preferences, [] {});
    // Copy: the selected rows (all when none is) as tab-separated text, with the header.
    m_menu.addHandler(MenuItem::Copy, [this] {
        // With a selection the rows come in micrograph-number order, and without one in model row
        // order. Each cell is the model's display text, and the text ends in a newline.
        std::vector<int> rows = selectedRows();
        if (rows.empty())
            for (int r = 0; r < m_model->rowCount(); ++r)
                rows.push_back(r);
        QStringList lines;
        QStringList header;
        for (int c = 0; c < m_model->columnCount(); ++c)
            header << m_model->headerData(c, Qt::Horizontal).toString();
        lines << header.join(QLatin1Char('\t'));
        for (int r : rows) {
            QStringList cells;
            for (int c = 0; c < m_model->columnCount(); ++c)
                cells << m_model->index(r, c).data().toString();
            lines << cells.join(QLatin1Char('\t'));
        }
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    });
    m_menu.install(this);
}

void ResultsWindow::startRun(const QStringList& micrographs, const FitSettings& settings) {
    m_prefill = settings;
    // The header goes in first, so the table's settings show before any row arrives.
    m_model->setHeader(fitResultsTable({}, settings)); // the settings, no rows yet
    m_run = new FitRun(micrographs, settings);
    connect(m_run, &FitRun::fitted, this,
            [this](int number, const FitResultsRow& row, double pixelSize, const FitResult& fit) {
                // Only successful fits are kept, by micrograph number, for openSelected.
                if (row.error.isEmpty())
                    m_fits[number] = fit;
                // Without a pixel size set, the table's is the first a fitted micrograph gives.
                if (!(m_model->header().pixelSize > 0) && row.error.isEmpty() && pixelSize > 0) {
                    FitResultsTable header = m_model->header();
                    header.pixelSize = pixelSize;
                    m_model->setHeader(header);
                }
                // Failed rows still go into the model, and m_failed counts them.
                m_model->addRow(number, row);
                m_failed += row.error.isEmpty() ? 0 : 1;
                showProgress();
            });
    connect(m_run, &FitRun::finished, this, [this] {
        showProgress();
        // runFinished is emitted after the last progress update.
        emit runFinished();
    });
    m_run->start();
    // The x axis spans the whole run before its rows are in.
    m_plot->setLastNumber(m_run->total());
    m_cancel->setEnabled(true);
    showProgress();
}

bool ResultsWindow::isRunning() const {
    return m_run && m_run->isRunning();
}

bool ResultsWindow::mayQuit() {
    // There is nothing to lose when no run is under way.
    if (!isRunning())
        return true;
    QMessageBox box(QMessageBox::Question, tr("Quit"),
                    tr("\"%1\" is still fitting: %2 of %3 micrographs done.")
                        .arg(windowTitle())
                        .arg(m_run->done())
                        .arg(m_run->total()),
                    QMessageBox::NoButton, this);
    box.setInformativeText(tr("Quitting stops the run; the rows fitted so far are not saved "
                              "unless you export them."));
    QPushButton* quit = box.addButton(tr("Quit and Stop the Run"), QMessageBox::DestructiveRole);
    QPushButton* goOn = box.addButton(tr("Go On"), QMessageBox::RejectRole);
    // Go On is both the default and the Escape button, so only a click on Quit returns true;
    // closing the box returns false as well.
    box.setDefaultButton(goOn);
    box.setEscapeButton(goOn);
    box.exec();
    return box.clickedButton() == quit;
}

void ResultsWindow::cancelRun() {
    if (!isRunning())
        return;
    // m_run stays in place, and showProgress shows Cancelling until the run reports that it has
    // finished.
    m_run->cancel();
    m_cancel->setEnabled(false);
    showProgress();
}

void ResultsWindow::showProgress() {
    // Example: a 40-micrograph run with 12 done and 2 failed reads "12 of 40, 2 not fitted".
    const int failed = m_failed;
    const int rows = m_model->rowCount();
    const QString notFitted = failed ? tr(", %1 not fitted").arg(failed) : QString();
    if (m_run && m_run->isRunning()) {
        m_progress->setRange(0, m_run->total());
        m_progress->setValue(m_run->done());
        m_progress->show();
        m_count->setText((m_run->wasCancelled() ? tr("Cancelling: %1 of %2%3") : tr("%1 of %2%3"))
                             .arg(m_run->done())
                             .arg(m_run->total())
                             .arg(notFitted));
        return;
    }
    m_cancel->setEnabled(false);
    // After a run, the label reads "Cancelled: 25 of 40 done" only when the run was cancelled
    // short of its total; otherwise it gives the row count, as "40 micrographs".
    if (m_run) {
        m_progress->setRange(0, m_run->total());
        m_progress->setValue(m_run->done());
        m_count->setText(m_run->wasCancelled() && m_run->done() < m_run->total()
                             ? tr("Cancelled: %1 of %2 done%3")
                                   .arg(m_run->done())
                                   .arg(m_run->total())
                                   .arg(notFitted)
                             : micrographCount(rows) + notFitted);
    } else {
        // Results opened from files have no run, so the bar and Cancel stay hidden.
        m_progress->hide();
        m_cancel->hide();
        m_count->setText(micrographCount(rows) + notFitted);
    }
}

std::vector<int> ResultsWindow::selectedRows() const {
    std::vector<int> rows;
    // Proxy rows are mapped back to model rows.
    for (const QModelIndex& i : m_table->selectionModel()->selectedRows())
        rows.push_back(m_sorted->mapToSource(i).row());
    // Sorted by micrograph number rather than by the table's current sort, so Copy and Export list
    // rows in number order.
    std::sort(rows.begin(), rows.end(),
              [this](int a, int b) { return m_model->number(a) < m_model->number(b); });
    return rows;
}

void ResultsWindow::selectRow(int row) {
    // A row the proxy doesn't hold maps to an invalid index and is ignored.
    const QModelIndex at = m_sorted->mapFromSource(m_model->index(row, 0));
    if (!at.isValid())
        return;
    // Replaces the selection with the whole row and makes it current, which triggers
    // selectionChanged.
    m_table->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    m_table->scrollTo(at);
}

void ResultsWindow::selectionChanged() {
    const std::vector<int> rows = selectedRows();
    m_plot->setSelectedRows(rows);
    // Open Micrograph works on exactly one row.
    m_openButton->setEnabled(rows.size() == 1);
    QString detail;
    // The detail shows only for a single selected row: its error, or else its aliasing warning.
    // The label is hidden when the detail is empty.
    if (rows.size() == 1) {
        const FitResultsRow& r = m_model->resultsRow(rows.front());
        if (!r.error.isEmpty())
            detail = tr("Not fitted: %1").arg(r.error);
        else if (r.warning)
            detail = tr("%1: the CTF's rings alias in the spectrum; a larger box samples them "
                        "finer")
                         .arg(QFileInfo(r.micrograph).fileName());
    }
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

void ResultsWindow::openSelected() {
    const std::vector<int> rows = selectedRows();
    // Also does nothing until m_open has a handler.
    if (rows.size() != 1 || !m_open)
        return;
    const FitResultsRow& row = m_model->resultsRow(rows.front());
    FitSettings prefill = m_prefill;
    // The pixel size is the row's own, else the header's when the settings have none, else the
    // settings'. Example: settings 0, row 0 and header 1.06 give 1.06.
    if (row.pixelSize > 0)
        prefill.pixelSize = row.pixelSize;
    else if (m_model->header().pixelSize > 0 && !(prefill.pixelSize > 0))
        prefill.pixelSize = m_model->header().pixelSize;
    const auto fit = m_fits.find(m_model->number(rows.front()));
    // The fit is passed only for micrographs fitted in this window's run; rows read from files
    // have no entry in m_fits.
    m_open(row.micrograph, prefill, row, fit != m_fits.end() ? &fit->second : nullptr);
}

QString ResultsWindow::exportTo(const QString& path) const {
    // With nothing selected, all rows go out in micrograph-number order.
    std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        for (int r = 0; r < m_model->rowCount(); ++r)
            rows.push_back(r);
        std::sort(rows.begin(), rows.end(),
                  [this](int a, int b) { return m_model->number(a) < m_model->number(b); });
    }
    const FitResultsTable table = m_model->table(rows);
    // Returns a message instead of writing when the model's table for these rows is empty.
    // Otherwise it returns whatever writeFitResults returns, which exportResults shows when it is
    // not empty.
    if (table.rows.empty())
        return tr("No fitted micrograph to export: the rows chosen have no fit.");
    return writeFitResults(path, table);
}

void ResultsWindow::exportResults() {
    std::vector<int> rows = selectedRows();
    // Model row order is enough here, since only emptiness is checked.
    if (rows.empty())
        for (int r = 0; r < m_model->rowCount(); ++r)
            rows.push_back(r);
    if (m_model->table(rows).rows.empty()) { // said before a file name is asked for
        showMessage(this, tr("No fitted micrograph to export: the rows chosen have no fit."));
        return;
    }
    const QString path =
        askSaveFile(this, tr("Export Results"), m_folder, QStringLiteral("results.txt"),
                    {tr("Aberly results (*.txt)"), tr("RELION star file (*.star)")},
                    {QStringLiteral(".txt"), QStringLiteral(".star")});
    if (path.isEmpty())
        return;
    // The next export starts in this file's folder, even if writing fails.
    m_folder = QFileInfo(path).absolutePath();
    const QString error = exportTo(path);
    if (!error.isEmpty())
        showMessage(this, error);
}

void ResultsWindow::closeEvent(QCloseEvent* event) {
    // Nulling m_run lets isRunning and the destructor's delete see no run.
    delete m_run; // stops the fits under way; their results are not wanted any more
    m_run = nullptr;
    QMainWindow::closeEvent(event);
}

} // namespace aberly
