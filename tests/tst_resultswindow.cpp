// The results window as a user meets it: its table sorts numbers as numbers; Export writes the
// selected rows and no others; fitting several micrographs fills a row for each as it finishes,
// the one that can't be read marked; Cancel ends a run early and the window goes on working;
// closing it during a run stops the run at once, as Cancel does, and quitting during a run asks
// whether to stop it or go on; a click on a plot point selects its row,
// Enter opens the selected row's micrograph and Tab leaves the table; File > Open Results names a
// bad file and opens no window, and takes several files into one window's rows; File > Open
// Micrograph with several files asks the settings once
// and fits them all; File > Fit Folder fits the micrographs directly in a folder in the order a
// person reads their names, and names a folder it finds none in.
#include "DialogAnswerer.h"
#include "FitResultsModel.h"
#include "FitRun.h"
#include "GraphOverlays.h"
#include "MicrographFile.h"
#include "MicrographFolder.h"
#include "MicrographWindow.h"
#include "MrcFile.h"
#include "ParameterWindowFixture.h"
#include "ResultsPlot.h"
#include "ResultsWindow.h"
#include "SimulatedMicrograph.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <optional>

using namespace aberly;

class TestResultsWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_good[2];
    QString m_broken;
    FitSettings m_settings;

private slots:
    void initTestCase();
    void cleanup();
    void sortsNumbersAsNumbers_data();
    void sortsNumbersAsNumbers();
    void exportWritesTheSelection_data();
    void exportWritesTheSelection();
    void runFillsARowPerMicrograph();
    void cancelEndsTheRunEarly();
    void closingDuringARunDoesNotWait();
    void closingStopsTheRun();
    void quittingDuringARunAsks_data();
    void quittingDuringARunAsks();
    void openResultsTakesSeveralFiles();
    void fittedRowOpensWithItsFit();
    void runRowGraphsItsProfiles();
    void plotClickSelectsTheRow();
    void enterOpensTheSelectedMicrograph();
    void badResultsFileIsNamed_data();
    void badResultsFileIsNamed();
    void severalMicrographsOpenAResultsWindow();
    void fitFolder_data();
    void fitFolder();
};

namespace {

FitResultsRow row(const char* name, double d1, double d2, double score, double resolution) {
    FitResultsRow r;
    r.micrograph = QStringLiteral("/data/%1").arg(QLatin1String(name));
    r.defocus1 = d1;
    r.defocus2 = d2;
    r.azimuth = 12.5;
    r.score = score;
    r.fitResolution = resolution;
    return r;
}

// Numbers whose text order differs from their numeric order in every column sorted below.
FitResultsTable sampleTable() {
    FitResultsTable t;
    t.pixelSize = 1.1;
    t.voltage = 200; // not FitSettings' defaults, so that the prefill shows where it came from
    t.cs = 1.4;
    t.amplitudeContrast = 0.07;
    t.rows = {row("a.mrc", 9000, 8900, 0.09, 9.5), row("b.mrc", 10000, 9800, 0.1, 10.5),
              row("c.mrc", 850.5, 800, 0.2, 3.25), row("d.mrc", 25000, 24000, 0.05, 100)};
    FitResultsRow bad;
    bad.micrograph = QStringLiteral("/data/e.mrc");
    bad.error = QStringLiteral("/data/e.mrc: not an image");
    t.rows.push_back(bad);
    return t;
}

QStringList names(const FitResultsTable& t) {
    QStringList n;
    for (const FitResultsRow& r : t.rows)
        n << QFileInfo(r.micrograph).fileName();
    return n;
}

// The process's threads now (Linux); -1 where they can't be counted.
int threadCount() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

QList<ResultsWindow*> resultsWindows() {
    QList<ResultsWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<ResultsWindow*>(w); r && r->isVisible())
            found << r;
    return found;
}

void closeResultsWindows() {
    for (ResultsWindow* w : resultsWindows())
        w->close();
    QCoreApplication::processEvents();
}

} // namespace

void TestResultsWindow::initTestCase() {
    QStandardPaths::setTestModeEnabled(true); // the fit settings a run remembers stay here
    for (int i = 0; i < 2; ++i) {
        Simulation s;
        s.size = 512;
        s.pixelSize = 1.2;
        s.defocus1 = 10000 + 4000 * i;
        s.defocus2 = s.defocus1 - 600;
        s.azimuthDeg = 30;
        s.signal = 3;
        s.seed = unsigned(7 + i);
        m_good[i] = m_dir.filePath(QStringLiteral("good%1.mrc").arg(i + 1));
        QCOMPARE(writeMicrographBytes(m_good[i], mrcBytes(simulatedMicrograph(s), 2)), QString());
    }
    m_broken = m_dir.filePath(QStringLiteral("broken.mrc"));
    QCOMPARE(writeMicrographBytes(m_broken, QByteArray("no image in here\n")), QString());
    m_settings.box = 256;
    m_settings.lowResolution = 30;
    m_settings.highResolution = 5;
    m_settings.minDefocus = 5000;
    m_settings.maxDefocus = 40000;
}

void TestResultsWindow::cleanup() {
    closeResultsWindows();
    QCOMPARE(cancelDialogAnswers(), 0);
}

void TestResultsWindow::sortsNumbersAsNumbers_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending"); // the fitted rows; the one not fitted comes last
    QTest::newRow("defocus 1") << int(FitResultsModel::Defocus1)
                               << QStringList{"c.mrc", "a.mrc", "b.mrc", "d.mrc"};
    QTest::newRow("defocus 2") << int(FitResultsModel::Defocus2)
                               << QStringList{"c.mrc", "a.mrc", "b.mrc", "d.mrc"};
    QTest::newRow("score") << int(FitResultsModel::Score)
                           << QStringList{"d.mrc", "a.mrc", "b.mrc", "c.mrc"};
    QTest::newRow("fit resolution")
        << int(FitResultsModel::FitResolution) << QStringList{"c.mrc", "a.mrc", "b.mrc", "d.mrc"};
}

void TestResultsWindow::sortsNumbersAsNumbers() {
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    FitResultsModel model;
    model.setTable(sampleTable());
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.setSortRole(FitResultsModel::SortRole);
    sorted.sort(column, Qt::AscendingOrder);
    QStringList order;
    for (int r = 0; r < sorted.rowCount(); ++r)
        order << sorted.index(r, FitResultsModel::Name).data().toString();
    QCOMPARE(order, ascending + QStringList{"e.mrc"});
    // Only the micrograph not fitted carries the warning mark.
    for (int r = 0; r < model.rowCount(); ++r)
        QCOMPARE(!model.index(r, FitResultsModel::Warning).data().toString().isEmpty(), r == 4);
}

void TestResultsWindow::exportWritesTheSelection_data() {
    QTest::addColumn<QString>("file");
    // Rows of the table as sorted by defocus 1, downwards: e (not fitted), d, b, a, c.
    QTest::addColumn<QList<int>>("select");
    QTest::addColumn<QStringList>("written"); // in the micrographs' order
    QTest::newRow("txt, two") << "two.txt" << QList<int>{1, 3} << QStringList{"a.mrc", "d.mrc"};
    QTest::newRow("star, two") << "two.star" << QList<int>{2, 4} << QStringList{"b.mrc", "c.mrc"};
    QTest::newRow("star, one") << "one.star" << QList<int>{1} << QStringList{"d.mrc"};
    QTest::newRow("txt, none: all fitted")
        << "all.txt" << QList<int>{} << QStringList{"a.mrc", "b.mrc", "c.mrc", "d.mrc"};
    QTest::newRow("txt, with the unfitted")
        << "some.txt" << QList<int>{0, 1} << QStringList{"d.mrc"};
}

void TestResultsWindow::exportWritesTheSelection() {
    QFETCH(QString, file);
    QFETCH(QList<int>, select);
    QFETCH(QStringList, written);
    const QString path = m_dir.filePath(file);
    const QString table = m_dir.filePath(QStringLiteral("table.txt"));
    QCOMPARE(writeFitResults(table, sampleTable()), QString());
    QString error;
    ResultsWindow* w = ResultsWindow::openFile(table, &error);
    QVERIFY2(w, qPrintable(error));
    QCOMPARE(w->model()->rowCount(), 5);
    w->show();
    w->table()->sortByColumn(FitResultsModel::Defocus1, Qt::DescendingOrder);
    for (int r : select)
        w->table()->selectionModel()->select(
            w->sorted()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(w->exportTo(path), QString());
    const FitResultsRead read = readFitResults(path);
    QCOMPARE(read.error, QString());
    QCOMPARE(names(read.table), written);
    // The values went with their names.
    const FitResultsTable original = sampleTable();
    for (const FitResultsRow& r : read.table.rows)
        for (const FitResultsRow& o : original.rows)
            if (o.micrograph.endsWith(QFileInfo(r.micrograph).fileName())) {
                QVERIFY(std::abs(r.defocus1 - o.defocus1) < 0.5);
                QVERIFY(std::abs(r.fitResolution - o.fitResolution) < 0.01);
            }
    QFile::remove(path);
}

void TestResultsWindow::runFillsARowPerMicrograph() {
    ResultsWindow* w = ResultsWindow::fitMicrographs({m_good[0], m_broken, m_good[1]}, m_settings);
    QSignalSpy finished(w, &ResultsWindow::runFinished);
    w->show();
    QVERIFY(finished.wait(120000));
    QVERIFY(!w->isRunning());
    FitResultsModel* model = w->model();
    QCOMPARE(model->rowCount(), 3);
    int marked = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const FitResultsRow& row = model->resultsRow(r);
        const bool mark = !model->index(r, FitResultsModel::Warning).data().toString().isEmpty();
        if (row.micrograph == m_broken) {
            QCOMPARE(model->number(r), 2);
            QVERIFY(mark);
            QVERIFY2(row.error.startsWith(m_broken), qPrintable(row.error));
            ++marked;
            continue;
        }
        marked += mark ? 1 : 0;
        QVERIFY2(row.error.isEmpty(), qPrintable(row.error));
        // The simulated mean defocus, found again.
        const int i = row.micrograph == m_good[0] ? 0 : 1;
        QCOMPARE(model->number(r), i == 0 ? 1 : 3);
        const double mean = (row.defocus1 + row.defocus2) / 2;
        QVERIFY2(std::abs(mean - (9700 + 4000 * i)) < 500, qPrintable(QString::number(mean)));
    }
    QCOMPARE(marked, 1);
}

void TestResultsWindow::cancelEndsTheRunEarly() {
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << m_good[i % 2];
    ResultsWindow* w = ResultsWindow::fitMicrographs(many, m_settings);
    QSignalSpy finished(w, &ResultsWindow::runFinished);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(w->model()->rowCount() >= 1, 60000);
    QPushButton* cancel = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Cancel"))
            cancel = b;
    QVERIFY(cancel && cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!cancel->isEnabled());
    QVERIFY(finished.wait(60000) || finished.count() == 1);
    QVERIFY(!w->isRunning());
    const int rows = w->model()->rowCount();
    QVERIFY2(rows < many.size(), qPrintable(QString::number(rows)));
    // No row comes after the run ended, and the window still works.
    QTest::qWait(200);
    QCOMPARE(w->model()->rowCount(), rows);
    w->table()->selectRow(0);
    QCOMPARE(int(w->selectedRows().size()), 1);
}

void TestResultsWindow::closingDuringARunDoesNotWait() {
    QStringList many; // long enough that waiting for the run would show
    for (int i = 0; i < 120; ++i)
        many << m_good[i % 2];
    ResultsWindow* w = ResultsWindow::fitMicrographs(many, m_settings);
    w->show();
    QTest::qWait(50);
    QElapsedTimer clock;
    clock.start();
    w->close(); // the fits under way stop; the rest never start
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

// Closed during a run, the window's fits end with it: soon no thread of the run is left, long
// before the run could have fitted its micrographs.
void TestResultsWindow::closingStopsTheRun() {
    if (threadCount() < 0)
        QSKIP("no /proc/self/status to count threads in");
    QStringList many;
    for (int i = 0; i < 400; ++i)
        many << m_good[i % 2];
    const int before = threadCount();
    ResultsWindow* w = ResultsWindow::fitMicrographs(many, m_settings);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(threadCount() > before, 10000); // the fits are under way
    QVERIFY(w->isRunning());
    w->close();
    QTRY_VERIFY2_WITH_TIMEOUT(
        threadCount() <= before,
        qPrintable(QStringLiteral("%1 threads, %2 before").arg(threadCount()).arg(before)), 5000);
}

void TestResultsWindow::quittingDuringARunAsks_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("quits");
    QTest::newRow("go on") << "Go On" << false;
    QTest::newRow("quit and stop") << "Quit and Stop the Run" << true;
}

// Quit (Ctrl+Q, in any window) while a results window fits: asked, the run either goes on with
// every window open, or stops and everything closes.
void TestResultsWindow::quittingDuringARunAsks() {
    QFETCH(QString, answer);
    QFETCH(bool, quits);
    ParameterWindow* main = nullptr;
    QTemporaryDir* dir = nullptr;
    QVERIFY(newDefaultParameterWindow(main, dir));
    AppMenu::setApplicationHandler(MenuItem::Quit, [main] { main->close(); }); // as the App does
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << m_good[i % 2];
    QPointer<ResultsWindow> w = ResultsWindow::fitMicrographs(many, m_settings);
    w->show();
    QVERIFY(w->isRunning());
    QString said;
    const DialogAnswer asked = answerMessage(answer, &said);
    AppMenu::findItem(w, MenuItem::Quit)->trigger();
    AppMenu::setApplicationHandler(MenuItem::Quit, {});
    QVERIFY(asked.fired());
    QVERIFY2(said.contains(QStringLiteral("still fitting")), qPrintable(said));
    if (quits) {
        QVERIFY(!main->isVisible());
        QVERIFY(!w || !w->isVisible());
        QTRY_VERIFY(!w); // closed, and its run with it
    } else {
        QVERIFY(main->isVisible());
        QVERIFY(w && w->isVisible() && w->isRunning());
        w->close();
    }
    closeParameterWindow(main, dir);
}

// CTFFIND writes one results file per micrograph: Open Results takes them all into one window,
// each row with its own file's pixel size, and names a file among them that can't be read.
void TestResultsWindow::openResultsTakesSeveralFiles() {
    QTemporaryDir folder;
    FitResultsTable a = sampleTable();
    a.rows.resize(2);
    FitResultsTable b = sampleTable();
    b.pixelSize = 0.9;
    b.rows = {b.rows[2]};
    QCOMPARE(writeFitResults(folder.filePath(QStringLiteral("a.txt")), a), QString());
    QCOMPARE(writeFitResults(folder.filePath(QStringLiteral("b.txt")), b), QString());
    QFile bad(folder.filePath(QStringLiteral("c.txt")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("Tuesday: the microscope was cold.\n");
    bad.close();
    ParameterWindow* main = nullptr;
    QTemporaryDir* dir = nullptr;
    QVERIFY(newDefaultParameterWindow(main, dir));
    QString said;
    std::optional<DialogAnswer> message;
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d);
        d->setDirectory(folder.path());
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("\"a.txt\" \"c.txt\" \"b.txt\""));
        static_cast<QDialog*>(d)->accept();
        message = answerMessage(QStringLiteral("OK"), &said);
    });
    AppMenu::findItem(main, QStringLiteral("FileOpenResults"))->trigger();
    QVERIFY(message && message->fired());
    QVERIFY2(said.contains(bad.fileName()), qPrintable(said));
    QCOMPARE(resultsWindows().size(), 1);
    FitResultsModel* model = resultsWindows().constFirst()->model();
    QCOMPARE(model->rowCount(), 3);
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << QFileInfo(model->resultsRow(r).micrograph).fileName();
    QCOMPARE(rows, (QStringList{"a.mrc", "b.mrc", "c.mrc"}));
    QCOMPARE(model->header().pixelSize, 1.1);
    QCOMPARE(model->resultsRow(2).pixelSize, 0.9);
    QCOMPARE(model->number(2), 3);
    closeParameterWindow(main, dir);
}

// A row of a results file opens its micrograph with the fit the file saved: values, model half,
// "Use these values" and Graph, without fitting again.
void TestResultsWindow::fittedRowOpensWithItsFit() {
    FitResultsTable t;
    t.pixelSize = 1.2;
    t.voltage = 300;
    t.cs = 2.7;
    t.amplitudeContrast = 0.07;
    FitResultsRow r = row("good1.mrc", 10020, 9380, 0.31, 6.5);
    r.micrograph = m_good[0];
    r.azimuth = 30;
    t.rows = {r};
    const QString table = m_dir.filePath(QStringLiteral("saved.txt"));
    QCOMPARE(writeFitResults(table, t), QString());
    ParameterWindow* main = nullptr;
    QTemporaryDir* dir = nullptr;
    QVERIFY(newDefaultParameterWindow(main, dir));
    main->openResults(table);
    QCOMPARE(resultsWindows().size(), 1);
    ResultsWindow* w = resultsWindows().constFirst();
    w->table()->selectRow(0);
    w->openSelected();
    MicrographWindow* m = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<MicrographWindow*>(t); found && found->isVisible())
            m = found;
    QVERIFY(m);
    QVERIFY(!m->isFitting());
    QCOMPARE(m->result().error, QString());
    QCOMPARE(m->result().ctf.defocus1, 10020.0);
    QCOMPARE(m->result().ctf.defocus2, 9380.0);
    QVERIFY(std::fabs(m->result().ctf.azimuth - M_PI / 6) < 1e-9);
    QCOMPARE(m->result().fitResolution, 6.5);
    bool shown = false;
    for (QLabel* l : m->findChildren<QLabel*>())
        shown = shown || l->text().contains(QStringLiteral("Defocus 1: 10020.0 Å"));
    QVERIFY(shown);
    // The model half is drawn: the right half differs from the left half's data.
    const QImage picture = m->spectrumPicture();
    int differ = 0;
    const int box = picture.width();
    for (int y = box / 2 - 40; y < box / 2 + 40; ++y)
        for (int x = 1; x < 40; ++x)
            differ += qGray(picture.pixel(box / 2 + x, y)) != qGray(picture.pixel(box / 2 - x, y));
    QVERIFY(differ > 1000);
    QPushButton* use = nullptr;
    QPushButton* graph = nullptr;
    for (QPushButton* b : m->findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("Use these values"))
            use = b;
        if (b->text() == QLatin1String("Graph"))
            graph = b;
    }
    QVERIFY(use && use->isEnabled() && graph && graph->isEnabled());
    use->click();
    const double scale = main->form().units().angstrom ? 1 : 10;
    QVERIFY2(std::fabs(main->form().txtDefocV.text().toDouble() * scale - 9700) < 1,
             qPrintable(main->form().txtDefocV.text()));
    const int before = main->graphCount();
    graph->click();
    QCOMPARE(main->graphCount(), before + 1);
    m->close();
    closeParameterWindow(main, dir);
}

// A row this window's run fitted opens with the whole fit: Graph overlays its averages too.
void TestResultsWindow::runRowGraphsItsProfiles() {
    ParameterWindow* main = nullptr;
    QTemporaryDir* dir = nullptr;
    QVERIFY(newDefaultParameterWindow(main, dir));
    ResultsWindow* w = ResultsWindow::fitMicrographs({m_good[0]}, m_settings);
    w->setOpenMicrograph(
        [main](const QString& path, const FitSettings& prefill, const FitResultsRow& saved,
               const FitResult* fit) { main->openMicrograph(path, prefill, &saved, fit); });
    QSignalSpy finished(w, &ResultsWindow::runFinished);
    w->show();
    QVERIFY(finished.count() == 1 || finished.wait(120000));
    QCOMPARE(w->model()->rowCount(), 1);
    w->table()->selectRow(0);
    w->openSelected();
    MicrographWindow* m = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<MicrographWindow*>(t); found && found->isVisible())
            m = found;
    QVERIFY(m);
    QVERIFY(!m->isFitting());
    QCOMPARE(m->result().ctf.defocus1, w->model()->resultsRow(0).defocus1);
    QVERIFY(!m->result().alongRings.empty());
    m->setShowGraph([main](const FitResult& fit, const FitSettings& settings) {
        main->drawFit(fit, settings, QStringLiteral("good1.mrc"));
    });
    QPushButton* graph = nullptr;
    for (QPushButton* b : m->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Graph"))
            graph = b;
    QVERIFY(graph && graph->isEnabled());
    graph->click();
    GraphWindow* g = main->graphWindow(main->drivenGraph());
    QVERIFY(g);
    QCOMPARE(int(g->overlays()->forDrawing().size()), 3);
    m->close();
    closeParameterWindow(main, dir);
}

void TestResultsWindow::plotClickSelectsTheRow() {
    const QString table = m_dir.filePath(QStringLiteral("plot.txt"));
    QCOMPARE(writeFitResults(table, sampleTable()), QString());
    QString error;
    ResultsWindow* w = ResultsWindow::openFile(table, &error);
    QVERIFY2(w, qPrintable(error));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->table()->sortByColumn(FitResultsModel::Score, Qt::AscendingOrder);
    ResultsPlot* plot = w->plot();
    for (int target : {2, 0, 3}) {
        const QPointF at = plot->pointOf(target);
        QVERIFY(!at.isNull());
        QTest::mouseClick(plot, Qt::LeftButton, {}, (at + QPointF(2, 1)).toPoint());
        QCOMPARE(w->selectedRows(), std::vector<int>{target});
    }
    // Away from every point: the selection stays.
    QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(w->selectedRows(), std::vector<int>{3});
}

void TestResultsWindow::enterOpensTheSelectedMicrograph() {
    const QString table = m_dir.filePath(QStringLiteral("open.txt"));
    QCOMPARE(writeFitResults(table, sampleTable()), QString());
    QString error;
    ResultsWindow* w = ResultsWindow::openFile(table, &error);
    QVERIFY2(w, qPrintable(error));
    QStringList opened;
    FitSettings given;
    w->setOpenMicrograph([&](const QString& path, const FitSettings& prefill, const FitResultsRow&,
                             const FitResult*) {
        opened << path;
        given = prefill;
    });
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->table()->sortByColumn(FitResultsModel::Defocus1, Qt::AscendingOrder);
    w->table()->setFocus();
    w->table()->selectRow(0);
    QTest::keyClick(w->table(), Qt::Key_Return);
    QCOMPARE(opened, QStringList{"/data/c.mrc"});
    // With the microscope the file names.
    QCOMPARE(given.voltage, 200.0);
    QCOMPARE(given.cs, 1.4);
    QTest::keyClick(w->table(), Qt::Key_Down);
    QTest::keyClick(w->table(), Qt::Key_Enter);
    QCOMPARE(opened, (QStringList{"/data/c.mrc", "/data/a.mrc"}));
    // Tab leaves the table for the next control instead of walking its cells.
    QTest::keyClick(w->table(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != w->table());
    QCOMPARE(QApplication::focusWidget(), w->findChild<QCheckBox*>());
}

void TestResultsWindow::badResultsFileIsNamed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::newRow("missing") << "none.star" << QByteArray();
    QTest::newRow("prose") << "notes.txt" << QByteArray("Tuesday: the microscope was cold.\n");
    QTest::newRow("binary") << "image.star" << QByteArray("\x00\x01\x02\xff\xfe", 5);
    QTest::newRow("star, no micrographs")
        << "empty.star" << QByteArray("data_optics\nloop_\n_rlnOpticsGroup #1\n1\n");
}

void TestResultsWindow::badResultsFileIsNamed() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    if (!bytes.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ParameterWindow* main = nullptr;
    QTemporaryDir* dir = nullptr;
    QVERIFY(newDefaultParameterWindow(main, dir));
    QString said;
    std::optional<DialogAnswer> message;
    if (bytes.isEmpty()) { // the file dialog offers no missing file: straight to the opening
        message = answerMessage(QStringLiteral("OK"), &said);
        main->openResults(path);
    } else {
        // File > Open Results: the file dialog, then the message once it is gone.
        whenDialogAppears([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            QVERIFY(d);
            d->selectFile(path);
            static_cast<QDialog*>(d)->accept();
            message = answerMessage(QStringLiteral("OK"), &said);
        });
        AppMenu::findItem(main, QStringLiteral("FileOpenResults"))->trigger();
    }
    QVERIFY(message && message->fired());
    QVERIFY2(said.contains(path), qPrintable(said));
    QVERIFY2(said.size() > path.size() + 4, qPrintable(said));
    QVERIFY(resultsWindows().isEmpty());
    closeParameterWindow(main, dir);
}

void TestResultsWindow::severalMicrographsOpenAResultsWindow() {
    ParameterWindow* main = nullptr;
    QTemporaryDir* dir = nullptr;
    QVERIFY(newDefaultParameterWindow(main, dir));
    bool asked = false;
    // The file dialog takes two micrographs; the settings are asked once, for both.
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d);
        d->setDirectory(m_dir.path());
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("\"good1.mrc\" \"broken.mrc\""));
        static_cast<QDialog*>(d)->accept();
        whenDialogAppears([&](QWidget* settings) {
            asked = settings->windowTitle() == QLatin1String("Fit Micrographs");
            QVERIFY(clickButton(settings, QStringLiteral("Fit")));
        });
    });
    AppMenu::findItem(main, QStringLiteral("FileOpenMicrograph"))->trigger();
    QVERIFY(asked);
    QCOMPARE(resultsWindows().size(), 1);
    ResultsWindow* w = resultsWindows().constFirst();
    QSignalSpy finished(w, &ResultsWindow::runFinished);
    QVERIFY(finished.count() == 1 || finished.wait(120000));
    QCOMPARE(w->model()->rowCount(), 2);
    // One micrograph still opens its own window, as it always did.
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d);
        d->selectFile(m_good[1]);
        static_cast<QDialog*>(d)->accept();
    });
    AppMenu::findItem(main, QStringLiteral("FileOpenMicrograph"))->trigger();
    QCOMPARE(resultsWindows().size(), 1);
    bool micrographWindow = false;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MicrographWindow*>(t); m && m->isVisible()) {
            micrographWindow = true;
            m->close();
        }
    QVERIFY(micrographWindow);
    closeParameterWindow(main, dir);
}

void TestResultsWindow::fitFolder_data() {
    // Names ending in "/" are subfolders; micrographs are copies of the simulated ones.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("rows"); // in run order; none: a message, no window
    QTest::newRow("three micrographs among other things")
        << QStringList{"img10.mrc",        "notes.txt",     "img2.MRC", "sub.mrc/",
                       "sub.mrc/img0.mrc", "img1.tiff.bak", "img1.mrcs"}
        << QStringList{"img1.mrcs", "img2.MRC", "img10.mrc"};
    QTest::newRow("empty") << QStringList{} << QStringList{};
    QTest::newRow("micrographs only in a subfolder")
        << QStringList{"notes.txt", "raw/", "raw/img1.mrc"} << QStringList{};
    QTest::newRow("missing") << QStringList{"-"} << QStringList{};
}

void TestResultsWindow::fitFolder() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, rows);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir into(folder.path());
    const bool missing = files == QStringList{"-"};
    int copied = 0;
    for (const QString& f : std::as_const(files)) {
        if (missing)
            break;
        if (f.endsWith(QLatin1Char('/')))
            QVERIFY(into.mkpath(f));
        else if (MicrographFolder::isMicrographName(f))
            QVERIFY(QFile::copy(m_good[copied++ % 2], into.filePath(f)));
        else {
            QFile text(into.filePath(f));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a micrograph\n");
        }
    }
    const QString path = missing ? into.filePath(QStringLiteral("gone")) : folder.path();
    ParameterWindow* main = nullptr;
    QTemporaryDir* dir = nullptr;
    QVERIFY(newDefaultParameterWindow(main, dir));
    QString said;
    std::optional<DialogAnswer> message;
    int asked = 0;
    if (missing) { // the folder dialog offers no missing folder: straight to the listing
        message = answerMessage(QStringLiteral("OK"), &said);
        main->fitFolder(path);
    } else {
        // File > Fit Folder: a folder dialog, then the settings once or the message.
        whenDialogAppears([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            QVERIFY(d);
            QCOMPARE(d->fileMode(), QFileDialog::Directory);
            d->setDirectory(path);
            static_cast<QDialog*>(d)->accept();
            if (rows.isEmpty()) {
                message = answerMessage(QStringLiteral("OK"), &said);
                return;
            }
            whenDialogAppears([&](QWidget* settings) {
                if (settings->windowTitle() == QLatin1String("Fit Micrographs"))
                    ++asked;
                QVERIFY(clickButton(settings, QStringLiteral("Fit")));
            });
        });
        AppMenu::findItem(main, QStringLiteral("FileFitFolder"))->trigger();
    }
    if (rows.isEmpty()) {
        QVERIFY(message && message->fired());
        QVERIFY2(said.contains(path), qPrintable(said));
        QVERIFY(resultsWindows().isEmpty());
        closeParameterWindow(main, dir);
        return;
    }
    QCOMPARE(asked, 1);
    QCOMPARE(resultsWindows().size(), 1);
    ResultsWindow* w = resultsWindows().constFirst();
    QVERIFY(!AppMenu::findItem(w, QStringLiteral("FileFitFolder"))->isEnabled());
    QSignalSpy finished(w, &ResultsWindow::runFinished);
    QVERIFY(finished.count() == 1 || finished.wait(120000));
    // The rows come as their fits finish; their numbers are their places in the run.
    QStringList run(w->model()->rowCount());
    for (int r = 0; r < w->model()->rowCount(); ++r) {
        const int n = w->model()->number(r);
        QVERIFY(n >= 1 && n <= run.size());
        run[n - 1] = QFileInfo(w->model()->resultsRow(r).micrograph).fileName();
        QVERIFY2(w->model()->resultsRow(r).error.isEmpty(),
                 qPrintable(w->model()->resultsRow(r).error));
    }
    QCOMPARE(run, rows);
    closeParameterWindow(main, dir);
}

QTEST_MAIN(TestResultsWindow)
#include "tst_resultswindow.moc"
