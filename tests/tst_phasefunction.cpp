// The one phase function: the 2D view's plain values, its SIMD values, the 1D curves' formulas
// and samples, and the micrograph fit's CtfPhase held together at the same frequencies; its
// gradient against differences of chi; the aberration table's rows.
#include "AberrationTable.h"
#include "CtfCurves.h"
#include "CtfPhase.h"
#include "CurveKernel.h"
#include "DefaultSet.h"
#include "PhaseFunction.h"
#include "ThonInputs.h"
#include "ThonPicture.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace aberly;

namespace {

// The worked lens (200 kV, C3 1.2 mm, 0.5 mrad, spread 30 A) with every curve's envelopes, in
// Angstrom or in nm.
PlotParameters lens(bool angstrom) {
    PlotParameters p = workedSet();
    p.showSin = p.showEnvelopes = p.withEf = p.withEs = true;
    if (!angstrom) {
        p.units.angstrom = false;
        p.wavelength = 0.002508;
        p.defocusSpread = 3;
        p.frequencyRange = 5;
    }
    return p;
}

// The curves' values at one frequency, from the curve inputs w.
struct OneSample {
    double sin, ef, es;
};
OneSample curvesAtOne(const CurveInputs& w, int sign, double k) {
    double s = 0, c = 0, ef = 0, es = 0, eb = 0;
    curvesAt(w, sign, &k, 1, {&s, &c, &ef, &es, &eb});
    return {s, ef, es};
}

// A corrected lens's aberrations, in Angstrom: each row's own size.
double typicalMagnitude(Aberration a) {
    switch (aberrationRow(a).unit) {
    case AberrationUnit::Length:
        return 500;
    case AberrationUnit::Nanometre:
        return 300;
    case AberrationUnit::Micrometre:
        return 2e4;
    case AberrationUnit::Millimetre:
        return 5e7;
    }
    return 0;
}

// Every row at its own size and a random azimuth (C1 and A1 as an underfocused, astigmatic
// lens), or only the one row `only` with C1 left at 0.
AberrationSet randomSet(std::mt19937& rng, int only) {
    std::uniform_real_distribution<double> angle(-M_PI, M_PI), size(0.5, 1.5);
    AberrationSet s;
    for (const AberrationRow& row : aberrationTable()) {
        if (only >= 0 && int(row.id) != only)
            continue;
        const double sign = row.id == Aberration::C1 ? -1 : 1;
        s.set(row.id, sign * typicalMagnitude(row.id) * size(rng), angle(rng));
    }
    return s;
}

// chi written out as the corrected-lens literature writes it, term by term from each row's order
// n and symmetry m, with alpha = lambda k and phi the azimuth of k:
//   chi = (2 pi / lambda) sum alpha^(n+1) / (n+1) C_nm cos m(phi - phi_nm).
double plainChi(const AberrationSet& s, double lambda, double kx, double ky) {
    const double alpha = lambda * std::hypot(kx, ky);
    const double phi = std::atan2(ky, kx);
    double bracket = 0;
    for (const AberrationRow& row : aberrationTable()) {
        const AberrationSet::Value& v = s[row.id];
        bracket += std::pow(alpha, row.order + 1) / (row.order + 1) * v.magnitude *
                   std::cos(row.symmetry * (phi - v.azimuth));
    }
    return 2 * M_PI / lambda * bracket;
}

// A row's order n and symmetry m as its name in Krivanek's notation says: C<n><m>, with C1, C3,
// C5 ... short for C10, C30, C50 ... and A1 for C12.
std::array<int, 2> orderAndSymmetryOfName(const std::string& name) {
    if (name == "A1")
        return {1, 2};
    if (name.size() == 2 && name[0] == 'C')
        return {name[1] - '0', 0};
    if (name.size() == 3 && name[0] == 'C')
        return {name[1] - '0', name[2] - '0'};
    return {-1, -1};
}

} // namespace

class TestPhaseFunction : public QObject {
    Q_OBJECT
private slots:
    void plainSimdAndCurvesAgree_data();
    void plainSimdAndCurvesAgree();
    void everyRowAgreesInPlainSimdAndCurveKernel_data();
    void everyRowAgreesInPlainSimdAndCurveKernel();
    void slopeIsTheGradientOfChi_data();
    void slopeIsTheGradientOfChi();
    void tableRowsAreWellFormed();
    void chiHoldsTheFormulaForEveryRow_data();
    void chiHoldsTheFormulaForEveryRow();
    void haiderNamesGiveKrivaneksValues_data();
    void haiderNamesGiveKrivaneksValues();
    void oddRowsLeaveTheEvenPartAlone_data();
    void oddRowsLeaveTheEvenPartAlone();
    void envelopeHoldsTheFormulaForEveryRow_data();
    void envelopeHoldsTheFormulaForEveryRow();
    void generalEnvelopeGivesTheRoundSamples_data();
    void generalEnvelopeGivesTheRoundSamples();
};

void TestPhaseFunction::plainSimdAndCurvesAgree_data() {
    QTest::addColumn<bool>("angstrom");
    QTest::addColumn<double>("defocus"); // as entered, in the set's length unit
    QTest::addColumn<int>("sign");
    QTest::addColumn<double>("astigAmp");
    QTest::addColumn<double>("astigAngle");
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("phaseShift");
    QTest::addColumn<double>("c5");
    QTest::newRow("underfocus, round") << true << 500.0 << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("astigmatic at 30 deg, W")
        << true << 500.0 << 0 << 100.0 << 30.0 << 0.07 << 0.0 << 0.0;
    QTest::newRow("the same lens, minus convention")
        << true << -500.0 << 1 << 100.0 << 30.0 << 0.07 << 0.0 << 0.0;
    QTest::newRow("overfocus, phase plate, C5")
        << true << -300.0 << 0 << 40.0 << 120.0 << 0.1 << 90.0 << 5.0;
    QTest::newRow("nm, minus convention, astigmatic")
        << false << -50.0 << 1 << 8.0 << 75.0 << 0.07 << 30.0 << 0.0;
    QTest::newRow("strong astigmatism at 0 deg")
        << true << 1200.0 << 0 << 300.0 << 0.0 << 0.0 << 45.0 << 2.0;
    QTest::newRow("minus convention, azimuth past 180")
        << true << 800.0 << 1 << 150.0 << 200.0 << 0.2 << 10.0 << 0.0;
}

void TestPhaseFunction::plainSimdAndCurvesAgree() {
    QFETCH(bool, angstrom);
    QFETCH(double, defocus);
    QFETCH(int, sign);
    QFETCH(double, astigAmp);
    QFETCH(double, astigAngle);
    QFETCH(double, W);
    QFETCH(double, phaseShift);
    QFETCH(double, c5);
    PlotParameters p = lens(angstrom);
    p.defocus = defocus;
    p.astigmatism = astigAmp;
    p.astigmatismAzimuthDeg = astigAngle;
    p.amplitudeContrast = W;
    p.phaseShiftDeg = phaseShift;
    p.c5Mm = c5;
    const ThonInputs in = thonInputs(p, sign);
    const CurveInputs w = curveInputs(p);
    const double psi = extraPhase(W, phaseShift);

    // The same lens written in the other sign convention gives the same values.
    PlotParameters other = p;
    other.defocus = -defocus;
    const ThonInputs otherIn = thonInputs(other, 1 - sign);

    // The fit's phase of the same lens (no C5 there): CTF = -sin of its phase.
    CtfPhase fit;
    fit.defocus1 = (sign == 1 ? -defocus : defocus) + astigAmp / 2;
    fit.defocus2 = (sign == 1 ? -defocus : defocus) - astigAmp / 2;
    fit.azimuth = astigAngle * M_PI / 180;
    fit.cs = w.cs;
    fit.lambda = w.lamda;
    fit.amplitudeContrast = W;
    fit.phaseShift = phaseShift * M_PI / 180;
    ThonInputs bare = in;
    bare.applyEf = bare.applyEs = false;

    constexpr int n = 64;
    std::vector<double> simd(n * n);
    QVERIFY(thonValues(in, n, ThonMode::Ctf, simd.data()));
    for (int j = 0; j < n; ++j) {
        const double ky = thonKy(in.range, n, j);
        for (int i = 0; i < n; ++i) {
            const double kx = thonKx(in.range, n, i);
            const double plain = thonValue(in, kx, ky);
            const QByteArray where = QByteArray::number(i) + ", " + QByteArray::number(j);
            QVERIFY2(std::abs(simd[size_t(j) * n + i] - plain) < 1e-9, where);
            QCOMPARE(thonValue(otherIn, kx, ky), plain);
            // The 1D formulas along this direction: the defocus at its azimuth, and Es from the
            // whole gradient, whose azimuthal part the astigmatism gives,
            // (1/k) d chi / d theta = pi lambda k A sin 2(theta - thetaA).
            const double k = std::hypot(kx, ky);
            const double theta = std::atan2(ky, kx);
            const double df = defocusAt(w, theta, sign);
            const double azimuthal =
                M_PI * w.lamda * k * astigAmp * std::sin(2 * (theta - astigAngle * M_PI / 180));
            const double oneD = std::sin(chiAt(w, k, df) - psi) * curvesAtOne(w, sign, k).ef *
                                spatialEnvelopeAt(w, k, df) *
                                std::exp(-std::pow(w.q / 2 * azimuthal, 2));
            QVERIFY2(std::abs(plain - oneD) < 1e-10, where);
            if (c5 == 0)
                QVERIFY2(std::abs(fit.ctf(kx, ky) - thonValue(bare, kx, ky)) < 1e-10, where);
        }
    }
    // Half way between the astigmatism's axes the defocus is the mean: the 1D curves' samples,
    // with the azimuthal part of Es at its largest, pi lambda k A.
    const double theta = (astigAngle + 45) * M_PI / 180;
    for (double k = 0; k <= in.range; k += in.range / 37) {
        const OneSample s = curvesAtOne(w, sign, k);
        const double plain = thonValue(in, k * std::cos(theta), k * std::sin(theta));
        const double azimuthal = std::exp(-std::pow(w.q / 2 * M_PI * w.lamda * k * astigAmp, 2));
        QVERIFY2(std::abs(plain - s.sin * s.ef * s.es * azimuthal) < 1e-10, QByteArray::number(k));
    }
}

void TestPhaseFunction::everyRowAgreesInPlainSimdAndCurveKernel_data() {
    // The worked lens, and with it each corrected-lens row alone or all of them, each at a size
    // that turns the phase by a few radians at the picture's edge and at its own azimuth.
    QTest::addColumn<int>("only"); // the corrected-lens row set, -1: none, -2: all of them
    QTest::addColumn<double>("astigAmp");
    QTest::addColumn<double>("c5");
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("phaseShift");
    QTest::newRow("the lens alone") << -1 << 0.0 << 0.0 << 0.07 << 0.0;
    QTest::newRow("C5, phase plate") << -1 << 0.0 << 3.0 << 0.1 << 90.0;
    QTest::newRow("astigmatic") << -1 << 150.0 << 0.0 << 0.07 << 20.0;
    for (const AberrationRow& row : aberrationTable()) {
        if (CorrectorAberrations::isCorrectorRow(row.id))
            QTest::newRow(row.name) << int(row.id) << 0.0 << 0.0 << 0.07 << 0.0;
    }
    QTest::newRow("every row, astigmatic, C5") << -2 << 80.0 << 2.0 << 0.07 << 30.0;
}

void TestPhaseFunction::everyRowAgreesInPlainSimdAndCurveKernel() {
    // At the centre of every pixel of a picture: the 2D view's SIMD value against its plain value
    // from the phase function; at the pixel's |k|, the 1D curves' SIMD kernel against the plot's
    // curves, against the azimuthal mean of chi and its round envelope, and, for a round lens,
    // against the 2D view's value.
    QFETCH(int, only);
    QFETCH(double, astigAmp);
    QFETCH(double, c5);
    QFETCH(double, W);
    QFETCH(double, phaseShift);
    PlotParameters p = lens(true);
    p.astigmatism = astigAmp;
    p.astigmatismAzimuthDeg = 35;
    p.c5Mm = c5;
    p.amplitudeContrast = W;
    p.phaseShiftDeg = phaseShift;
    const ThonInputs bare = thonInputs(p, 0);
    const double alpha = bare.lambda * bare.range;
    int index = 0;
    for (const AberrationRow& row : aberrationTable()) {
        ++index;
        if (!CorrectorAberrations::isCorrectorRow(row.id) || (only >= 0 && int(row.id) != only) ||
            only == -1)
            continue;
        const double size =
            3 * (row.order + 1) / (2 * M_PI / bare.lambda * std::pow(alpha, row.order + 1));
        p.corrector[row.id] = {size * (0.5 + 0.1 * index), 23.0 * index};
    }
    const ThonInputs in = thonInputs(p, 0);
    const CurveInputs w = curveInputs(p);
    const PhaseFunction f = phaseFunction(w, 0);
    const double psi = extraPhase(W, phaseShift);
    bool round = astigAmp == 0;
    for (const AberrationRow& row : aberrationTable())
        round = round && (row.symmetry == 0 || f.aberrations()[row.id].magnitude == 0);

    constexpr int n = 48;
    std::vector<double> simd(n * n);
    QVERIFY(thonValues(in, n, ThonMode::Ctf, simd.data()));
    std::vector<double> ks;
    for (int j = 0; j < n; ++j) {
        const double ky = thonKy(in.range, n, j);
        for (int i = 0; i < n; ++i) {
            const double kx = thonKx(in.range, n, i);
            const double plain = thonValue(in, kx, ky);
            const QByteArray where = QByteArray::number(i) + ", " + QByteArray::number(j);
            QVERIFY2(std::abs(simd[size_t(j) * n + i] - plain) < 1e-9,
                     where + " SIMD " + QByteArray::number(simd[size_t(j) * n + i]) + " plain " +
                         QByteArray::number(plain));
            ks.push_back(std::hypot(kx, ky));
        }
    }
    // The 1D curves at the same frequencies, through the SIMD kernel and the plain formula.
    const size_t count = ks.size();
    std::vector<double> fast(5 * count), slow(5 * count);
    const auto outputs = [count](std::vector<double>& v) {
        return CurveOutputs{v.data(), v.data() + count, v.data() + 2 * count, v.data() + 3 * count,
                            v.data() + 4 * count};
    };
    curvesAtFast(w, 0, ks.data(), count, outputs(fast));
    curvesAt(w, 0, ks.data(), count, outputs(slow));
    constexpr int kAzimuths = 64; // the mean of cos m theta over them is 0 for every m < 64
    for (size_t t = 0; t < count; ++t) {
        const double k = ks[t];
        const QByteArray where = "k " + QByteArray::number(k, 'g', 17);
        for (int c = 0; c < 5; ++c)
            QVERIFY2(std::abs(fast[c * count + t] - slow[c * count + t]) < 1e-12,
                     where + " column " + QByteArray::number(c));
        double mean = 0;
        for (int a = 0; a < kAzimuths; ++a) {
            const double theta = 2 * M_PI * (a + 0.25) / kAzimuths;
            mean += f.chi(k * std::cos(theta), k * std::sin(theta)) / kAzimuths;
        }
        QVERIFY2(std::abs(std::sin(mean - psi) - fast[t]) < 1e-9,
                 where + " sin " + QByteArray::number(fast[t]) + " mean chi " +
                     QByteArray::number(mean));
        QVERIFY2(std::abs(f.spatialEnvelopeRound(k, w.q) - fast[3 * count + t]) < 1e-12, where);
        if (round) {
            const double oneD =
                fast[t] * fast[2 * count + t] * fast[3 * count + t] * fast[4 * count + t];
            QVERIFY2(std::abs(simd[t] - oneD) < 1e-9, where);
        }
    }
}

void TestPhaseFunction::slopeIsTheGradientOfChi_data() {
    QTest::addColumn<double>("defocus");
    QTest::addColumn<double>("astigAmp");
    QTest::addColumn<double>("astigAngle");
    QTest::addColumn<double>("cs");
    QTest::addColumn<double>("cs5");
    QTest::newRow("defocus alone") << 700.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("astigmatism alone") << 0.0 << 200.0 << 35.0 << 0.0 << 0.0;
    QTest::newRow("C3 and C5") << -100.0 << 0.0 << 0.0 << 1.2e7 << 3e7;
    QTest::newRow("all") << 500.0 << 150.0 << 290.0 << 2.7e7 << 1e7;
}

void TestPhaseFunction::slopeIsTheGradientOfChi() {
    QFETCH(double, defocus);
    QFETCH(double, astigAmp);
    QFETCH(double, astigAngle);
    QFETCH(double, cs);
    QFETCH(double, cs5);
    const PhaseFunction f(0.02508, AberrationSet::fromPlotValues(cs, cs5, defocus, 0, astigAmp,
                                                                 astigAngle * M_PI / 180));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> kDist(0.05, 0.6), angle(-M_PI, M_PI);
    for (int t = 0; t < 200; ++t) {
        const double k = kDist(random), theta = angle(random);
        const double kx = k * std::cos(theta), ky = k * std::sin(theta);
        const double h = 1e-6;
        const double gx = (f.chi(kx + h, ky) - f.chi(kx - h, ky)) / (2 * h);
        const double gy = (f.chi(kx, ky + h) - f.chi(kx, ky - h)) / (2 * h);
        const PhaseFunction::Slope s = f.slope(kx, ky);
        const double radial = gx * std::cos(theta) + gy * std::sin(theta);
        const double azimuthal = -gx * std::sin(theta) + gy * std::cos(theta);
        const double scale = 1 + std::hypot(gx, gy);
        QVERIFY2(std::abs(s.radial - radial) < 1e-5 * scale, QByteArray::number(t));
        QVERIFY2(std::abs(s.azimuthal - azimuthal) < 1e-5 * scale, QByteArray::number(t));
        // The envelope takes the whole gradient: Es = exp(-(q/2)^2 |grad chi|^2).
        const double q = 0.01;
        const double gradient2 = std::pow(s.radial, 2) + std::pow(s.azimuthal, 2);
        QVERIFY(std::abs(f.spatialEnvelope(kx, ky, q) - std::exp(-q * q / 4 * gradient2)) < 1e-12);
    }
}

void TestPhaseFunction::tableRowsAreWellFormed() {
    std::set<std::string> names, pythonNames, haiderNames;
    size_t index = 0;
    int highest = 0;
    for (const AberrationRow& row : aberrationTable()) {
        const QByteArray what(row.name);
        QCOMPARE(size_t(row.id), index++);
        QVERIFY2(names.insert(row.name).second, what);
        QVERIFY2(pythonNames.insert(row.pythonName).second, what);
        QVERIFY2(row.haiderName && haiderNames.insert(row.haiderName).second, what);
        // Haider's factor is n + 1 for a row below the highest symmetry of its order (not a
        // round one), 1 otherwise.
        const bool lower = row.symmetry > 0 && row.symmetry < row.order + 1;
        QVERIFY2(row.haiderFactor == (lower ? row.order + 1 : 1), what);
        // chi's terms of order n have the symmetries n + 1, n - 1, ... down to 0 or 1.
        QVERIFY2(row.order >= 1 && row.symmetry >= 0 && row.symmetry <= row.order + 1, what);
        QVERIFY2((row.order + 1 - row.symmetry) % 2 == 0, what);
        QVERIFY2((row.symmetry > 0) == (row.pythonAzimuthName != nullptr), what);
        QVERIFY2(row.minimum <= row.maximum && row.step >= 0, what);
        QVERIFY2(row.caption && *row.caption && row.filePlace && *row.filePlace, what);
        // The name says the order and symmetry the phase function takes.
        const std::array<int, 2> named = orderAndSymmetryOfName(row.name);
        QVERIFY2(named[0] == row.order && named[1] == row.symmetry, what);
        highest = std::max(highest, row.order);
    }
    QCOMPARE(index, kAberrationCount);
    // The kernels size their polynomials by the highest order.
    QCOMPARE(kMaxAberrationOrder, highest);
}

void TestPhaseFunction::chiHoldsTheFormulaForEveryRow_data() {
    QTest::addColumn<int>("only"); // the row set alone, or -1 for all of them together
    for (const AberrationRow& row : aberrationTable())
        QTest::newRow(row.name) << int(row.id);
    QTest::newRow("all together") << -1;
}

void TestPhaseFunction::chiHoldsTheFormulaForEveryRow() {
    QFETCH(int, only);
    std::mt19937 rng(7 + only);
    const double lambda = 0.0197; // 300 kV
    std::uniform_real_distribution<double> k(0.05, 1.0), angle(-M_PI, M_PI);
    for (int t = 0; t < 40; ++t) {
        const AberrationSet set = randomSet(rng, only);
        const PhaseFunction f(lambda, set);
        const double kk = k(rng), theta = angle(rng);
        const double kx = kk * std::cos(theta), ky = kk * std::sin(theta);
        const double expected = plainChi(set, lambda, kx, ky);
        const QByteArray what = QByteArray::number(t) + " k " + QByteArray::number(kk) + " chi " +
                                QByteArray::number(f.chi(kx, ky)) + " expected " +
                                QByteArray::number(expected);
        QVERIFY2(std::abs(f.chi(kx, ky) - expected) <= 1e-9 * (1 + std::abs(expected)), what);
        // The gradient against central differences of the written-out formula.
        const double h = 1e-6 * kk;
        const double gx =
            (plainChi(set, lambda, kx + h, ky) - plainChi(set, lambda, kx - h, ky)) / (2 * h);
        const double gy =
            (plainChi(set, lambda, kx, ky + h) - plainChi(set, lambda, kx, ky - h)) / (2 * h);
        const PhaseFunction::Slope s = f.slope(kx, ky);
        const double radial = gx * std::cos(theta) + gy * std::sin(theta);
        const double azimuthal = -gx * std::sin(theta) + gy * std::cos(theta);
        const double scale = 1e-6 * (1 + std::hypot(gx, gy));
        QVERIFY2(std::abs(s.radial - radial) < scale, what + " radial " +
                                                          QByteArray::number(s.radial) + " vs " +
                                                          QByteArray::number(radial));
        QVERIFY2(std::abs(s.azimuthal - azimuthal) < scale,
                 what + " azimuthal " + QByteArray::number(s.azimuthal) + " vs " +
                     QByteArray::number(azimuthal));
    }
}

void TestPhaseFunction::haiderNamesGiveKrivaneksValues_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");         // -1: no such aberration
    QTest::addColumn<double>("krivanek"); // Krivanek's magnitude for an entered 2
    using A = Aberration;
    const struct {
        const char* name;
        A row;
        double krivanek;
    } cases[] = {
        {"A1", A::A1, 2},   {"B2", A::C21, 6},  {"A2", A::C23, 2},  {"C3", A::C3, 2},
        {"S3", A::C32, 8},  {"A3", A::C34, 2},  {"B4", A::C41, 10}, {"D4", A::C43, 10},
        {"A4", A::C45, 2},  {"C5", A::C5, 2},   {"S5", A::C52, 12}, {"R5", A::C54, 12},
        {"A5", A::C56, 2},  {"C1", A::C1, 2},   {"C10", A::C1, 2},  {"C12", A::A1, 2},
        {"C21", A::C21, 2}, {"C23", A::C23, 2}, {"C30", A::C3, 2},  {"C32", A::C32, 2},
        {"C34", A::C34, 2}, {"C41", A::C41, 2}, {"C43", A::C43, 2}, {"C45", A::C45, 2},
        {"C50", A::C5, 2},  {"C52", A::C52, 2}, {"C54", A::C54, 2}, {"C56", A::C56, 2},
        {"b2", A::C21, 6},  {"c23", A::C23, 2},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString::fromLatin1(c.name) << int(c.row) << c.krivanek;
    for (const char* bad : {"", "B", "C2", "C22", "B22", "S", "C211", "D2"})
        QTest::newRow(*bad ? bad : "empty") << QString::fromLatin1(bad) << -1 << 0.0;
}

void TestPhaseFunction::haiderNamesGiveKrivaneksValues() {
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(double, krivanek);
    const QByteArray latin = name.toLatin1();
    const std::optional<NamedAberration> got =
        aberrationByName(std::string_view(latin.constData(), size_t(latin.size())), 2);
    QCOMPARE(got.has_value(), row >= 0);
    if (row < 0)
        return;
    QCOMPARE(int(got->id), row);
    QCOMPARE(got->magnitude, krivanek);
}

void TestPhaseFunction::oddRowsLeaveTheEvenPartAlone_data() {
    QTest::addColumn<int>("odd");
    for (const AberrationRow& row : aberrationTable()) {
        if (row.order % 2 == 0)
            QTest::newRow(row.name) << int(row.id);
    }
}

void TestPhaseFunction::oddRowsLeaveTheEvenPartAlone() {
    QFETCH(int, odd);
    std::mt19937 rng(11 + odd);
    const double lambda = 0.0251; // 200 kV
    std::uniform_real_distribution<double> k(0.5, 2.0), angle(-M_PI, M_PI);
    for (int t = 0; t < 20; ++t) {
        // A lens with every even row set, then the same lens with the odd row added.
        AberrationSet even = randomSet(rng, -1);
        for (const AberrationRow& row : aberrationTable()) {
            if (row.order % 2 == 0)
                even.set(row.id, 0);
        }
        AberrationSet withOdd = even;
        // Larger than a tuned corrector leaves it, to stand out of the rounding of chi.
        withOdd.set(Aberration(odd), 1000 * typicalMagnitude(Aberration(odd)), angle(rng));
        const PhaseFunction plain(lambda, even), f(lambda, withOdd);
        // Along a direction of the odd row's largest term, so that the odd part is large enough
        // to be seen.
        const int m = aberrationRow(Aberration(odd)).symmetry;
        const double kk = k(rng), theta = withOdd[Aberration(odd)].azimuth + 2 * M_PI * (t % m) / m;
        const double kx = kk * std::cos(theta), ky = kk * std::sin(theta);
        const double ahead = f.chi(kx, ky), behind = f.chi(-kx, -ky);
        const QByteArray what = QByteArray::number(t);
        QVERIFY2(std::abs(ahead - behind) > 1e-3, what);
        QVERIFY2(std::abs((ahead + behind) / 2 - plain.chi(kx, ky)) <=
                     1e-9 * (1 + std::abs(plain.chi(kx, ky))),
                 what);
        QVERIFY2(std::abs(plain.chi(kx, ky) - plain.chi(-kx, -ky)) <=
                     1e-9 * (1 + std::abs(plain.chi(kx, ky))),
                 what);
    }
}

void TestPhaseFunction::envelopeHoldsTheFormulaForEveryRow_data() {
    chiHoldsTheFormulaForEveryRow_data();
}

void TestPhaseFunction::envelopeHoldsTheFormulaForEveryRow() {
    // Es = exp(-(q/2)^2 |grad chi|^2) and the diffractogram's chi_s and ring envelope
    // sqrt(Es(k) Es(-k)) against the formula written out, its gradient by central differences.
    QFETCH(int, only);
    std::mt19937 rng(23 + only);
    const double lambda = 0.0197;
    std::uniform_real_distribution<double> k(0.05, 1.0), angle(-M_PI, M_PI), strength(0.1, 3);
    const auto gradient = [&](const AberrationSet& set, double kx, double ky) {
        const double h = 1e-6 * std::hypot(kx, ky);
        return std::array<double, 2>{
            (plainChi(set, lambda, kx + h, ky) - plainChi(set, lambda, kx - h, ky)) / (2 * h),
            (plainChi(set, lambda, kx, ky + h) - plainChi(set, lambda, kx, ky - h)) / (2 * h)};
    };
    for (int t = 0; t < 40; ++t) {
        const AberrationSet set = randomSet(rng, only);
        const PhaseFunction f(lambda, set);
        const double kk = k(rng), theta = angle(rng);
        const double kx = kk * std::cos(theta), ky = kk * std::sin(theta);
        const auto ahead = gradient(set, kx, ky), behind = gradient(set, -kx, -ky);
        const double g2 = ahead[0] * ahead[0] + ahead[1] * ahead[1];
        const double g2Behind = behind[0] * behind[0] + behind[1] * behind[1];
        // A beam convergence that makes the exponent of order 1 here.
        const double q = 2 * strength(rng) / std::sqrt(g2 + 1e-30);
        const double exponent = q * q / 4 * g2;
        const double ringExponent = q * q / 4 * (g2 + g2Behind) / 2;
        const QByteArray what = QByteArray::number(t) + " exponent " +
                                QByteArray::number(exponent) + " got " +
                                QByteArray::number(-std::log(f.spatialEnvelope(kx, ky, q)));
        QVERIFY2(std::abs(-std::log(f.spatialEnvelope(kx, ky, q)) - exponent) <=
                     1e-5 * (1 + exponent),
                 what);
        QVERIFY2(std::abs(-std::log(f.ringEnvelope(kx, ky, q)) - ringExponent) <=
                     1e-5 * (1 + ringExponent),
                 what + " ring " + QByteArray::number(-std::log(f.ringEnvelope(kx, ky, q))) +
                     " vs " + QByteArray::number(ringExponent));
        const double even = (plainChi(set, lambda, kx, ky) + plainChi(set, lambda, -kx, -ky)) / 2;
        QVERIFY2(std::abs(f.chiEven(kx, ky) - even) <=
                     1e-9 * (1 + std::abs(plainChi(set, lambda, kx, ky))),
                 what);
    }
}

void TestPhaseFunction::generalEnvelopeGivesTheRoundSamples_data() {
    QTest::addColumn<bool>("angstrom");
    QTest::addColumn<double>("defocus");
    QTest::addColumn<int>("sign");
    QTest::addColumn<double>("c5");
    QTest::newRow("underfocus") << true << 500.0 << 0 << 0.0;
    QTest::newRow("overfocus, C5") << true << -1200.0 << 0 << 3.0;
    QTest::newRow("minus convention") << true << -700.0 << 1 << 0.0;
    QTest::newRow("nm, C5") << false << 80.0 << 0 << 1.5;
    QTest::newRow("Scherzer-like, strong C5") << true << 650.0 << 0 << 20.0;
}

void TestPhaseFunction::generalEnvelopeGivesTheRoundSamples() {
    // For a round lens the gradient is the radial slope: the general Es at (kx, ky) is the
    // samples' Es at |k|, to the last bit along the axes (where |k| is exactly the sample's k)
    // and within 1e-12 relative in any other direction (where |k| may round differently).
    QFETCH(bool, angstrom);
    QFETCH(double, defocus);
    QFETCH(int, sign);
    QFETCH(double, c5);
    PlotParameters p = lens(angstrom);
    p.defocus = defocus;
    p.c5Mm = c5;
    QVERIFY(sampleCurves(p, 700, sign, p.samples));
    cal_es(p.samples, sign);
    const PhaseFunction f = phaseFunction(p.samples.inputs, sign);
    const double q = p.samples.inputs.q;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    int damped = 0;
    for (size_t i = 0; i < p.samples.k.size(); ++i) {
        const double k = p.samples.k[i], es = p.samples.es[i];
        damped += es < 0.9 && es > 1e-6;
        const QByteArray what = QByteArray::number(k, 'g', 17);
        QVERIFY2(f.spatialEnvelope(k, 0, q) == es, what);
        QVERIFY2(f.spatialEnvelope(0, k, q) == es, what);
        QVERIFY2(f.spatialEnvelope(-k, 0, q) == es, what);
        QVERIFY2(f.spatialEnvelope(0, -k, q) == es, what);
        QVERIFY2(f.ringEnvelope(k, 0, q) == es, what);
        const double theta = angle(rng);
        const double general = f.spatialEnvelope(k * std::cos(theta), k * std::sin(theta), q);
        QVERIFY2(std::abs(general - es) <= 1e-12 * es, what);
    }
    QVERIFY(damped > 10); // the envelope is seen, not 1 everywhere
}

QTEST_GUILESS_MAIN(TestPhaseFunction)
#include "tst_phasefunction.moc"
