// The Zemlin tableau: its fast tiles against the plain formula, the centre tile against the
// untilted 2D view, the ring distortion axial coma gives at a tilt (against the formula worked
// out for it), a lens of defocus and astigmatism alone looking the same at every tilt, where the
// tiles lie, and the limits.
#include "PhaseFunction.h"
#include "ThonInputs.h"
#include "ThonPicture.h"
#include "ZemlinTableau.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace aberly;

namespace {

const double kPi = 4.0 * std::atan(1.0);

// A lens: the 2D view's inputs with corrected-lens rows set.
struct Lens {
    ThonInputs in;
    struct Row {
        Aberration id;
        double magnitude; // Angstrom
        double azimuthDeg;
    };
    std::vector<Row> rows;

    ThonInputs inputs() const {
        ThonInputs with = in;
        for (const Row& r : rows)
            with.corrector[r.id] = {r.magnitude, r.azimuthDeg};
        return with;
    }
    PhaseFunction phase() const { return thonPhase(inputs()); }
};

// 200 kV, +-0.5 /A, no envelope, no extra phase: the rows say the rest.
ThonInputs bare() {
    ThonInputs in;
    in.lambda = 0.02508;
    in.range = 0.5;
    return in;
}

// C3 1.2 mm, 500 A of underfocus with 100 A of astigmatism at 30 degrees, all three envelopes
// (spread 30 A, 0.5 mrad, B 50 A^2) and 7 % amplitude contrast.
ThonInputs usual() {
    ThonInputs in = bare();
    in.cs = 1.2e7;
    in.defocus = 500;
    in.defocusSpread = 30;
    in.q = 0.5 / 0.02508 / 1000;
    in.applyEf = in.applyEs = in.applyEB = true;
    in.ampContrast = 0.07;
    in.bFactor = 50;
    in.astigAmp = 100;
    in.astigAngleDeg = 30;
    return in;
}

int worstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 256;
    int worst = 0;
    for (int j = 0; j < a.height(); ++j) {
        const uchar* ra = a.constScanLine(j);
        const uchar* rb = b.constScanLine(j);
        for (int i = 0; i < a.width(); ++i)
            worst = std::max(worst, std::abs(int(ra[i]) - int(rb[i])));
    }
    return worst;
}

// The first k > 0 along the unit direction (ux, uy) through the centre of a signed tile's values
// at which they change sign, interpolated between pixel centres; 0 when they don't. The
// direction is +kx, +ky, -kx or -ky, so that the pixels lie on it.
double firstZero(const std::vector<double>& v, int n, double range, int ux, int uy) {
    const int c = n / 2; // column c and row c - 1 lie half a pixel off the axes
    double previous = 0;
    double previousK = 0;
    for (int s = 0; s < n / 2; ++s) {
        const int i = ux > 0 ? c + s : ux < 0 ? c - 1 - s : c;
        const int j = uy > 0 ? c - 1 - s : uy < 0 ? c + s : c;
        const double value = v[size_t(j) * size_t(n) + size_t(i)];
        const double k = (s + 0.5) * (2 * range / n);
        if (s > 0 && (value > 0) != (previous > 0))
            return previousK + (k - previousK) * previous / (previous - value);
        previous = value;
        previousK = k;
    }
    return 0;
}

// The largest magnitude of the values along the same line.
double lineLargest(const std::vector<double>& v, int n, int ux, int uy) {
    const int c = n / 2;
    double largest = 0;
    for (int s = 0; s < n / 2; ++s) {
        const int i = ux > 0 ? c + s : ux < 0 ? c - 1 - s : c;
        const int j = uy > 0 ? c - 1 - s : uy < 0 ? c + s : c;
        largest = std::max(largest, std::abs(v[size_t(j) * size_t(n) + size_t(i)]));
    }
    return largest;
}

// chi of a lens of defocus (underfocus df), C3, axial coma C21 and three-fold astigmatism C23
// (magnitudes in Angstrom, azimuths in radians), written out term by term with alpha = lambda k
// and theta the azimuth of k, counted from +kx towards +ky:
//   chi = (2 pi / lambda) (-df alpha^2 / 2 + C21 alpha^3 / 3 cos(theta - phi21)
//                          + C23 alpha^3 / 3 cos 3(theta - phi23) + C3 alpha^4 / 4).
struct WrittenLens {
    double lambda, df, c3, c21, phi21, c23, phi23;
    double chi(double kx, double ky) const {
        const double alpha = lambda * std::hypot(kx, ky);
        const double theta = std::atan2(ky, kx);
        return 2 * kPi / lambda *
               (-df * alpha * alpha / 2 + c21 * std::pow(alpha, 3) / 3 * std::cos(theta - phi21) +
                c23 * std::pow(alpha, 3) / 3 * std::cos(3 * (theta - phi23)) +
                c3 * std::pow(alpha, 4) / 4);
    }
};

// The largest difference of neighbouring pixel centres' phases (along a row or a column) that a
// tile's pixels can show: beyond pi, a ring and the next lie closer than two pixels.
constexpr double kSampledStep = 3.14159265358979323846;

} // namespace

Q_DECLARE_METATYPE(Lens)

class TestZemlin : public QObject {
    Q_OBJECT
private slots:
    void tilesFollowThePlainFormula_data();
    void tilesFollowThePlainFormula();
    void centreTileIsTheUntiltedView_data();
    void centreTileIsTheUntiltedView();
    void comaTurnsIntoDefocusAndAstigmatismAtATilt_data();
    void comaTurnsIntoDefocusAndAstigmatismAtATilt();
    void aQuadraticPhaseLooksTheSameAtEveryTilt_data();
    void aQuadraticPhaseLooksTheSameAtEveryTilt();
    void aTileIsTheSameAtKAndMinusK_data();
    void aTileIsTheSameAtKAndMinusK();
    void tilesLieAtTheirAzimuths_data();
    void tilesLieAtTheirAzimuths();
    void refusesWhatIsOutsideItsLimits();
    void tilesFollowTheFormulaWrittenOut_data();
    void tilesFollowTheFormulaWrittenOut();
    void aliasingWhereNeighbouringPixelsPartByPi_data();
    void aliasingWhereNeighbouringPixelsPartByPi();
};

void TestZemlin::tilesFollowThePlainFormula_data() {
    QTest::addColumn<Lens>("lens");
    QTest::addColumn<double>("tiltMrad");
    QTest::addColumn<double>("azimuthDeg");
    QTest::addColumn<int>("n");
    const Lens plain{usual(), {}};
    const Lens coma{usual(), {{Aberration::C21, 5000, 20}}};
    Lens every{usual(),
               {{Aberration::C21, 3000, 10},
                {Aberration::C23, 800, 40},
                {Aberration::C32, 2e4, 70},
                {Aberration::C34, 1e4, 100},
                {Aberration::C41, 1e5, 130},
                {Aberration::C43, 2e5, 160},
                {Aberration::C45, 3e5, 190},
                {Aberration::C52, 2e7, 220},
                {Aberration::C54, 3e7, 250},
                {Aberration::C56, 4e7, 280}}};
    every.in.cs5 = 1e7;
    Lens nm = every; // the same lens in nm
    nm.in.angstrom = false;
    nm.in.lambda /= 10;
    nm.in.range *= 10;
    nm.in.cs /= 10;
    nm.in.cs5 /= 10;
    nm.in.defocus /= 10;
    nm.in.defocusSpread /= 10;
    nm.in.q *= 10;
    nm.in.bFactor /= 100;
    nm.in.astigAmp /= 10;
    Lens phasePlate = coma;
    phasePlate.in.phaseShiftDeg = 90;
    // A range where the phase reaches 1e12 rad: the tile goes through chi pixel by pixel.
    Lens huge = every;
    huge.in.range = 200;
    huge.in.applyEs = false;
    QTest::newRow("round lens, untilted") << plain << 0.0 << 0.0 << 256;
    QTest::newRow("round lens, 10 mrad") << plain << 10.0 << 45.0 << 256;
    QTest::newRow("coma, 10 mrad, odd side") << coma << 10.0 << 200.0 << 97;
    QTest::newRow("coma and phase plate, 25 mrad") << phasePlate << 25.0 << 300.0 << 63;
    QTest::newRow("every row, 10 mrad") << every << 10.0 << 30.0 << 128;
    QTest::newRow("every row in nm, 40 mrad") << nm << 40.0 << 135.0 << 64;
    QTest::newRow("beyond the polynomial's reach") << huge << 10.0 << 0.0 << 64;
}

void TestZemlin::tilesFollowThePlainFormula() {
    QFETCH(Lens, lens);
    QFETCH(double, tiltMrad);
    QFETCH(double, azimuthDeg);
    QFETCH(int, n);
    const PhaseFunction phase = lens.phase();
    const double a = azimuthDeg * kPi / 180;
    const QPointF tilt = zemlinTilt(lens.in.lambda, tiltMrad * std::cos(a), tiltMrad * std::sin(a));
    for (ThonMode mode : {ThonMode::Power, ThonMode::Ctf}) {
        const QImage fast = zemlinTile(lens.inputs(), phase, tilt, n, mode);
        const QImage plain = zemlinTilePlain(lens.inputs(), phase, tilt, n, mode);
        QCOMPARE(fast.size(), QSize(n, n));
        QVERIFY2(worstDifference(fast, plain) <= 1, qPrintable(QString::number(int(mode))));
    }
    // The values are the grey levels' numbers.
    std::vector<double> values(size_t(n) * size_t(n));
    QVERIFY(zemlinTileValues(lens.inputs(), phase, tilt, n, ThonMode::Ctf, values.data()));
    const QImage plain = zemlinTilePlain(lens.inputs(), phase, tilt, n, ThonMode::Ctf);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            QVERIFY(std::abs(thonGrey(values[size_t(j * n + i)], ThonMode::Ctf) -
                             int(plain.constScanLine(j)[i])) <= 1);
}

void TestZemlin::centreTileIsTheUntiltedView_data() {
    QTest::addColumn<Lens>("lens");
    QTest::addColumn<int>("count");
    Lens noEs = {usual(), {}};
    noEs.in.applyEs = false;
    // The odd rows change chi(k) but not its even part, the diffractogram's: the centre tile is
    // the view of the lens without them. (Es follows chi's full slope, so it is left out here.)
    Lens coma = noEs;
    coma.rows = {{Aberration::C21, 5000, 20}};
    Lens odd = noEs;
    odd.rows = {{Aberration::C21, 3000, 10},
                {Aberration::C23, 800, 40},
                {Aberration::C41, 1e5, 130},
                {Aberration::C43, 2e5, 160},
                {Aberration::C45, 3e5, 190}};
    QTest::newRow("usual lens, 8 tiles") << Lens{usual(), {}} << 8;
    QTest::newRow("no Es, 6 tiles") << noEs << 6;
    QTest::newRow("axial coma, 12 tiles") << coma << 12;
    QTest::newRow("every odd row, 8 tiles") << odd << 8;
}

void TestZemlin::centreTileIsTheUntiltedView() {
    QFETCH(Lens, lens);
    QFETCH(int, count);
    const int n = 128;
    const QImage tableau = zemlinTableau(lens.inputs(), 10, count, n);
    const ZemlinLayout layout = zemlinLayout(count, n);
    QCOMPARE(tableau.size(), QSize(layout.side, layout.side));
    const QImage view = thonPicture(lens.in, n, ThonMode::Power); // without the rows
    QVERIFY(worstDifference(tableau.copy(layout.tiles[0]), view) <= 1);
}

void TestZemlin::comaTurnsIntoDefocusAndAstigmatismAtATilt_data() {
    // Axial coma chi = (2 pi / 3) lambda^2 C21 k^2 (k . c), c the unit vector at phi21, gives at
    // tilt t the even phase A (k^2 (t . c) + 2 (t . k)(k . c)), A = (2 pi / 3) lambda^2 C21:
    // along the tilt A k^2 3 |t|, across it A k^2 |t| when t is along c. The first zero of
    // sin lies where the phase is pi: the ring is sqrt(3) times nearer along the tilt.
    QTest::addColumn<double>("comaAzimuthDeg");
    QTest::addColumn<int>("tileIndex"); // of a ring of 8
    QTest::addColumn<double>("alongFactor");
    QTest::addColumn<double>("acrossFactor");
    QTest::newRow("tilt along the coma") << 0.0 << 0 << 3.0 << 1.0;
    QTest::newRow("tilt against the coma") << 0.0 << 4 << -3.0 << -1.0;
    QTest::newRow("coma and tilt at 90 degrees") << 90.0 << 2 << 3.0 << 1.0;
    QTest::newRow("tilt across the coma") << 0.0 << 2 << 0.0 << 0.0;
}

void TestZemlin::comaTurnsIntoDefocusAndAstigmatismAtATilt() {
    QFETCH(double, comaAzimuthDeg);
    QFETCH(int, tileIndex);
    QFETCH(double, alongFactor);
    QFETCH(double, acrossFactor);
    Lens lens{bare(), {{Aberration::C21, 2e4, comaAzimuthDeg}}};
    lens.in.range = 0.8;
    const double tiltMrad = 10;
    const int n = 512;
    const PhaseFunction phase = lens.phase();
    const QPointF tilt = zemlinTilt(lens.in.lambda, tiltMrad, tileIndex, 8);
    std::vector<double> v(size_t(n) * size_t(n));
    QVERIFY(zemlinTileValues(lens.inputs(), phase, tilt, n, ThonMode::Ctf, v.data()));

    const double a = (2 * kPi / 3) * lens.in.lambda * lens.in.lambda * 2e4;
    const double t = std::hypot(tilt.x(), tilt.y());
    const double step = 2 * lens.in.range / n;
    // The tilt's direction and the one across it, as pixel directions.
    const double ta = std::atan2(tilt.y(), tilt.x());
    const int ax = int(std::lround(std::cos(ta))), ay = int(std::lround(std::sin(ta)));
    const struct {
        int ux, uy;
        double factor;
    } directions[] = {{ax, ay, alongFactor},
                      {-ax, -ay, alongFactor},
                      {-ay, ax, acrossFactor},
                      {ay, -ax, acrossFactor}};
    for (const auto& d : directions) {
        const double zero = firstZero(v, n, lens.in.range, d.ux, d.uy);
        if (d.factor == 0) {
            // No ring along this line (the rings are hyperbolas about it): the phase is only
            // what the half pixel between the line and the axis gives, 2 A (t . k)(k . c).
            QVERIFY(lineLargest(v, n, d.ux, d.uy) < a * t * lens.in.range * step * 1.01);
            continue;
        }
        const double expected = std::sqrt(kPi / (std::abs(d.factor) * a * t));
        QVERIFY2(std::abs(zero - expected) < step / 4,
                 qPrintable(QStringLiteral("direction (%1, %2): zero at %3, expected %4")
                                .arg(d.ux)
                                .arg(d.uy)
                                .arg(zero)
                                .arg(expected)));
    }
    // The centre tile shows none of it: no phase, sin(0) = 0 everywhere.
    QVERIFY(zemlinTileValues(lens.inputs(), phase, QPointF(0, 0), n, ThonMode::Ctf, v.data()));
    double largest = 0;
    for (double x : v)
        largest = std::max(largest, std::abs(x));
    QVERIFY(largest < 1e-9);
}

void TestZemlin::aQuadraticPhaseLooksTheSameAtEveryTilt_data() {
    // chi quadratic in k (defocus, two-fold astigmatism): 1/2 (chi(t + k) + chi(t - k)) - chi(t)
    // = chi(k), every tile the centre one. C3 makes the tilt show.
    QTest::addColumn<Lens>("lens");
    QTest::addColumn<bool>("same");
    ThonInputs quadratic = usual();
    quadratic.cs = 0;
    ThonInputs round = quadratic;
    round.astigAmp = 0;
    QTest::newRow("defocus") << Lens{round, {}} << true;
    QTest::newRow("defocus and astigmatism") << Lens{quadratic, {}} << true;
    QTest::newRow("with C3") << Lens{usual(), {}} << false;
    QTest::newRow("with C21") << Lens{quadratic, {{Aberration::C21, 5000, 0}}} << false;
}

void TestZemlin::aQuadraticPhaseLooksTheSameAtEveryTilt() {
    QFETCH(Lens, lens);
    QFETCH(bool, same);
    const int n = 128;
    const int count = 8;
    const QImage tableau = zemlinTableau(lens.inputs(), 20, count, n);
    const ZemlinLayout layout = zemlinLayout(count, n);
    const QImage centre = tableau.copy(layout.tiles[0]);
    int worst = 0;
    for (int i = 1; i <= count; ++i)
        worst = std::max(worst, worstDifference(tableau.copy(layout.tiles[size_t(i)]), centre));
    if (same)
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
    else
        QVERIFY2(worst > 32, qPrintable(QString::number(worst)));
}

void TestZemlin::aTileIsTheSameAtKAndMinusK_data() {
    // A real image's power spectrum is the same at k and -k: the phase is (an even part), and
    // Es, which with odd rows differs at k and -k, damps the rings by sqrt(Es(k) Es(-k)).
    QTest::addColumn<Lens>("lens");
    QTest::addColumn<double>("azimuthDeg");
    QTest::newRow("round lens") << Lens{usual(), {}} << 30.0;
    QTest::newRow("coma") << Lens{usual(), {{Aberration::C21, 5000, 20}}} << 0.0;
    QTest::newRow("coma and three-fold astigmatism")
        << Lens{usual(), {{Aberration::C21, 5000, 20}, {Aberration::C23, 2000, 50}}} << 135.0;
}

void TestZemlin::aTileIsTheSameAtKAndMinusK() {
    QFETCH(Lens, lens);
    QFETCH(double, azimuthDeg);
    lens.in.q *= 4; // an Es that shows
    const int n = 64;
    const double a = azimuthDeg * kPi / 180;
    std::vector<double> v(size_t(n) * size_t(n));
    QVERIFY(zemlinTileValues(lens.inputs(), lens.phase(),
                             zemlinTilt(lens.in.lambda, 12 * std::cos(a), 12 * std::sin(a)), n,
                             ThonMode::Power, v.data()));
    double worst = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            worst = std::max(
                worst, std::abs(v[size_t(j * n + i)] - v[size_t((n - 1 - j) * n + (n - 1 - i))]));
    QVERIFY2(worst < 1e-9, qPrintable(QString::number(worst))); // the envelopes' rounding
}

void TestZemlin::tilesLieAtTheirAzimuths_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("n");
    QTest::newRow("6 tiles of 64") << 6 << 64;
    QTest::newRow("8 tiles of 100") << 8 << 100;
    QTest::newRow("12 tiles of 33") << 12 << 33;
    QTest::newRow("8 tiles of the largest side") << 8 << kZemlinMaxTile;
}

void TestZemlin::tilesLieAtTheirAzimuths() {
    QFETCH(int, count);
    QFETCH(int, n);
    const ZemlinLayout layout = zemlinLayout(count, n);
    QCOMPARE(int(layout.tiles.size()), count + 1);
    const QRect picture(0, 0, layout.side, layout.side);
    for (size_t a = 0; a < layout.tiles.size(); ++a) {
        QCOMPARE(layout.tiles[a].size(), QSize(n, n));
        // Inside, with a gap to the edge and to every other tile.
        QVERIFY(picture.contains(layout.tiles[a].adjusted(-1, -1, 1, 1)));
        for (size_t b = a + 1; b < layout.tiles.size(); ++b)
            QVERIFY(!layout.tiles[a].adjusted(-1, -1, 1, 1).intersects(layout.tiles[b]));
    }
    const QPointF centre = QRectF(layout.tiles[0]).center();
    QVERIFY(std::abs(centre.x() - layout.side / 2.0) <= 0.5);
    for (int i = 0; i < count; ++i) {
        const QPointF d = QRectF(layout.tiles[size_t(i + 1)]).center() - centre;
        double azimuth = std::atan2(-d.y(), d.x()) * 180 / kPi; // ky up
        if (azimuth < -1e-9)
            azimuth += 360;
        QVERIFY2(std::abs(azimuth - 360.0 * i / count) < 0.5,
                 qPrintable(QStringLiteral("tile %1 at %2 degrees").arg(i).arg(azimuth)));
    }
    // The largest tile side that fits a square fits it, one more does not.
    const int fitting = zemlinTileFitting(count, layout.side);
    QCOMPARE(fitting, n);
    QVERIFY(zemlinLayout(count, fitting + 1).side > layout.side || fitting == kZemlinMaxTile);
    if (n > kZemlinMaxTile / 2)
        return;
    // Each tile of the picture is the tile at its tilt.
    const Lens lens{usual(), {{Aberration::C21, 5000, 20}}};
    const PhaseFunction phase = lens.phase();
    const QImage tableau = zemlinTableau(lens.inputs(), phase, 15, count, n);
    for (int i = 0; i < count; ++i) {
        const QImage tile =
            zemlinTile(lens.inputs(), phase, zemlinTilt(lens.in.lambda, 15, i, count), n);
        QCOMPARE(worstDifference(tableau.copy(layout.tiles[size_t(i + 1)]), tile), 0);
    }
}

void TestZemlin::refusesWhatIsOutsideItsLimits() {
    const ThonInputs in = usual();
    QVERIFY(!zemlinTableau(in, 10, 8, 64).isNull());
    for (int count : {0, 4, 7, 9, 16})
        QVERIFY(zemlinTableau(in, 10, count, 64).isNull());
    QVERIFY(zemlinTableau(in, 10, 8, kZemlinMinTile - 1).isNull());
    QVERIFY(zemlinTableau(in, 10, 8, kZemlinMaxTile + 1).isNull());
    QVERIFY(zemlinTableau(in, -1, 8, 64).isNull());
    QVERIFY(zemlinTableau(in, kZemlinMaxTiltMrad * 1.01, 8, 64).isNull());
    QVERIFY(zemlinTableau(in, std::nan(""), 8, 64).isNull());
    double value = 7;
    QVERIFY(
        !zemlinTileValues(in, thonPhase(in), QPointF(), kThonMinSize - 1, ThonMode::Power, &value));
    QCOMPARE(value, 7.0);
    QVERIFY(zemlinTile(in, thonPhase(in), QPointF(), kThonMaxSize + 1).isNull());
}

void TestZemlin::tilesFollowTheFormulaWrittenOut_data() {
    // Each ring tile of the tableau against sin^2 of 1/2 (chi(t + k) + chi(t - k)) - chi(t) - psi,
    // chi written out above, t = (tilt / lambda) (cos a, sin a) at a = 360 i / count degrees,
    // and pixel (i, j) at kx = (i + 1/2 - n/2) 2 range / n, ky = (n/2 - j - 1/2) 2 range / n.
    // The coma's and the three-fold's parts change sign with t: a tilt mirrored, or an azimuth
    // counted the other way, shows.
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("tiltMrad");
    QTest::addColumn<double>("phi21Deg");
    QTest::newRow("8 tiles, 10 mrad") << 8 << 10.0 << 20.0;
    QTest::newRow("6 tiles, 25 mrad") << 6 << 25.0 << 75.0;
    QTest::newRow("12 tiles, 5 mrad") << 12 << 5.0 << 200.0;
}

void TestZemlin::tilesFollowTheFormulaWrittenOut() {
    QFETCH(int, count);
    QFETCH(double, tiltMrad);
    QFETCH(double, phi21Deg);
    const double deg = kPi / 180;
    Lens lens{bare(), {{Aberration::C21, 4000, phi21Deg}, {Aberration::C23, 1500, 40}}};
    lens.in.cs = 1.2e6;
    lens.in.defocus = 300; // underfocus
    lens.in.ampContrast = 0.1;
    lens.in.range = 0.3;
    const WrittenLens w{lens.in.lambda, 300, 1.2e6, 4000, phi21Deg * deg, 1500, 40 * deg};
    const double psi = std::asin(0.1);
    const int n = 48;
    const QImage tableau = zemlinTableau(lens.inputs(), tiltMrad, count, n);
    const ZemlinLayout layout = zemlinLayout(count, n);
    QVERIFY(!tableau.isNull());
    const double step = 2 * lens.in.range / n;
    const double t = tiltMrad * 1e-3 / lens.in.lambda;
    for (int tile = 0; tile < count; ++tile) {
        const double a = 2 * kPi * tile / count;
        const double tx = t * std::cos(a), ty = t * std::sin(a);
        const double chiT = w.chi(tx, ty);
        const QRect place = layout.tiles[size_t(tile + 1)];
        int worst = 0;
        for (int j = 0; j < n; ++j) {
            const double ky = (n / 2.0 - j - 0.5) * step;
            for (int i = 0; i < n; ++i) {
                const double kx = (i + 0.5 - n / 2.0) * step;
                const double phase =
                    0.5 * (w.chi(tx + kx, ty + ky) + w.chi(tx - kx, ty - ky)) - chiT;
                const double v = std::sin(phase - psi);
                const int grey = int(std::floor(std::min(v * v * 255 + 0.5, 255.0)));
                const int got = tableau.constScanLine(place.top() + j)[place.left() + i];
                worst = std::max(worst, std::abs(got - grey));
            }
        }
        QVERIFY2(worst <= 1,
                 qPrintable(QStringLiteral("tile %1 differs by %2").arg(tile).arg(worst)));
    }
}

void TestZemlin::aliasingWhereNeighbouringPixelsPartByPi_data() {
    // Where the tableau says aliasing begins, against the pixels themselves: the smallest |k| of
    // a pixel centre whose phase and its right or lower neighbour's part by more than pi, chi
    // taken from the formula written out (C3 and defocus), every tile, every pixel.
    QTest::addColumn<double>("c3Mm");
    QTest::addColumn<double>("tiltMrad");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("range");
    QTest::addColumn<bool>("aliases");
    QTest::newRow("C3 1.2 mm at 25 mrad: false ellipses") << 1.2 << 25.0 << 8 << 160 << 0.5 << true;
    QTest::newRow("12 tiles at 10 mrad: the corners") << 1.2 << 10.0 << 12 << 96 << 0.5 << true;
    QTest::newRow("8 tiles at 10 mrad, large tiles") << 1.2 << 10.0 << 8 << 256 << 0.5 << false;
    QTest::newRow("untilted, a narrow range") << 1.2 << 0.0 << 8 << 128 << 0.3 << false;
    QTest::newRow("a small tilt") << 1.2 << 2.0 << 6 << 200 << 0.3 << false;
}

void TestZemlin::aliasingWhereNeighbouringPixelsPartByPi() {
    QFETCH(double, c3Mm);
    QFETCH(double, tiltMrad);
    QFETCH(int, count);
    QFETCH(int, n);
    QFETCH(double, range);
    QFETCH(bool, aliases);
    ThonInputs in = bare();
    in.cs = c3Mm * 1e7;
    in.defocus = 500;
    in.range = range;
    const WrittenLens w{in.lambda, 500, c3Mm * 1e7, 0, 0, 0, 0};
    const double step = 2 * range / n;
    double plain = 0; // the smallest |k| where the pixels part by more than pi
    for (int tile = -1; tile < count; ++tile) {
        const double a = 2 * kPi * std::max(tile, 0) / count;
        const double t = tile < 0 ? 0 : tiltMrad * 1e-3 / in.lambda;
        const double tx = t * std::cos(a), ty = t * std::sin(a);
        const double chiT = w.chi(tx, ty);
        const auto phase = [&](double kx, double ky) {
            return 0.5 * (w.chi(tx + kx, ty + ky) + w.chi(tx - kx, ty - ky)) - chiT;
        };
        for (int j = 0; j < n; ++j) {
            const double ky = (n / 2.0 - j - 0.5) * step;
            for (int i = 0; i < n; ++i) {
                const double kx = (i + 0.5 - n / 2.0) * step;
                const double here = phase(kx, ky);
                const bool parts =
                    (i + 1 < n && std::abs(phase(kx + step, ky) - here) > kSampledStep) ||
                    (j + 1 < n && std::abs(phase(kx, ky - step) - here) > kSampledStep);
                const double k = std::hypot(kx, ky);
                if (parts && (plain == 0 || k < plain))
                    plain = k;
            }
        }
    }
    const double from = zemlinTableauAliasingFrom(in, thonPhase(in), tiltMrad, count, n);
    QCOMPARE(plain > 0, aliases);
    QCOMPARE(from > 0, aliases);
    // The check samples a grid a 40th of the range apart; the pixels' differences stand for the
    // slope half a pixel on.
    QVERIFY2(std::abs(from - plain) <= 2 * range / 40 + step,
             qPrintable(QStringLiteral("from %1, the pixels from %2").arg(from).arg(plain)));
    // The note says where, in the plot's unit, and nothing when nothing aliases.
    const QString note = zemlinAliasingNote(from, QStringLiteral("A"));
    QCOMPARE(note.isEmpty(), !aliases);
    if (aliases)
        QVERIFY2(note.contains(QStringLiteral(" /A")), qPrintable(note));
}

QTEST_GUILESS_MAIN(TestZemlin)
#include "tst_zemlin.moc"
