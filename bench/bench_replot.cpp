// Times what a step-button press costs: the curve computation alone, and the full replot
// (layout, sampling, curves, drawing into the picture) at the largest plot a 1920 x 1080
// screen allows, with all three series and both envelopes. Beside each runs its plain floor:
// the same work written as one straight loop and one straight drawing, with nothing shared
// with the program's code but the layout's pixel mapping and texts.
#include "CtfCurves.h"
#include "DefaultSet.h"
#include "PlotRenderer.h"
#include "TextFormat.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

using namespace aberly;

namespace {

// The largest plot whose graph window fits a 1920 x 1080 screen, every curve and envelope drawn.
PlotParameters largestPlot() {
    PlotParameters p = defaultSet();
    const QSize largest = largestPlotSize(QSize(1920, 1080));
    p.plotWidth = largest.width();
    p.plotHeight = largest.height();
    p.showSin = p.showCos = p.showEnvelopes = p.withEf = p.withEs = true;
    return p;
}

void BM_Computation(benchmark::State& state) {
    PlotParameters p = largestPlot();
    p.frame = layOutPlot(p, QSize(1920, 1080));
    const int width = windowContentSize(p, p.frame).width();
    for (auto _ : state) {
        sampleCurves(p, width, 0, p.samples);
        for (Series s : shownSeries(p)) {
            const std::vector<double> value = seriesValues(p, p.samples, s);
            benchmark::DoNotOptimize(value.data());
        }
    }
    state.counters["samples"] = p.samples.count + 1;
}
BENCHMARK(BM_Computation)->Unit(benchmark::kMicrosecond);

void BM_FullReplot(benchmark::State& state) {
    PlotParameters p = largestPlot();
    const DrawInputs in = defaultDrawInputs();
    DrawOutcome out = drawGraph(p, Drawing::First, in);
    for (auto _ : state) {
        out.picture = QImage(); // as the graph window does: the old picture goes first
        out = drawGraph(p, Drawing::Again, in);
        benchmark::DoNotOptimize(out.picture.constBits());
    }
    state.counters["samples"] = p.samples.count + 1;
    state.counters["pixels"] = double(out.picture.width()) * out.picture.height();
}
BENCHMARK(BM_FullReplot)->Unit(benchmark::kMillisecond);

// The curves of every sample in one loop: k, then sin, cos, Ef, Es and the three damped series.
// The powers are std::pow, as in the program: its samples are pinned to the last bit, and
// multiplying out u^4 and u^6 would round them differently, so the floor does the same work.
struct PlainCurves {
    std::vector<double> k, sin, cos, ef, es, sinDamped, cosDamped, env;

    void compute(const CurveInputs& p, int width) {
        const float step = float(p.CalRange / width);
        size_t n = 0;
        for (double k = 0; k <= p.CalRange; k += double(step))
            ++n;
        for (auto* v : {&k, &sin, &cos, &ef, &es, &sinDamped, &cosDamped, &env})
            v->resize(n + 1);
        const double lam = p.lamda, pi = p.pai, df = p.z;
        const double a = 2 * pi / lam, aEf = pi * p.del / 2 * lam, aEs = pi * p.q;
        double kk = 0;
        for (size_t i = 0; i <= n; ++i, kk += double(step)) {
            const double u = lam * kk;
            const double u2 = std::pow(u, 2), u4 = std::pow(u, 4), u6 = std::pow(u, 6);
            const double chi = a * ((p.cs5 / 6 * u6 + p.cs / 4 * u4) - df / 2 * u2);
            const double b = aEf * std::pow(kk, 2);
            const double d = aEs * ((p.cs5 * u4 + p.cs * u2) - df) * lam * kk;
            k[i] = kk;
            sin[i] = std::sin(chi);
            cos[i] = std::cos(chi);
            ef[i] = std::exp(-std::pow(b, 2));
            es[i] = std::exp(-std::pow(d, 2));
            env[i] = ef[i] * es[i];
            sinDamped[i] = sin[i] * env[i];
            cosDamped[i] = cos[i] * env[i];
        }
    }
};

void BM_ComputationPlainFloor(benchmark::State& state) {
    PlotParameters p = largestPlot();
    p.frame = layOutPlot(p, QSize(1920, 1080));
    const int width = windowContentSize(p, p.frame).width();
    const CurveInputs inputs = curveInputs(p);
    PlainCurves curves;
    for (auto _ : state) {
        curves.compute(inputs, width);
        benchmark::DoNotOptimize(curves.sinDamped.data());
    }
    state.counters["samples"] = double(curves.k.size());
}
BENCHMARK(BM_ComputationPlainFloor)->Unit(benchmark::kMicrosecond);

// A fresh picture, the curves in one loop, three polylines, the grid and the texts.
void BM_FullReplotPlainFloor(benchmark::State& state) {
    PlotParameters p = largestPlot();
    p.styles = LineStyles::builtInDefaults();
    p.frame = layOutPlot(p, QSize(1920, 1080));
    const QSize size = windowContentSize(p, p.frame);
    const CurveInputs inputs = curveInputs(p);
    PlainCurves curves;
    for (auto _ : state) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        curves.compute(inputs, size.width());
        QPainter g(&picture);
        g.setFont(plotFont());
        const QFontMetrics fm(g.font());
        // Legend, title, caption.
        for (int r = 0; r < 3; ++r) {
            const Series s = kAllSeries[r];
            const int y = L_AreaY(p.frame, float(r * 20));
            g.setPen(Qt::black);
            g.drawText(QPoint(L_AreaX(p.frame, 30), y + fm.height() / 2),
                       QStringLiteral(" ") + legendLabel(p, s));
            g.setPen(IntToColor(p.styles[s].color));
            g.drawLine(L_AreaX(p.frame, 0), y, L_AreaX(p.frame, 30), y);
        }
        g.setPen(Qt::black);
        g.drawText(QPoint(T_AreaX(p.frame, float(p.frame.titleWidth / 2.0 -
                                                 fm.horizontalAdvance(p.title) / 2.0)),
                          T_AreaY(p.frame, 0)),
                   p.title);
        for (int r = 0; r < 6; ++r)
            g.drawText(QPoint(Data_AreaX(p.frame, 0), Data_AreaY(p.frame, float(r * 20))),
                       captionRow(p, r));
        // Curves.
        const std::vector<double>* values[] = {&curves.sinDamped, &curves.cosDamped, &curves.env};
        g.setRenderHint(QPainter::Antialiasing, true);
        for (int c = 0; c < 3; ++c) {
            QPolygon line(int(curves.k.size()));
            for (size_t i = 0; i < curves.k.size(); ++i)
                line[int(i)] =
                    QPoint(plotAreaX(p.frame, float(curves.k[i] * p.frame.pixelsPerK)),
                           plotAreaY(p.frame, float(-((*values[c])[i] * p.frame.pixelsPerValue) +
                                                    p.frame.axisY)));
            g.setPen(QPen(IntToColor(p.styles[kAllSeries[c]].color), 1, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            g.drawPolyline(line);
        }
        // Grid and scale labels.
        g.setRenderHint(QPainter::Antialiasing, false);
        g.setPen(Qt::black);
        for (int s = 0; s <= 8; s += 2) {
            const int x = plotAreaX(p.frame, float(p.frame.width / 8.0 * s));
            g.drawLine(x, plotAreaY(p.frame, 0), x, plotAreaY(p.frame, float(p.frame.height)));
            const QString label = FormatSignificantFigures((s * inputs.CalRange) / 8, 2);
            g.drawText(
                QPoint(x - fm.horizontalAdvance(label), plotAreaY(p.frame, p.frame.height / 2.0f)),
                label);
        }
        for (int i = 0; i <= 4; ++i) {
            const int y = plotAreaY(p.frame, float(p.frame.height / 4.0 * i));
            g.drawLine(plotAreaX(p.frame, 0), y, plotAreaX(p.frame, float(p.frame.width)), y);
            const QString label = FormatSignificantFigures(1 - 2.0 * i / 4, 2);
            g.drawText(QPoint(plotAreaX(p.frame, 0) - fm.horizontalAdvance(label), y), label);
        }
        g.end();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["pixels"] = double(size.width()) * size.height();
}
BENCHMARK(BM_FullReplotPlainFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // fonts for the plot texts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
