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
#include <random>

using namespace aberly;

Q_DECLARE_METATYPE(Simulation)
Q_DECLARE_METATYPE(std::vector<float>)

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
    void pixelClipKeepsTheImageNotItsOutliers_data();
    void pixelClipKeepsTheImageNotItsOutliers();
    void outlierPixelsDoNotMoveTheFit_data();
    void outlierPixelsDoNotMoveTheFit();
    void imagesWithoutRingsAreNotFitted_data();
    void imagesWithoutRingsAreNotFitted();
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

void TestFitting::pixelClipKeepsTheImageNotItsOutliers_data() {
    // A small image made of a repeated pattern and some outliers; which values stay as they are.
    QTest::addColumn<std::vector<float>>("pattern");  // repeated over 256 × 256 pixels
    QTest::addColumn<std::vector<float>>("outliers"); // each put in once
    QTest::addColumn<std::vector<float>>("kept");
    QTest::addColumn<std::vector<float>>("replaced");
    const float huge = 3e38f, nan = std::nanf(""), inf = HUGE_VALF;
    std::vector<float> gaussian;
    std::mt19937 random(3);
    std::normal_distribution<float> gauss(100.f, 10.f);
    for (int i = 0; i < 4096; ++i)
        gaussian.push_back(gauss(random));
    // (the spread of this sample is within a few percent of 10)
    QTest::newRow("Gaussian: 5.5 sigma kept, 6.5 replaced")
        << gaussian << std::vector<float>{huge, -huge, nan, inf, 100 + 1e6f * 10}
        << std::vector<float>{45.f, 155.f} << std::vector<float>{35.f, 165.f, huge, nan, inf};
    // A counting frame: more than half of the pixels 0, so the deviation from the median is 0
    // and the standard deviation bounds it (mean 0.5, σ 0.67: 1 to 4 are kept).
    QTest::newRow("sparse counts: the standard deviation")
        << std::vector<float>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 0}
        << std::vector<float>{1000, 2000, huge} << std::vector<float>{0, 1, 2, 4}
        << std::vector<float>{1000, huge, -huge};
}

// pixelClip's bounds keep an image's own values and replace its outliers, Gaussian or counted.
void TestFitting::pixelClipKeepsTheImageNotItsOutliers() {
    QFETCH(std::vector<float>, pattern);
    QFETCH(std::vector<float>, outliers);
    QFETCH(std::vector<float>, kept);
    QFETCH(std::vector<float>, replaced);
    Micrograph m;
    m.width = m.height = 256;
    m.pixelSize = 1;
    m.pixels.resize(size_t(m.width) * size_t(m.height));
    for (size_t i = 0; i < m.pixels.size(); ++i)
        m.pixels[i] = pattern[i % pattern.size()];
    for (size_t i = 0; i < outliers.size(); ++i)
        m.pixels[1000 + 7919 * i] = outliers[i];
    const PixelClip clip = pixelClip(m);
    QVERIFY(!clip.constant);
    QVERIFY(std::isfinite(clip.replacement) && clip.replacement >= clip.low &&
            clip.replacement <= clip.high);
    const auto within = [&clip](float v) { return v >= clip.low && v <= clip.high; };
    for (const float v : kept)
        QVERIFY2(within(v), qPrintable(QStringLiteral("%1 replaced (bounds %2 to %3)")
                                           .arg(double(v))
                                           .arg(double(clip.low))
                                           .arg(double(clip.high))));
    for (const float v : replaced)
        QVERIFY2(!within(v), qPrintable(QStringLiteral("%1 kept (bounds %2 to %3)")
                                            .arg(double(v))
                                            .arg(double(clip.low))
                                            .arg(double(clip.high))));
}

void TestFitting::outlierPixelsDoNotMoveTheFit_data() {
    // Pixel (x, y) set to the value, in units of the image's standard deviation from its mean
    // (sigmas) or as it is (value, when sigmas is 0).
    QTest::addColumn<double>("sigmas");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("column"); // a whole column, not one pixel
    QTest::newRow("none") << 0.0 << 100.f << false;
    QTest::newRow("a hot pixel at 1e6 sigma") << 1e6 << 0.f << false;
    QTest::newRow("a hot pixel at 1e20 sigma") << 1e20 << 0.f << false;
    QTest::newRow("the largest float, 3e38") << 0.0 << 3e38f << false;
    QTest::newRow("not a number") << 0.0 << std::nanf("") << false;
    QTest::newRow("infinite") << 0.0 << -HUGE_VALF << false;
    QTest::newRow("a dead column") << 0.0 << 0.f << true;
}

// The micrograph's defocus as fitted without the outlier, within 0.5 %, and a finite score.
void TestFitting::outlierPixelsDoNotMoveTheFit() {
    QFETCH(double, sigmas);
    QFETCH(float, value);
    QFETCH(bool, column);
    Simulation sim;
    sim.size = 2048;
    sim.defocus1 = 20000;
    sim.defocus2 = 19500;
    sim.signal = 3;
    Micrograph m = simulatedMicrograph(sim);
    double sum = 0, squares = 0;
    for (const float v : m.pixels) {
        sum += v;
        squares += double(v) * v;
    }
    const double n = double(m.pixels.size()), mean = sum / n;
    const double deviation = std::sqrt(squares / n - mean * mean);
    const float v = sigmas > 0 ? float(mean + sigmas * deviation) : value;
    if (column) {
        for (int y = 0; y < m.height; ++y)
            m.pixels[size_t(y) * size_t(m.width) + 700] = v;
    } else {
        m.pixels[size_t(1000) * size_t(m.width) + 1000] = v;
    }
    FitSettings s;
    s.pixelSize = sim.pixelSize;
    const SpectrumResult spectrum = averagedPowerSpectrum(m, s.box, s.pixelSize);
    QCOMPARE(spectrum.error, QString());
    const FitResult r = fitCtf(spectrum.spectrum, s);
    QCOMPARE(r.error, QString());
    qInfo("defocus %.1f %.1f, score %.4f", r.ctf.defocus1, r.ctf.defocus2, r.score);
    QVERIFY(std::isfinite(r.score) && r.score > 0.5);
    QVERIFY2(std::fabs(r.ctf.defocus1 - 20000) < 100 && std::fabs(r.ctf.defocus2 - 19500) < 100,
             qPrintable(QStringLiteral("%1 %2").arg(r.ctf.defocus1).arg(r.ctf.defocus2)));
}

void TestFitting::imagesWithoutRingsAreNotFitted_data() {
    QTest::addColumn<Simulation>("sim");
    QTest::addColumn<float>("constant"); // NaN: the simulation; otherwise every pixel this
    QTest::addColumn<float>("outlier");  // one pixel of this value, 0: none
    QTest::addColumn<double>("maxDefocus");
    QTest::addColumn<QString>("reason");
    Simulation noise;
    noise.size = 1024;
    noise.signal = 0;
    const float simulated = std::nanf("");
    QTest::newRow("all zero") << noise << 0.f << 0.f << 50000.0 << "the image is blank";
    QTest::newRow("constant") << noise << 0.1f << 0.f << 50000.0 << "the image is blank";
    QTest::newRow("constant with a 3e38 pixel")
        << noise << 0.1f << 3e38f << 50000.0 << "the image is blank";
    for (unsigned seed : {21u, 22u, 23u}) {
        noise.seed = seed;
        QTest::addRow("white noise, seed %u", seed)
            << noise << simulated << 0.f << 50000.0 << "no CTF rings found: the fit's score";
    }
    Simulation beyond;
    beyond.size = 1024;
    beyond.defocus1 = 16000;
    beyond.defocus2 = 15800;
    beyond.signal = 3;
    QTest::newRow("rings just beyond the defocus searched")
        << beyond << simulated << 0.f << 15000.0 << "at or beyond an end of the range";
    beyond.defocus1 = 30000;
    beyond.defocus2 = 29500;
    QTest::newRow("rings far beyond the defocus searched")
        << beyond << simulated << 0.f << 15000.0 << "no CTF rings found";
}

// A micrograph without rings is an error, with its reason, not a fit at the search's bound.
void TestFitting::imagesWithoutRingsAreNotFitted() {
    QFETCH(Simulation, sim);
    QFETCH(float, constant);
    QFETCH(float, outlier);
    QFETCH(double, maxDefocus);
    QFETCH(QString, reason);
    Micrograph m = simulatedMicrograph(sim);
    if (!std::isnan(constant))
        std::fill(m.pixels.begin(), m.pixels.end(), constant);
    if (outlier != 0)
        m.pixels[5000] = outlier;
    FitSettings s;
    s.pixelSize = sim.pixelSize;
    s.maxDefocus = maxDefocus;
    const SpectrumResult spectrum = averagedPowerSpectrum(m, s.box, s.pixelSize);
    QString error = spectrum.error;
    if (error.isEmpty()) {
        const FitResult r = fitCtf(spectrum.spectrum, s);
        qInfo("defocus %.1f %.1f, score %.4f", r.ctf.defocus1, r.ctf.defocus2, r.score);
        error = r.error;
    }
    QVERIFY2(error.contains(reason), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestFitting)
#include "tst_fitting.moc"
