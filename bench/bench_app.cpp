// What a user waits for besides a replot: writing a plot's samples as CSV, starting the
// program up to its parameter window, and the memory one open graph window takes.
#include "App.h"
#include "CsvExport.h"
#include "GraphWindow.h"
#include "ParameterWindow.h"
#include "PlotFromFile.h"
#include "ThonView.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

using namespace aberly;

namespace {

QString defaultFile() {
    return QStringLiteral(ABERLY_SOURCE_DIR "/resources/Default.CTF");
}

void BM_Csv1500Samples(benchmark::State& state) {
    LoadedPlot plot = plotFromCtfFile(defaultFile(), QSize(3840, 2160));
    plot.p.plotWidth = 1240; // 1240 + 100 + 160 = 1500 samples
    // What --csv does: the sampling step, then the text.
    const auto csvOf = [&plot] {
        PlotParameters p = plot.p;
        preparePlot(p, Drawing::First, plot.in);
        return samplesCsv(p, plot.in.overlays);
    };
    for (auto _ : state) {
        const QString csv = csvOf();
        benchmark::DoNotOptimize(csv.constData());
    }
    state.counters["rows"] = double(csvOf().count(QLatin1Char('\n')));
}
BENCHMARK(BM_Csv1500Samples)->Unit(benchmark::kMillisecond);

// From nothing to the parameter window filled from the default file and shown.
void BM_StartToParameterWindow(benchmark::State& state) {
    App* app = static_cast<App*>(qApp);
    for (auto _ : state) {
        app->createMainWindow();
        app->mainWindow()->setFolders(QString(), QStringLiteral(ABERLY_SOURCE_DIR "/resources"));
        app->NewDocument();
        QCoreApplication::processEvents();
        state.PauseTiming();
        app->destroyMainWindow();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToParameterWindow)->Unit(benchmark::kMillisecond);

// Heap taken by each open graph window of the default plot (picture, samples, widgets).
void BM_MemoryPerGraphWindow(benchmark::State& state) {
    App* app = static_cast<App*>(qApp);
    const int graphs = 20;
    double perWindow = 0;
    for (auto _ : state) {
        app->createMainWindow();
        ParameterWindow* main = app->mainWindow();
        main->setFolders(QString(), QStringLiteral(ABERLY_SOURCE_DIR "/resources"));
        app->NewDocument();
        QCoreApplication::processEvents();
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < graphs; ++i)
            main->findChild<QPushButton*>(QStringLiteral("cmdDraw"))->click();
        QCoreApplication::processEvents();
        const size_t after = mallinfo2().uordblks;
        perWindow = double(after - before) / graphs;
        for (int n = graphs; n >= 1; --n) {
            main->graphWindow(n)->setModified(false);
            main->graphWindow(n)->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app->destroyMainWindow();
    }
    state.counters["bytes_per_window"] = perWindow;
}
BENCHMARK(BM_MemoryPerGraphWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// A whole process, from its start to the parameter window filled from the default file and
// painted for the first time: this program started again in the start-up mode below, which
// goes the way the desktop program's start goes and says when the window has been painted.
void BM_ProcessStartToParameterWindow(benchmark::State& state) {
    for (auto _ : state) {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-probe")});
        if (!child.waitForReadyRead(30000)) {
            state.SkipWithError("the start-up probe said nothing");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        child.waitForFinished(30000);
    }
}
BENCHMARK(BM_ProcessStartToParameterWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// The start-up mode: the desktop program's start, ended at the first paint of the window.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

int startProbe(int argc, char** argv) {
    App app(argc, argv);
    app.InitGlobals();
    app.createMainWindow();
    app.mainWindow()->setFolders(QString(), QStringLiteral(ABERLY_SOURCE_DIR "/resources"));
    FirstPaint probe;
    app.mainWindow()->installEventFilter(&probe);
    if (!app.NewDocument())
        return 1;
    return app.exec();
}

// A step press with a graph and its 2D view open (512 x 512): both recomputed and painted.
void BM_StepWithView2D(benchmark::State& state) {
    App* app = static_cast<App*>(qApp);
    app->createMainWindow();
    ParameterWindow* main = app->mainWindow();
    main->setFolders(QString(), QStringLiteral(ABERLY_SOURCE_DIR "/resources"));
    app->NewDocument();
    main->findChild<QPushButton*>(QStringLiteral("cmdDraw"))->click();
    GraphWindow* graph = main->graphWindow(1);
    ThonView* view = graph->show2DView();
    QCoreApplication::processEvents();
    auto* up = graph->findChild<QToolButton*>(QStringLiteral("BtnUpDefocusVal"));
    for (auto _ : state) {
        up->click();
        QCoreApplication::processEvents(); // the repaints of both windows
    }
    state.counters["view_pixels"] = double(view->picture().width()) * view->picture().height();
    graph->setModified(false);
    graph->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app->destroyMainWindow();
}
BENCHMARK(BM_StepWithView2D)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "--start-probe") == 0)
        return startProbe(argc, argv);
    App app(argc, argv);
    app.InitGlobals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
