// Times the 2D view's picture: 1024 x 1024 pixels with astigmatism and all three envelopes,
// as the window and --render2d make it, next to the plain one-pixel-at-a-time loop of the same
// formula (std::sin, std::exp, atan2 per pixel, one core), the floor it has to beat.
#include "ThonPicture.h"

#include <benchmark/benchmark.h>

using namespace aberly;

namespace {

constexpr int kSide = 1024;

// 200 kV, C3 1.2 mm, defocus 500 A with 100 A of astigmatism at 30 degrees, spread 30 A,
// 0.5 mrad, B 50 A^2, 7 % amplitude contrast, +-0.5 /A.
ThonInputs inputs() {
    ThonInputs in;
    in.lambda = 0.02508;
    in.cs = 1.2e7;
    in.defocus = 500;
    in.defocusSpread = 30;
    in.q = 0.5 / 0.02508 / 1000;
    in.range = 0.5;
    in.applyEf = in.applyEs = in.applyEB = true;
    in.ampContrast = 0.07;
    in.bFactor = 50;
    in.astigAmp = 100;
    in.astigAngleDeg = 30;
    return in;
}

void BM_View2D(benchmark::State& state) {
    const ThonInputs in = inputs();
    const ThonMode mode = state.range(0) ? ThonMode::Ctf : ThonMode::Power;
    for (auto _ : state) {
        const QImage picture = thonPicture(in, kSide, mode);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["pixels"] = double(kSide) * kSide;
}
BENCHMARK(BM_View2D)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("signed")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_View2DPlainFloor(benchmark::State& state) {
    const ThonInputs in = inputs();
    for (auto _ : state) {
        const QImage picture = thonPicturePlain(in, kSide, ThonMode::Power);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["pixels"] = double(kSide) * kSide;
}
BENCHMARK(BM_View2DPlainFloor)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
