// The CTF fit against simulated micrographs of known CTF: defocus, astigmatism azimuth and phase
// shift within the accuracy asked of it, clean and at low signal, through the MRC writer and
// reader as a user's file would go; the fitted convention mapped onto Aberly's parameters; and
// the warning where the CTF's rings alias in the spectrum.
#include "CtfFitter.h"
#include "CtfPhase.h"
#include "FittedParameters.h"
#include "MicrographFile.h"
#include "MrcFile.h"
#include "PowerSpectrum.h"
#include "SimulatedMicrograph.h"
#include "ThonInputs.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace aberly;

Q_DECLARE_METATYPE(Simulation)

namespace {

double angleError(double a, double b) { // degrees, modulo 180
    double d = std::fmod(std::fabs(a - b), 180.0);
    return std::min(d, 180 - d);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

} // namespace

class TestFitting : public QObject {
    Q_OBJECT
    std::vector<double> m_cleanErrors, m_lowErrors; // percent, defocus 1 and 2
    QTemporaryDir m_dir;

private slots:
    void fittedValuesMapOntoAberlysParameters_data();
    void fittedValuesMapOntoAberlysParameters();
    void fitsSimulatedMicrographs_data();
    void fitsSimulatedMicrographs();
    void medianErrorsMeetTheirTargets();
    void warnsWhereRingsAlias_data();
    void warnsWhereRingsAlias();
};

void TestFitting::fittedValuesMapOntoAberlysParameters_data() {
    QTest::addColumn<double>("d1");
    QTest::addColumn<double>("d2");
    QTest::addColumn<double>("azimuthDeg");
    QTest::addColumn<double>("phaseDeg");
    QTest::addColumn<double>("w");
    QTest::addColumn<int>("sign");
    QTest::newRow("astigmatic") << 20000.0 << 19000.0 << 30.0 << 0.0 << 0.07 << 0;
    QTest::newRow("defocus 2 larger") << 15000.0 << 15800.0 << 170.0 << 0.0 << 0.1 << 0;
    QTest::newRow("phase plate") << 5000.0 << 4800.0 << 75.0 << 90.0 << 0.07 << 0;
    QTest::newRow("minus convention") << 12000.0 << 11500.0 << 100.0 << 30.0 << 0.0 << 1;
}

// The fitted −sin χ and Aberly's own 2D formula, fed the mapped values, agree everywhere.
void TestFitting::fittedValuesMapOntoAberlysParameters() {
    QFETCH(double, d1);
    QFETCH(double, d2);
    QFETCH(double, azimuthDeg);
    QFETCH(double, phaseDeg);
    QFETCH(double, w);
    QFETCH(int, sign);
    CtfPhase fit = CtfPhase::forMicroscope(300, 2.7, w);
    fit.defocus1 = d1;
    fit.defocus2 = d2;
    fit.azimuth = azimuthDeg * M_PI / 180;
    fit.phaseShift = phaseDeg * M_PI / 180;
    const FittedParameters p = FittedParameters::of(fit, sign);
    QVERIFY(p.astigmatism >= 0);
    ThonInputs in;
    in.lambda = fit.lambda;
    in.cs = fit.cs;
    in.defocus = p.defocus;
    in.defocusSign = sign;
    in.ampContrast = p.amplitudeContrast;
    in.phaseShiftDeg = p.phaseShift;
    in.astigAmp = p.astigmatism;
    in.astigAngleDeg = p.astigmatismAngle;
    for (double kx = -0.3; kx <= 0.3; kx += 0.0137) {
        for (double ky = -0.3; ky <= 0.3; ky += 0.0191) {
            QVERIFY2(std::fabs(fit.ctf(kx, ky) - thonValue(in, kx, ky)) < 1e-9,
                     qPrintable(QStringLiteral("at %1, %2").arg(kx).arg(ky)));
        }
    }
}

void TestFitting::fitsSimulatedMicrographs_data() {
    QTest::addColumn<Simulation>("sim");
    QTest::addColumn<bool>("lowSignal");
    QTest::addColumn<double>("highResolution"); // Å, the fitted range's high-frequency end
    // Micrographs of 4096 × 4096 pixels, the size of a detector's frame. In each, the object's
    // CTF-modulated signal has an amplitude of 3 ("clean") or 1 ("low signal") against white
    // noise of 1 per Fourier component, under a B-factor of 60 Å² and a background of twice the
    // noise decaying from k = 0: at 1 Å pixels, a per-pixel signal-to-noise ratio (the modulated
    // signal's variance over the white noise's) of about 0.5 and 0.05, the range of cryo-EM
    // micrographs from thick ice to a single particle's worth of contrast.
    const auto sim = [](double px, double kv, double d1, double d2, double az, double ps,
                        double signal, unsigned seed) {
        Simulation s;
        s.size = 4096;
        s.pixelSize = px;
        s.voltage = kv;
        s.defocus1 = d1;
        s.defocus2 = d2;
        s.azimuthDeg = az;
        s.phaseShiftDeg = ps;
        s.signal = signal;
        s.seed = seed;
        return s;
    };
    // ABERLY_FIT_QUICK (the sanitizer run) keeps the first case of each kind.
    const bool quick = qEnvironmentVariableIsSet("ABERLY_FIT_QUICK");
    QTest::newRow("clean 300kV 1.0A 1.5um astig 500")
        << sim(1.0, 300, 15000, 14500, 30, 0, 3, 1) << false << 5.0;
    QTest::newRow("low 300kV 1.0A 2um astig 600")
        << sim(1.0, 300, 20000, 19400, 45, 0, 1, 6) << true << 5.0;
    if (quick)
        return;
    QTest::newRow("clean 200kV 1.3A 0.8um no astig")
        << sim(1.3, 200, 8000, 8000, 0, 0, 3, 2) << false << 5.0;
    QTest::newRow("clean 300kV 1.2A 3um astig 1000")
        << sim(1.2, 300, 30000, 29000, 120, 0, 3, 3) << false << 5.0;
    // Near focus with the phase shift fitted too, defocus and phase shift trade against each
    // other over the few rings (under four) between 30 and 5 Å: there the fit comes 0.37–0.50 %
    // short in defocus and 1.3–1.7° over in phase shift for every seed tried (4, 10–14), a
    // bias, not noise, right at the 0.5 % limit. Fitted out to 3.5 Å, with nearly twice the phase
    // (about seven rings), the trade is pinned: 0.14–0.18 % and 0.6–0.9° for the same seeds,
    // as a phase plate's near-focus micrograph would be fitted.
    QTest::newRow("clean 300kV 1.0A phase plate 90, to 3.5A")
        << sim(1.0, 300, 5000, 4800, 75, 90, 3, 4) << false << 3.5;
    QTest::newRow("clean 200kV 1.5A 4um astig 800")
        << sim(1.5, 200, 40000, 39200, 160, 0, 3, 5) << false << 5.0;
    QTest::newRow("clean 300kV 1.0A 0.5um astig 300")
        << sim(1.0, 300, 5000, 4700, 10, 0, 3, 9) << false << 5.0;
    QTest::newRow("low 300kV 1.2A phase plate 60")
        << sim(1.2, 300, 8000, 7500, 10, 60, 1, 7) << true << 5.0;
    QTest::newRow("low 200kV 1.0A 1.2um astig 200")
        << sim(1.0, 200, 12000, 11800, 100, 0, 1, 8) << true << 5.0;
}

void TestFitting::fitsSimulatedMicrographs() {
    QFETCH(Simulation, sim);
    QFETCH(bool, lowSignal);
    QFETCH(double, highResolution);
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("sim.mrc"));
    QCOMPARE(writeMicrographBytes(file, mrcBytes(simulatedMicrograph(sim), 2)), QString());
    const MicrographRead read = readMicrograph(file);
    QCOMPARE(read.error, QString());
    QVERIFY(std::fabs(read.image.pixelSize - sim.pixelSize) < 1e-6); // a float in the header
    FitSettings s;
    s.pixelSize = read.image.pixelSize;
    s.voltage = sim.voltage;
    s.cs = sim.csMm;
    s.amplitudeContrast = sim.amplitudeContrast;
    s.fitPhaseShift = sim.phaseShiftDeg != 0;
    s.highResolution = highResolution;
    const SpectrumResult spectrum = averagedPowerSpectrum(read.image, s.box, s.pixelSize);
    QCOMPARE(spectrum.error, QString());
    const FitResult r = fitCtf(spectrum.spectrum, s);
    QCOMPARE(r.error, QString());
    // The simulation's defocus 1 may be the smaller; the fit's is the larger.
    double t1 = sim.defocus1, t2 = sim.defocus2, tAz = sim.azimuthDeg;
    if (t2 > t1) {
        std::swap(t1, t2);
        tAz += 90;
    }
    const double e1 = 100 * std::fabs(r.ctf.defocus1 - t1) / t1;
    const double e2 = 100 * std::fabs(r.ctf.defocus2 - t2) / t2;
    const double azimuth = r.ctf.azimuth * 180 / M_PI;
    qInfo("defocus %.1f %.1f (errors %.4f %%, %.4f %%), azimuth %.2f, phase shift %.2f deg, "
          "score %.3f, fit resolution %.2f A",
          r.ctf.defocus1, r.ctf.defocus2, e1, e2, azimuth, r.ctf.phaseShift * 180 / M_PI, r.score,
          r.fitResolution);
    auto& errors = lowSignal ? m_lowErrors : m_cleanErrors;
    errors.push_back(e1);
    errors.push_back(e2);
    QVERIFY(r.fitResolution > 0 && r.fitResolution <= s.lowResolution);
    QStringList misses;
    if (e1 > 0.5 || e2 > 0.5)
        misses << QStringLiteral("a defocus is off by more than 0.5 %");
    if (t1 - t2 >= 500 && angleError(azimuth, tAz) > 1)
        misses << QStringLiteral("the azimuth is off by more than 1 degree");
    if (s.fitPhaseShift && angleError(r.ctf.phaseShift * 180 / M_PI, sim.phaseShiftDeg) > 3)
        misses << QStringLiteral("the phase shift is off by more than 3 degrees");
    QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QStringLiteral("; "))));
}

void TestFitting::medianErrorsMeetTheirTargets() {
    if (qEnvironmentVariableIsSet("ABERLY_FIT_QUICK"))
        QSKIP("the medians are those of the whole table");
    qInfo("median defocus error: clean %.4f %%, low signal %.4f %%", median(m_cleanErrors),
          median(m_lowErrors));
    QVERIFY(median(m_cleanErrors) <= 0.02);
    QVERIFY(median(m_lowErrors) <= 0.07);
}

// The aliasing warning: where, within the fitted range, the rings of the simulation's larger
// defocus come closer than two of the spectrum's frequency steps (1 / (box × pixel)), the fit
// says so, from about that frequency; a micrograph whose rings stay apart gets no warning.
void TestFitting::warnsWhereRingsAlias_data() {
    QTest::addColumn<Simulation>("sim");
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("aliases");
    const auto sim = [](double px, double d1, double d2) {
        Simulation s;
        s.size = 2048;
        s.pixelSize = px;
        s.defocus1 = d1;
        s.defocus2 = d2;
        s.signal = 3;
        return s;
    };
    QTest::newRow("3um 0.8A box 256: from 11.5 A") << sim(0.8, 30000, 29500) << 256 << true;
    QTest::newRow("1um 1A box 512: none") << sim(1.0, 10000, 9700) << 512 << false;
    if (qEnvironmentVariableIsSet("ABERLY_FIT_QUICK"))
        return;
    QTest::newRow("5um 1.0A box 384: from 10.2 A") << sim(1.0, 50000, 49500) << 384 << true;
    QTest::newRow("4um 0.8A box 512: from 7.7 A") << sim(0.8, 40000, 39500) << 512 << true;
}

void TestFitting::warnsWhereRingsAlias() {
    QFETCH(Simulation, sim);
    QFETCH(int, box);
    QFETCH(bool, aliases);
    FitSettings s;
    s.pixelSize = sim.pixelSize;
    s.voltage = sim.voltage;
    s.cs = sim.csMm;
    s.amplitudeContrast = sim.amplitudeContrast;
    s.box = box;
    const SpectrumResult spectrum =
        averagedPowerSpectrum(simulatedMicrograph(sim), box, s.pixelSize);
    QCOMPARE(spectrum.error, QString());
    const FitResult r = fitCtf(spectrum.spectrum, s);
    QCOMPARE(r.error, QString());
    // Where the rings come closer than two steps, from the simulation's own formula: the period
    // of sin² χ in k is π / |dχ/dk|.
    const double lambda = simulationWavelength(sim.voltage), cs = sim.csMm * 1e7;
    const double step = 1 / (box * sim.pixelSize);
    double from = 0; // 1/Å
    for (double k = 1 / s.lowResolution; k <= 1 / s.highResolution; k += step / 100) {
        const double slope = std::fabs(2 * M_PI * lambda * sim.defocus1 * k -
                                       2 * M_PI * cs * lambda * lambda * lambda * k * k * k);
        if (M_PI / slope < 2 * step) {
            from = k;
            break;
        }
    }
    qInfo("aliasing from %.2f A (the simulation's rings: %.2f A)", r.aliasingFrom,
          from > 0 ? 1 / from : 0.0);
    QCOMPARE(from > 0, aliases); // the case is what its name says
    if (!aliases) {
        QCOMPARE(r.aliasingFrom, 0.0);
        return;
    }
    QVERIFY(r.aliasingFrom > 0);
    QVERIFY2(std::fabs(1 / r.aliasingFrom - from) <= 1.5 * step,
             qPrintable(QStringLiteral("%1 Å, not %2 Å").arg(r.aliasingFrom).arg(1 / from)));
}

QTEST_GUILESS_MAIN(TestFitting)
#include "tst_fitting.moc"
