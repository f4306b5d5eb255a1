// Times the Zemlin tableau: the centre and eight tilted 256 x 256 tiles at 10 mrad as the window
// and --zemlin make them (the phase of each row a polynomial in kx, both cores), next to the
// same nine tiles through chi three times per pixel on one core, the floor it has to beat.
#include "ZemlinTableau.h"

#include <benchmark/benchmark.h>

using namespace aberly;

namespace {

constexpr int kTile = 256;
constexpr int kCount = 8;
constexpr double kTiltMrad = 10;

// 300 kV, C3 1.2 mm, defocus 200 A with 50 A of astigmatism, axial coma 500 nm at 30 degrees,
// three-fold astigmatism 100 nm at 70 degrees, spread 30 A, 0.2 mrad, B 20 A^2, 7 % amplitude
// contrast, +-0.5 /A, all three envelopes.
ThonInputs inputs() {
    ThonInputs in;
    in.lambda = 0.01969;
    in.cs = 1.2e7;
    in.defocus = 200;
    in.defocusSpread = 30;
    in.q = 0.2 / 0.01969 / 1000;
    in.range = 0.5;
    in.applyEf = in.applyEs = in.applyEB = true;
    in.ampContrast = 0.07;
    in.bFactor = 20;
    in.astigAmp = 50;
    in.astigAngleDeg = 30;
    return in;
}

PhaseFunction phaseOf(const ThonInputs& in) {
    AberrationSet set = thonPhase(in).aberrations();
    set.set(Aberration::C21, 5000, 0.5236);
    set.set(Aberration::C23, 1000, 1.2217);
    return PhaseFunction(in.lambda, set);
}

void BM_ZemlinTableau(benchmark::State& state) {
    const ThonInputs in = inputs();
    const PhaseFunction phase = phaseOf(in);
    for (auto _ : state) {
        const QImage picture = zemlinTableau(in, phase, kTiltMrad, kCount, kTile);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["tiles"] = kCount + 1;
}
BENCHMARK(BM_ZemlinTableau)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ZemlinPlainFloor(benchmark::State& state) {
    const ThonInputs in = inputs();
    const PhaseFunction phase = phaseOf(in);
    for (auto _ : state) {
        QImage tile = zemlinTilePlain(in, phase, QPointF(0, 0), kTile);
        for (int i = 0; i < kCount; ++i)
            tile = zemlinTilePlain(in, phase, zemlinTilt(in.lambda, kTiltMrad, i, kCount), kTile);
        benchmark::DoNotOptimize(tile.constBits());
    }
    state.counters["tiles"] = kCount + 1;
}
BENCHMARK(BM_ZemlinPlainFloor)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
