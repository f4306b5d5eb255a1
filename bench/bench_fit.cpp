// The CTF fit of a 4096 x 4096 float MRC from the start of reading to both files written, as
// aberly --fit runs it. Writes the micrograph into a temporary folder first; with
// ABERLY_FIT_MICROGRAPH set, also leaves a copy there for the numpy/scipy pipeline beside it.
#include "FitJob.h"
#include "MicrographFile.h"
#include "MrcFile.h"
#include "SimulatedMicrograph.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace aberly;

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString micrograph() {
    static const QString file = [] {
        Simulation s;
        s.size = 4096;
        s.defocus1 = 20000;
        s.defocus2 = 19400;
        const QString path = folder().filePath(QStringLiteral("bench.mrc"));
        const QByteArray bytes = mrcBytes(simulatedMicrograph(s), 2);
        writeMicrographBytes(path, bytes);
        const QByteArray copy = qgetenv("ABERLY_FIT_MICROGRAPH");
        if (!copy.isEmpty())
            writeMicrographBytes(QString::fromLocal8Bit(copy), bytes);
        return path;
    }();
    return file;
}

void BM_FitMicrograph4096(benchmark::State& state) {
    const QString file = micrograph();
    FitSettings s;
    s.voltage = 300;
    s.cs = 2.7;
    const QString out = folder().filePath(QStringLiteral("fit.txt"));
    for (auto _ : state) {
        const FitJobOutcome o = runFitJob({file}, s, out);
        if (!o.problems.isEmpty() || !o.writeError.isEmpty())
            state.SkipWithError("the fit failed");
    }
}
BENCHMARK(BM_FitMicrograph4096)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
