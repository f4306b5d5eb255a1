// The curves at many frequencies with SIMD (what the Python module's curves(k=...) runs) against
// the plot's own curve functions at the same frequencies: vectors, short tails, bands on several
// threads, every envelope and the extended model, and the plain formula past the SIMD's phases.
#include "CtfCurves.h"
#include "CurveKernel.h"
#include "DefaultSet.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace aberly;

namespace {

struct Columns {
    std::vector<double> v[5];
    explicit Columns(size_t n) {
        for (auto& c : v)
            c.assign(n, -7);
    }
    CurveOutputs outputs() {
        return {v[0].data(), v[1].data(), v[2].data(), v[3].data(), v[4].data()};
    }
};

} // namespace

Q_DECLARE_METATYPE(PlotParameters)

class TestCurveKernel : public QObject {
    Q_OBJECT
private slots:
    void matchesThePlotsCurves_data();
    void matchesThePlotsCurves();
};

void TestCurveKernel::matchesThePlotsCurves_data() {
    QTest::addColumn<PlotParameters>("model");
    QTest::addColumn<int>("sign");
    QTest::addColumn<int>("count"); // frequencies from -range to +range
    QTest::addColumn<double>("tolerance");
    const PlotParameters a = defaultSet();
    QTest::newRow("Default, one frequency") << a << 0 << 1 << 1e-12;
    QTest::newRow("Default, a short tail") << a << 0 << 11 << 1e-12;
    QTest::newRow("Default, many bands") << a << 0 << 100003 << 1e-12;
    QTest::newRow("mrad, minus convention") << workedSet() << 1 << 999 << 1e-12;
    PlotParameters extended = a;
    extended.c5Mm = 3;
    extended.amplitudeContrast = 0.1;
    extended.phaseShiftDeg = 90;
    extended.bFactor = 40;
    extended.frequencyRange = 1.5; // phases of some thousand radians
    QTest::newRow("C5, W, phase plate, B") << extended << 0 << 4097 << 1e-11;
    // Every corrected-lens row of the table: the kernel carries what the plot's curves take of
    // them, the round rows.
    PlotParameters corrected = extended;
    int index = 0;
    for (const AberrationRow& row : aberrationTable()) {
        if (CorrectorAberrations::isCorrectorRow(row.id))
            corrected.corrector[row.id] = {0.01 * ++index * row.maximum *
                                               aberrationUnitAngstrom(row.unit, true),
                                           17.0 * index};
    }
    QTest::newRow("every corrected-lens row") << corrected << 0 << 4097 << 1e-11;
    PlotParameters huge = a;
    huge.c3Mm = 1e25; // beyond the SIMD's phases: the plain formula, value for value
    QTest::newRow("huge C3") << huge << 0 << 101 << 0.0;
}

void TestCurveKernel::matchesThePlotsCurves() {
    QFETCH(PlotParameters, model);
    QFETCH(int, sign);
    QFETCH(int, count);
    QFETCH(double, tolerance);
    const CurveInputs p = curveInputs(model);
    std::vector<double> k(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        k[size_t(i)] = count == 1 ? 0.3 : p.CalRange * (2.0 * i / (count - 1) - 1);
    Columns fast(k.size()), plain(k.size());
    curvesAtFast(p, sign, k.data(), k.size(), fast.outputs());
    curvesAt(p, sign, k.data(), k.size(), plain.outputs());
    for (int c = 0; c < 5; ++c) {
        double worst = 0;
        for (size_t i = 0; i < k.size(); ++i) {
            QVERIFY2(std::isfinite(fast.v[c][i]), qPrintable(QString::number(i)));
            worst = std::max(worst, std::abs(fast.v[c][i] - plain.v[c][i]));
        }
        QVERIFY2(worst <= tolerance,
                 qPrintable(QStringLiteral("column %1 off by %2").arg(c).arg(worst)));
    }
}

QTEST_GUILESS_MAIN(TestCurveKernel)
#include "tst_curvekernel.moc"
