// The 2D picture: its pixels against the plain double-precision formula at the documented
// pixel mapping, the formula against the 1D curves and the worked values, the grey mapping,
// the size limits and the cursor readout.
#include "AberrationTable.h"
#include "CtfCurves.h"
#include "DefaultSet.h"
#include "ThonInputs.h"
#include "ThonPicture.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace aberly;

Q_DECLARE_METATYPE(ThonInputs)
Q_DECLARE_METATYPE(ThonMode)

namespace {

// 200 kV, C3 1.2 mm, defocus 500 A, spread 30 A, 0.5 mrad, range 0.5 /A, both envelopes.
PlotParameters angstromSet() {
    PlotParameters p = workedSet();
    p.showSin = p.showEnvelopes = p.withEf = p.withEs = true;
    return p;
}

// The same optics in nm.
PlotParameters nmSet() {
    PlotParameters p = angstromSet();
    p.units.angstrom = false;
    p.wavelength = 0.002508;
    p.defocus = 50;
    p.defocusSpread = 3;
    p.frequencyRange = 5;
    return p;
}

ThonInputs astigmatic(ThonInputs in, double amplitude, double angleDeg) {
    in.astigAmp = amplitude;
    in.astigAngleDeg = angleDeg;
    return in;
}

// Every corrected-lens row beyond C1, A1, C3 and C5 (or only those of one parity of order) at a
// size that turns the phase by about `radians` at the picture's edge, each at its own azimuth.
enum class Rows { All, Even, Odd };
ThonInputs corrected(ThonInputs in, Rows rows, double radians = 3) {
    const double alpha = in.lambda * in.range;
    int index = 0;
    for (const AberrationRow& row : aberrationTable()) {
        ++index;
        const bool oddRow = row.order % 2 == 0;
        if (row.id == Aberration::C1 || row.id == Aberration::A1 || row.id == Aberration::C3 ||
            row.id == Aberration::C5 || (rows == Rows::Even && oddRow) ||
            (rows == Rows::Odd && !oddRow))
            continue;
        const double size =
            radians * (row.order + 1) / (2 * M_PI / in.lambda * std::pow(alpha, row.order + 1));
        // The corrector rows are held in Angstrom whatever the plot's unit.
        in.corrector[row.id] = {size * (0.5 + 0.1 * index) * (in.angstrom ? 1 : 10), 21.0 * index};
    }
    return in;
}

// Largest grey-level difference between the picture and the formula, pixel by pixel.
int worstDifference(const QImage& image, const ThonInputs& in, ThonMode mode) {
    const int n = image.width();
    int worst = 0;
    for (int j = 0; j < n; ++j) {
        const uchar* row = image.constScanLine(j);
        const double ky = thonKy(in.range, n, j);
        for (int i = 0; i < n; ++i) {
            const double v = thonValue(in, thonKx(in.range, n, i), ky);
            worst = std::max(worst, std::abs(int(row[i]) - thonGrey(v, mode)));
        }
    }
    return worst;
}

int greyLevelsUsed(const QImage& image) {
    QSet<int> used;
    for (int j = 0; j < image.height(); ++j) {
        const uchar* row = image.constScanLine(j);
        for (int i = 0; i < image.width(); ++i)
            used.insert(row[i]);
    }
    return used.size();
}

} // namespace

class TestThon : public QObject {
    Q_OBJECT
private slots:
    void pixelMapping_data();
    void pixelMapping();
    void picturesMatchTheFormula_data();
    void picturesMatchTheFormula();
    void bothUnitsGiveThePicture();
    void oddRowsDropOutOfThePicture_data();
    void oddRowsDropOutOfThePicture();
    void oddAberrationNote_data();
    void oddAberrationNote();
    void formulaFollowsTheCurves_data();
    void formulaFollowsTheCurves();
    void workedValues_data();
    void workedValues();
    void greyLevels_data();
    void greyLevels();
    void sizeLimits();
    void readout_data();
    void readout();
};

void TestThon::pixelMapping_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("index");
    QTest::addColumn<double>("kx");
    QTest::addColumn<double>("ky");
    // range 1: a pixel is 2/n wide; centres sit half a pixel in from the edges.
    QTest::newRow("first of 4") << 4 << 0.0 << -0.75 << 0.75;
    QTest::newRow("last of 4") << 4 << 3.0 << 0.75 << -0.75;
    QTest::newRow("middle of 5") << 5 << 2.0 << 0.0 << 0.0;
    QTest::newRow("first of 5") << 5 << 0.0 << -0.8 << 0.8;
}

void TestThon::pixelMapping() {
    QFETCH(int, n);
    QFETCH(double, index);
    QFETCH(double, kx);
    QFETCH(double, ky);
    QCOMPARE(thonKx(1.0, n, index), kx);
    QCOMPARE(thonKy(1.0, n, index), ky);
}

void TestThon::picturesMatchTheFormula_data() {
    QTest::addColumn<ThonInputs>("in");
    QTest::addColumn<ThonMode>("mode");
    QTest::addColumn<int>("n");
    const ThonInputs a = thonInputs(angstromSet(), 0);
    const ThonInputs nm = thonInputs(nmSet(), 0);
    QTest::newRow("A power") << a << ThonMode::Power << 128;
    QTest::newRow("A CTF") << a << ThonMode::Ctf << 128;
    QTest::newRow("A astigmatic power") << astigmatic(a, 100, 30) << ThonMode::Power << 128;
    QTest::newRow("A astigmatic CTF") << astigmatic(a, 100, 30) << ThonMode::Ctf << 128;
    QTest::newRow("A astigmatic CTF odd size") << astigmatic(a, 250, -70) << ThonMode::Ctf << 97;
    QTest::newRow("nm astigmatic power") << astigmatic(nm, 10, 30) << ThonMode::Power << 128;
    QTest::newRow("nm astigmatic CTF") << astigmatic(nm, 10, 120) << ThonMode::Ctf << 64;
    ThonInputs minus = astigmatic(a, 100, 30);
    minus.defocus = -500;
    minus.defocusSign = 1;
    QTest::newRow("minus convention") << minus << ThonMode::Ctf << 64;
    ThonInputs plate = astigmatic(a, 60, 45);
    plate.ampContrast = 0.07;
    plate.phaseShiftDeg = 90;
    plate.applyEB = true;
    plate.bFactor = 50;
    QTest::newRow("W, phase plate, B") << plate << ThonMode::Ctf << 128;
    QTest::newRow("W, phase plate, B power") << plate << ThonMode::Power << 128;
    ThonInputs plain = a;
    plain.applyEf = plain.applyEs = false;
    QTest::newRow("no envelopes, smallest") << plain << ThonMode::Ctf << kThonMinSize;
    ThonInputs far = astigmatic(a, 2000, 10); // thousands of radians at the corners
    far.defocus = 30000;
    far.cs5 = 5e7;
    far.range = 0.8;
    QTest::newRow("large phases") << far << ThonMode::Power << 256;
    ThonInputs aliased = far;
    aliased.defocus = 1e8; // 10^6 radians: rings finer than the pixels, still exact pointwise
    aliased.applyEs = false;
    QTest::newRow("phases of a million radians") << aliased << ThonMode::Ctf << 128;
    ThonInputs huge = a;
    huge.cs = 1e30; // phases beyond what the SIMD arithmetic may take
    huge.applyEs = false;
    QTest::newRow("huge C3") << huge << ThonMode::Ctf << 32;
    QTest::newRow("huge C3 power") << huge << ThonMode::Power << 33;
    // A corrected lens with every aberration set, every envelope, a phase plate.
    ThonInputs all = corrected(plate, Rows::All);
    all.applyEB = true;
    QTest::newRow("every aberration, power") << all << ThonMode::Power << 256;
    QTest::newRow("every aberration, CTF") << all << ThonMode::Ctf << 255;
    ThonInputs strong = corrected(a, Rows::All, 40);
    QTest::newRow("every aberration, tens of radians") << strong << ThonMode::Ctf << 128;
    ThonInputs nmAll = corrected(astigmatic(nm, 10, 30), Rows::All);
    QTest::newRow("every aberration, nm") << nmAll << ThonMode::Power << 64;
    ThonInputs oddOnly = corrected(a, Rows::Odd, 20);
    QTest::newRow("odd rows, C3 and defocus") << oddOnly << ThonMode::Ctf << 128;
}

void TestThon::picturesMatchTheFormula() {
    QFETCH(ThonInputs, in);
    QFETCH(ThonMode, mode);
    QFETCH(int, n);
    const QImage image = thonPicture(in, n, mode);
    QCOMPARE(image.size(), QSize(n, n));
    QCOMPARE(image.format(), QImage::Format_Grayscale8);
    QVERIFY(greyLevelsUsed(image) > 2); // a picture with rings, not a flat field
    const int worst = worstDifference(image, in, mode);
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1 grey levels off").arg(worst)));

    // The values themselves (the Python module's thon()), in double precision: the formula at
    // every pixel centre to within the rounding of the phase (a few 1e-9 at 10^6 radians).
    std::vector<double> values(size_t(n) * size_t(n), -2);
    QVERIFY(thonValues(in, n, mode, values.data()));
    double worstValue = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double v = thonValue(in, thonKx(in.range, n, i), thonKy(in.range, n, j));
            const double expected = mode == ThonMode::Power ? v * v : v;
            worstValue = std::max(worstValue,
                                  std::abs(values[size_t(j) * size_t(n) + size_t(i)] - expected));
        }
    }
    QVERIFY2(worstValue < 1e-8, qPrintable(QStringLiteral("off by %1").arg(worstValue)));
}

void TestThon::bothUnitsGiveThePicture() {
    // The same optics typed in Angstrom and in nm make the same picture.
    for (const ThonMode mode : {ThonMode::Ctf, ThonMode::Power}) {
        const QImage a = thonPicture(astigmatic(thonInputs(angstromSet(), 0), 100, 30), 64, mode);
        const QImage nm = thonPicture(astigmatic(thonInputs(nmSet(), 0), 10, 30), 64, mode);
        int worst = 0;
        for (int j = 0; j < 64; ++j) {
            for (int i = 0; i < 64; ++i)
                worst = std::max(worst, std::abs(qGray(a.pixel(i, j)) - qGray(nm.pixel(i, j))));
        }
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
    }
}

void TestThon::oddRowsDropOutOfThePicture_data() {
    QTest::addColumn<int>("row");
    for (const AberrationRow& row : aberrationTable()) {
        if (row.order % 2 == 0)
            QTest::newRow(row.name) << int(row.id);
    }
}

void TestThon::oddRowsDropOutOfThePicture() {
    // A diffractogram shows sin(chi_s - psi): an odd row, however large, leaves the pattern
    // without Es as it is, picture and values; with Es it only damps, by the ring envelope.
    QFETCH(int, row);
    ThonInputs even = corrected(astigmatic(thonInputs(angstromSet(), 0), 100, 30), Rows::Even);
    even.applyEs = false;
    ThonInputs odd = even;
    const double alpha = even.lambda * even.range;
    const int order = aberrationRow(Aberration(row)).order;
    odd.corrector[Aberration(row)] = {
        30 * (order + 1) / (2 * M_PI / even.lambda * std::pow(alpha, order + 1)), 40};
    for (const ThonMode mode : {ThonMode::Ctf, ThonMode::Power}) {
        QCOMPARE(thonPicture(odd, 128, mode), thonPicture(even, 128, mode));
        QCOMPARE(thonPicturePlain(odd, 64, mode), thonPicturePlain(even, 64, mode));
    }
    std::vector<double> withOdd(64 * 64), without(64 * 64);
    QVERIFY(thonValues(odd, 64, ThonMode::Ctf, withOdd.data()));
    QVERIFY(thonValues(even, 64, ThonMode::Ctf, without.data()));
    QVERIFY(withOdd == without);

    // With Es: the picture is still point-symmetric, and the odd row damps it.
    odd.applyEs = even.applyEs = true;
    const QImage damped = thonPicture(odd, 128, ThonMode::Power);
    QCOMPARE(damped, damped.mirrored(true, true));
    const QImage plain = thonPicture(even, 128, ThonMode::Power);
    QVERIFY(damped != plain);
    QVERIFY(worstDifference(damped, odd, ThonMode::Power) <= 1);
    for (int j = 0; j < 128; ++j) {
        for (int i = 0; i < 128; ++i)
            QVERIFY(qGray(damped.pixel(i, j)) <= qGray(plain.pixel(i, j)) + 1);
    }
}

void TestThon::oddAberrationNote_data() {
    QTest::addColumn<QStringList>("rows"); // set to 100 A at 20 degrees
    QTest::addColumn<QString>("note");
    const QString tail =
        QStringLiteral(": odd aberrations do not change a diffractogram (only the Zemlin "
                       "tableau shows them).");
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("even rows only") << QStringList{"C32", "C34", "C52", "C54", "C56"} << QString();
    QTest::newRow("coma") << QStringList{"C21"} << "C21" + tail;
    QTest::newRow("two of them, with even rows")
        << QStringList{"C45", "C34", "C23"} << "C23, C45" + tail;
    QTest::newRow("every odd row")
        << QStringList{"C21", "C23", "C41", "C43", "C45"} << "C21, C23, C41, C43, C45" + tail;
}

void TestThon::oddAberrationNote() {
    QFETCH(QStringList, rows);
    ThonInputs in = astigmatic(thonInputs(angstromSet(), 0), 100, 30);
    for (const QString& name : rows) {
        const QByteArray latin = name.toLatin1();
        const auto row =
            aberrationByName(std::string_view(latin.constData(), size_t(latin.size())), 100);
        QVERIFY(row);
        in.corrector[row->id] = {row->magnitude, 20};
    }
    QTEST(thonOddAberrationNote(in), "note");
}

void TestThon::formulaFollowsTheCurves_data() {
    QTest::addColumn<int>("sign");
    QTest::addColumn<bool>("envelopes");
    QTest::newRow("plus, damped") << 0 << true;
    QTest::newRow("minus, damped") << 1 << true;
    QTest::newRow("plus, envelopes not multiplied in") << 0 << false;
}

void TestThon::formulaFollowsTheCurves() {
    // Along kx (θ = 0) without astigmatism the 2D formula is the graph's damped phase CTF.
    QFETCH(int, sign);
    QFETCH(bool, envelopes);
    PlotParameters p = angstromSet();
    p.showEnvelopes = envelopes;
    QVERIFY(sampleCurves(p, 700, sign, p.samples));
    const std::vector<double> damped = seriesValues(p, p.samples, Series::Sin);
    const ThonInputs in = thonInputs(p, sign);
    QCOMPARE(damped.size(), p.samples.k.size());
    for (size_t i = 0; i < p.samples.k.size(); i += 7)
        QVERIFY(std::abs(thonValue(in, p.samples.k[i], 0.0) - damped[i]) < 1e-13);
}

void TestThon::workedValues_data() {
    QTest::addColumn<ThonInputs>("in");
    QTest::addColumn<double>("kx");
    QTest::addColumn<double>("ky");
    QTest::addColumn<double>("value");
    ThonInputs base = thonInputs(angstromSet(), 0);
    base.applyEf = base.applyEs = false;
    QTest::newRow("sin chi") << base << 0.2 << 0.0 << -0.8912280393446389;
    QTest::newRow("sin chi, other azimuth") << base << -0.12 << -0.16 << -0.8912280393446389;
    ThonInputs w = base;
    w.ampContrast = 0.07;
    QTest::newRow("W") << w << 0.2 << 0.0 << -0.9207907335286042;
    ThonInputs plate = base;
    plate.ampContrast = 0.1;
    plate.phaseShiftDeg = 90;
    QTest::newRow("phase plate") << plate << 0.0 << 0.2 << -0.36215920996266854;
    ThonInputs b = base;
    b.applyEB = true;
    b.bFactor = 50;
    QTest::newRow("B") << b << 0.2 << 0.0 << -0.8912280393446389 * 0.6065306597126334;
    // A = 100 A at 30 degrees: 525 A of defocus along kx, 475 A along ky.
    const ThonInputs ast = astigmatic(base, 100, 30);
    QTest::newRow("astigmatism 0 deg") << ast << 0.2 << 0.0 << -0.9241622705757304;
    QTest::newRow("astigmatism 90 deg") << ast << 0.0 << 0.2 << -0.8527638866551707;
    QTest::newRow("astigmatism 180 deg") << ast << -0.2 << 0.0 << -0.9241622705757304;
    QTest::newRow("astigmatism along its axis")
        << ast << 0.2 * std::cos(M_PI / 6) << 0.2 * std::sin(M_PI / 6)
        << std::sin(-1.1000455916804979 - 50 * M_PI * 0.02508 * 0.04);
    // The same lens written in the "minus" convention: the mean defocus negated, the
    // astigmatism as it is, so the rings keep their azimuth.
    ThonInputs minus = ast;
    minus.defocus = -500;
    minus.defocusSign = 1;
    QTest::newRow("minus convention, 0 deg") << minus << 0.2 << 0.0 << -0.9241622705757304;
    QTest::newRow("minus convention, 90 deg") << minus << 0.0 << 0.2 << -0.8527638866551707;
    ThonInputs es = base;
    es.applyEs = true;
    es.astigAmp = 100;
    es.astigAngleDeg = 90; // 450 A of defocus along kx
    es.defocus = 500;
    // Es at k = 0.2 with Δf = 450: exp(-(πq)^2 (C3 λ^3 k^3 - Δf λ k)^2)
    const double q = 0.5 / 0.02508 / 1000;
    const double lam = 0.02508;
    const double d = M_PI * q * (1.2e7 * std::pow(lam, 3) * 0.008 - 450 * lam * 0.2);
    const double chi = (2 * M_PI / lam) *
                       (0.25 * 1.2e7 * std::pow(lam * 0.2, 4) - 0.5 * 450 * std::pow(lam * 0.2, 2));
    QTest::newRow("Es with the azimuth's defocus")
        << es << 0.2 << 0.0 << std::sin(chi) * std::exp(-d * d);
}

void TestThon::workedValues() {
    QFETCH(ThonInputs, in);
    QFETCH(double, kx);
    QFETCH(double, ky);
    QFETCH(double, value);
    const double v = thonValue(in, kx, ky);
    QVERIFY2(
        std::abs(v - value) < 1e-12,
        qPrintable(QStringLiteral("%1 instead of %2").arg(v, 0, 'g', 17).arg(value, 0, 'g', 17)));
}

void TestThon::greyLevels_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<ThonMode>("mode");
    QTest::addColumn<int>("grey");
    QTest::newRow("CTF -1 black") << -1.0 << ThonMode::Ctf << 0;
    QTest::newRow("CTF 0 mid-grey") << 0.0 << ThonMode::Ctf << 128;
    QTest::newRow("CTF +1 white") << 1.0 << ThonMode::Ctf << 255;
    QTest::newRow("CTF -0.5") << -0.5 << ThonMode::Ctf << 64;
    QTest::newRow("power 0 black") << 0.0 << ThonMode::Power << 0;
    QTest::newRow("power of -1 white") << -1.0 << ThonMode::Power << 255;
    QTest::newRow("power of 0.5") << 0.5 << ThonMode::Power << 64;
    QTest::newRow("beyond 1 stays white") << 3.0 << ThonMode::Ctf << 255;
    QTest::newRow("beyond -1 stays black") << -3.0 << ThonMode::Ctf << 0;
    QTest::newRow("NaN counts as 0") << std::nan("") << ThonMode::Ctf << 128;
}

void TestThon::greyLevels() {
    QFETCH(double, value);
    QFETCH(ThonMode, mode);
    QTEST(thonGrey(value, mode), "grey");
}

void TestThon::sizeLimits() {
    const ThonInputs in = thonInputs(angstromSet(), 0);
    QVERIFY(thonPicture(in, kThonMinSize - 1, ThonMode::Power).isNull());
    QVERIFY(thonPicture(in, kThonMaxSize + 1, ThonMode::Power).isNull());
    QVERIFY(thonPicturePlain(in, 0, ThonMode::Power).isNull());
    QCOMPARE(thonPicture(in, kThonMinSize, ThonMode::Power).size(), QSize(16, 16));
    // The plain loop and the fast picture agree.
    const QImage fast = thonPicture(astigmatic(in, 100, 30), 40, ThonMode::Ctf);
    const QImage plain = thonPicturePlain(astigmatic(in, 100, 30), 40, ThonMode::Ctf);
    QCOMPARE(plain.format(), fast.format());
    for (int j = 0; j < 40; ++j) {
        for (int i = 0; i < 40; ++i)
            QVERIFY(std::abs(qGray(fast.pixel(i, j)) - qGray(plain.pixel(i, j))) <= 1);
    }
}

void TestThon::readout_data() {
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QString>("text");
    // A 200-pixel picture of +-0.5 /A: 0.005 /A per pixel.
    QTest::newRow("right of the centre")
        << QPointF(150, 100) << QStringLiteral("k = 0.25 /A\n1/k = 4 A\nazimuth = 0.0\u00b0");
    QTest::newRow("above the centre")
        << QPointF(100, 60) << QStringLiteral("k = 0.2 /A\n1/k = 5 A\nazimuth = 90.0\u00b0");
    QTest::newRow("lower left") << QPointF(50, 150)
                                << QStringLiteral(
                                       "k = 0.3536 /A\n1/k = 2.828 A\nazimuth = 225.0\u00b0");
    QTest::newRow("centre") << QPointF(100, 100)
                            << QStringLiteral("k = 0 /A\n1/k = \u221e\nazimuth = 0.0\u00b0");
    QTest::newRow("outside") << QPointF(200, 10) << QString();
}

void TestThon::readout() {
    QFETCH(QPointF, position);
    QTEST(thonReadout(0.5, QStringLiteral("A"), 200, position), "text");
    QCOMPARE(thonScaleLabel(0.5, QStringLiteral("A")), QStringLiteral("\u00b10.5 /A"));
}

QTEST_GUILESS_MAIN(TestThon)
#include "tst_thon.moc"
