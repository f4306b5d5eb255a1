// Times the 2D view's picture: 1024 x 1024 pixels with astigmatism and all three envelopes,
// as the window and --render2d make it, and the same with a corrected lens's every aberration
// set, each next to the plain one-pixel-at-a-time loop of the same formula (std::sin, std::exp,
// atan2 per pixel, one core), the floor it has to beat.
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

// The same lens with every corrected-lens aberration at a corrector's residual size: coma and
// three-fold astigmatism of tens of nm, the third and fourth order of um, the fifth of mm.
ThonInputs corrected() {
    ThonInputs in = inputs();
    const struct {
        Aberration row;
        double magnitude; // Angstrom
        double azimuthDeg;
    } values[] = {{Aberration::C21, 500, 15},  {Aberration::C23, 300, 80},
                  {Aberration::C32, 2e4, 40},  {Aberration::C34, 1.5e4, 45},
                  {Aberration::C41, 4e5, 10},  {Aberration::C43, 3e5, 70},
                  {Aberration::C45, 2e5, 120}, {Aberration::C52, 5e6, 20},
                  {Aberration::C54, 4e6, 50},  {Aberration::C56, 3e6, 100}};
    for (const auto& v : values)
        in.corrector[v.row] = {v.magnitude, v.azimuthDeg};
    return in;
}

// The 2D view of in, the signed CTF (range(0) set) or the power spectrum.
void benchView2D(benchmark::State& state, const ThonInputs& in) {
    const ThonMode mode = state.range(0) ? ThonMode::Ctf : ThonMode::Power;
    for (auto _ : state) {
        const QImage picture = thonPicture(in, kSide, mode);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["pixels"] = double(kSide) * kSide;
}

// The power spectrum of in drawn without the SIMD kernel: the floor the kernel is measured by.
void benchView2DPlain(benchmark::State& state, const ThonInputs& in) {
    for (auto _ : state) {
        const QImage picture = thonPicturePlain(in, kSide, ThonMode::Power);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["pixels"] = double(kSide) * kSide;
}

void BM_View2D(benchmark::State& state) {
    benchView2D(state, inputs());
}
BENCHMARK(BM_View2D)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("signed")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_View2DPlainFloor(benchmark::State& state) {
    benchView2DPlain(state, inputs());
}
BENCHMARK(BM_View2DPlainFloor)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_View2DEveryAberration(benchmark::State& state) {
    benchView2D(state, corrected());
}
BENCHMARK(BM_View2DEveryAberration)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("signed")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_View2DEveryAberrationPlainFloor(benchmark::State& state) {
    benchView2DPlain(state, corrected());
}
BENCHMARK(BM_View2DEveryAberrationPlainFloor)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
