// Times what a step-button press costs: the curve computation alone, and the full replot
// (layout, sampling, curves, drawing into the picture) at the largest plot a 1920 x 1080
// screen allows, with all three series and both envelopes.
#include "CtfCurves.h"
#include "PlotRenderer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kMaxWidth = 1920 - 169;               // width limit on a 1920-wide screen
constexpr int kMaxHeight = int((1080 - 85) / 1.15); // height limit on a 1080-high screen

PlotParameters largestPlot() {
    PlotParameters p;
    p.frmCaption = QStringLiteral("Default.CTF");
    p.graphTitle = QStringLiteral("CTF");
    p.optAng = true;
    p.Sph_aber_coeff = 1.2;
    p.Def_value = 500;
    p.Def_spread = 30;
    p.Beam_conv = 0.01;
    p.WaveLength = 0.02508;
    p.Cal_range = 0.5;
    p.WWidth = kMaxWidth;
    p.WHeight = kMaxHeight;
    p.chkSin = p.chkCos = p.chkEnv = p.chkEf = p.chkEs = true;
    return p;
}

DrawInputs inputs() {
    DrawInputs in;
    in.screen = QSize(1920, 1080);
    in.voltageText = QStringLiteral("200");
    in.currentStyles = LineStyles::builtInDefaults();
    return in;
}

void BM_Computation(benchmark::State& state) {
    PlotParameters p = largestPlot();
    Resizeform(p, QSize(1920, 1080));
    const int width = windowContentSize(p).width();
    for (auto _ : state) {
        dataHandle(p, width);
        selectLine(p, 0, [&](Series) { benchmark::DoNotOptimize(p.value.data()); });
    }
    state.counters["samples"] = p.calofTime + 1;
}
BENCHMARK(BM_Computation)->Unit(benchmark::kMicrosecond);

void BM_FullReplot(benchmark::State& state) {
    PlotParameters p = largestPlot();
    const DrawInputs in = inputs();
    drawGraph(p, 1, in);
    for (auto _ : state) {
        drawGraph(p, 0, in);
        benchmark::DoNotOptimize(p.buffer.constBits());
    }
    state.counters["samples"] = p.calofTime + 1;
    state.counters["pixels"] = double(p.buffer.width()) * p.buffer.height();
}
BENCHMARK(BM_FullReplot)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // fonts for the plot texts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
