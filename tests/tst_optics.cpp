// Unit conversions, the electron wavelength, sampling and the CTF and envelope curves.
#include "CTFPreferences.h"
#include "CtfCurves.h"
#include "DefaultSet.h"
#include "PlotLayout.h"
#include "PlotParameters.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <QtTest>

#include <cmath>

using namespace aberly;

// Registers LengthUnit with Qt's meta-type system so that QTest can hold it in a data column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(LengthUnit)

namespace {

// The worked parameter set: a wavelength of 0.02508 Angstrom, C3 1.2 mm, C5 0, defocus 500.
PlotParameters laidOutWorkedSet() {
    PlotParameters p = workedSet();
    p.plotWidth = 500;
    p.plotHeight = 300;
    // The frame comes from the 500 by 300 plot and a fixed 1920 by 1080 screen, so the pixel
    // scales checked later (pixelsPerK 1000, axisY 150) depend on these three settings.
    p.frame = layOutPlot(p, QSize(1920, 1080));
    return p;
}

// Samples the worked set at exactly the frequencies ks.
PlotParameters sampledAt(std::vector<double> ks) {
    PlotParameters p = laidOutWorkedSet();
    // The inputs come from the parameters, but k is replaced by the given frequencies without
    // calling sampleCurves, so the cal_ functions run on exactly these points and nothing else is
    // sampled here.
    p.samples.inputs = curveInputs(p);
    p.samples.k = ks;
    return p;
}

// Recovers the phase from the sampled sine and cosine, so the result lies in (-pi, pi]; a larger
// phase reads back wrapped, while the worked value -1.10 at k 0.2 is inside that range.
double chi(const PlotParameters& p, size_t i) {
    return std::atan2(p.samples.sin[i], p.samples.cos[i]);
}

} // namespace

class TestOptics : public QObject {
    Q_OBJECT
private slots:
    void lengthConversions_data();
    void lengthConversions();
    void convertToMrad_data();
    void convertToMrad();
    void mradFlagPassesValuesThrough();
    void beamConvergenceRoundTrip_data();
    void beamConvergenceRoundTrip();
    void readBackInTheGivenSettingIsExact_data();
    void readBackInTheGivenSettingIsExact();
    void wavelength_data();
    void wavelength();
    void wavelengthUndefinedForZeroVoltage();
    void wavelengthOfCodata2018_data();
    void wavelengthOfCodata2018();
    void convValueWorkingFields();
    void sampleCounts_data();
    void sampleCounts();
    void unusableRangeGivesNoSamples_data();
    void unusableRangeGivesNoSamples();
    void negativeRangeGivesOneSample();
    void curvesAtZero();
    void curvesAtWorkedFrequencies();
    void fifthOrderTerms_data();
    void fifthOrderTerms();
    void signSettingNegatesDefocus();
    void seriesAndEnvelopes_data();
    void seriesAndEnvelopes();
};

// Each row gives the four results for fixed inputs 25, 0.5, 5 and 25: in Angstrom, 25 A is 2.5 nm,
// 0.5 /A is 5 /nm, 5 /nm is 0.5 /A and 25 nm is 250 A; in nm every conversion passes the value
// through.
void TestOptics::lengthConversions_data() {
    QTest::addColumn<LengthUnit>("unit");
    QTest::addColumn<double>("toNM25");
    QTest::addColumn<double>("toNMInv05");
    QTest::addColumn<double>("fromNMInv5");
    QTest::addColumn<double>("fromNM25");
    QTest::newRow("Angstrom") << LengthUnit::Angstrom << 2.5 << 5.0 << 0.5 << 250.0;
    QTest::newRow("nm") << LengthUnit::Nanometre << 25.0 << 0.5 << 5.0 << 25.0;
    // An enum value past the two named units makes every one of the four conversions return 0
    // rather than pass the value through.
    QTest::newRow("unknown unit") << static_cast<LengthUnit>(2) << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestOptics::lengthConversions() {
    QFETCH(LengthUnit, unit);
    CTFPreferences c;
    c.Unit = unit;
    QTEST(c.ConvertToNM(25), "toNM25");
    QTEST(c.ConvertToNMInv(0.5), "toNMInv05");
    QTEST(c.ConvertFromNMInv(5), "fromNMInv5");
    QTEST(c.ConvertFromNM(25), "fromNM25");
}

void TestOptics::convertToMrad_data() {
    QTest::addColumn<double>("perAngstrom");
    QTest::addColumn<double>("mrad");
    // The angle itself, not rounded: a unit change never changes a value.
    QTest::newRow("small") << 0.01 << 0.2508;
    // The angle is k times the wavelength in Angstrom times 1000: 0.5 * 0.02508 * 1000 = 12.54,
    // and 5 gives 125.4.
    QTest::newRow("tens") << 0.5 << 12.54;
    QTest::newRow("from 100 mrad on") << 5.0 << 125.4;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void TestOptics::convertToMrad() {
    QFETCH(double, perAngstrom);
    CTFPreferences c;
    c.Unit = LengthUnit::Nanometre;
    // The wavelength is stored while the unit is nm and the unit then changes, so the mrad results
    // only match if it is held as 0.02508 Angstrom.
    c.setWavelength(0.002508); // nm
    c.Unit = LengthUnit::Angstrom;
    QTEST(c.ConvertToMrad(perAngstrom), "mrad");
}

void TestOptics::mradFlagPassesValuesThrough() {
    CTFPreferences c;
    // With the flag set both directions are the identity; with it cleared they go through the
    // wavelength, which a fresh object lacks, and both give 0.
    c.BeamConvergenceInMrad = true;
    QCOMPARE(c.ConvertToMrad(0.37), 0.37);
    QCOMPARE(c.ConvertFromMrad(0.37), 0.37);
    c.BeamConvergenceInMrad = false; // and with no wavelength both give 0
    QCOMPARE(c.ConvertToMrad(0.37), 0.0);
    QCOMPARE(c.ConvertFromMrad(0.37), 0.0);
}

void TestOptics::beamConvergenceRoundTrip_data() {
    QTest::addColumn<LengthUnit>("toUnit");
    QTest::addColumn<bool>("toMrad");
    QTest::addColumn<double>("there");
    QTest::addColumn<double>("back");
    // 0.01 /Angstrom at a wavelength of 0.02508 Angstrom, in the transfer's calling order.
    const LengthUnit a = LengthUnit::Angstrom;
    const LengthUnit nm = LengthUnit::Nanometre;
    QTest::newRow("equal settings") << a << false << 0.01 << 0.01;
    // 0.01 per Angstrom is 0.1 per nm, and through mrad 0.01 * 0.02508 * 1000 = 0.2508 in either
    // length unit, since the angle carries no length.
    QTest::newRow("to /nm, directly") << nm << false << 0.1 << 0.01;
    QTest::newRow("through mrad") << a << true << 0.2508 << 0.01;
    QTest::newRow("through mrad in nm") << nm << true << 0.2508 << 0.01;
}

void TestOptics::beamConvergenceRoundTrip() {
    QFETCH(LengthUnit, toUnit);
    QFETCH(bool, toMrad);
    CTFPreferences c;
    c.Unit = LengthUnit::Angstrom;
    c.setDefocus(500);
    c.setDefocusSpread(30);
    c.setAperture(0.5);
    c.setWavelength(0.02508);
    c.setBeamConvergence(0.01);
    // The display setting changes after the values are stored, so BeamConvergence must convert on
    // reading.
    c.Unit = toUnit;
    c.BeamConvergenceInMrad = toMrad;
    QTEST(c.BeamConvergence(), "there");
    const double there = c.BeamConvergence();
    const double wavelength = c.Wavelength();
    // A second object is given the displayed value in the target setting and read back in
    // Angstrom, which must return the original 0.01.
    CTFPreferences b;
    b.Unit = toUnit;
    b.BeamConvergenceInMrad = toMrad;
    b.setWavelength(wavelength);
    b.setBeamConvergence(there);
    b.Unit = LengthUnit::Angstrom;
    b.BeamConvergenceInMrad = false;
    QTEST(b.BeamConvergence(), "back");
    // The defocus goes through the same unit change: 500 A reads as 50 nm.
    QCOMPARE(c.Defocus(), toUnit == LengthUnit::Angstrom ? 500.0 : 50.0);
}

void TestOptics::readBackInTheGivenSettingIsExact_data() {
    QTest::addColumn<LengthUnit>("unit");
    QTest::addColumn<bool>("mrad");
    QTest::addColumn<double>("v");
    // Numbers whose tenth taken tenfold (or the reverse) is not the number any more.
    for (const double v : {13.6, 3.4, 0.057}) {
        for (const bool mrad : {false, true}) {
            QTest::addRow("%g, Angstrom%s", v, mrad ? ", mrad" : "")
                << LengthUnit::Angstrom << mrad << v;
            QTest::addRow("%g, nm%s", v, mrad ? ", mrad" : "")
                << LengthUnit::Nanometre << mrad << v;
        }
    }
}

// A value read back in the setting it was given in is the value given, whatever setting it was
// read in between.
void TestOptics::readBackInTheGivenSettingIsExact() {
    QFETCH(LengthUnit, unit);
    QFETCH(bool, mrad);
    QFETCH(double, v);
    CTFPreferences c;
    c.Unit = unit;
    c.BeamConvergenceInMrad = mrad;
    c.setDefocus(v);
    c.setDefocusSpread(v);
    c.setAperture(v);
    c.setWavelength(0.02508);
    c.setBeamConvergence(v);
    // Switches to the other unit and the other mrad setting; the check below makes sure the values
    // really pass through a conversion before being read back.
    c.Unit = unit == LengthUnit::Angstrom ? LengthUnit::Nanometre : LengthUnit::Angstrom;
    c.BeamConvergenceInMrad = !mrad;
    QVERIFY(c.Defocus() != v && c.BeamConvergence() != v);
    c.Unit = unit;
    c.BeamConvergenceInMrad = mrad;
    // The comparison is on the text from Str, so the value must come back as the same printed
    // number, not a nearby double.
    const QString given = Str(v);
    QCOMPARE(Str(c.Defocus()), given);
    QCOMPARE(Str(c.DefocusSpread()), given);
    QCOMPARE(Str(c.Aperture()), given);
    QCOMPARE(Str(c.BeamConvergence()), given);
}

void TestOptics::wavelength_data() {
    QTest::addColumn<QString>("kV");
    QTest::addColumn<bool>("angstrom");
    QTest::addColumn<QString>("label");
    QTest::newRow("200 kV") << "200" << true << "0.02508";
    QTest::newRow("300 kV") << "300" << true << "0.01969";
    QTest::newRow("100 kV") << "100" << true << "0.03701";
    QTest::newRow("1 kV") << "1" << true << "0.3876";
    QTest::newRow("1000 kV") << "1000" << true << "0.008719";
    // The nm row is the 200 kV Angstrom label divided by ten.
    QTest::newRow("200 kV in nm") << "200" << false << "0.002508";
    QTest::newRow("very low voltage") << "0.00001" << true << "122.643";
}

void TestOptics::wavelength() {
    QFETCH(QString, kV);
    QFETCH(bool, angstrom);
    QTEST(WaveLength(Val(kV), angstrom), "label"); // the voltage as the window reads its field
}

void TestOptics::wavelengthUndefinedForZeroVoltage() {
    QCOMPARE(WaveLength(200, true), QStringLiteral("0.02508"));
    // The full double for 200 kV equals the CODATA row below, so the label above is this number
    // rounded for display.
    QCOMPARE(electronWavelength(200, true), 0.025079340450548007);
    // Zero, empty, non-numeric and negative voltage texts, each read through Val, must all give
    // the undefined label and never a printed infinity or NaN.
    for (const char* text : {"0", "", "abc", "-100"}) {
        const QString label = WaveLength(Val(QString::fromLatin1(text)), true);
        QCOMPARE(label, undefinedWavelengthText());
        QVERIFY(!label.contains(QLatin1String("inf")) && !label.contains(QLatin1String("nan")));
    }
}

// lambda = h / sqrt(2 m0 e U (1 + e U / (2 m0 c^2))) with CODATA 2018's h, m0, e and c, worked
// apart from the program to every digit of a double.
void TestOptics::wavelengthOfCodata2018_data() {
    QTest::addColumn<double>("kV");
    QTest::addColumn<double>("angstrom");
    QTest::newRow("1 kV") << 1.0 << 0.38764034152582316;
    QTest::newRow("100 kV") << 100.0 << 0.03701436613781811;
    QTest::newRow("200 kV") << 200.0 << 0.025079340450548007;
    QTest::newRow("300 kV") << 300.0 << 0.019687489006848795;
    QTest::newRow("1000 kV") << 1000.0 << 0.008719186929043306;
}

void TestOptics::wavelengthOfCodata2018() {
    QFETCH(double, kV);
    QFETCH(double, angstrom);
    const double l = electronWavelength(kV, true);
    // The tolerance is relative, 1e-15 of the expected value; the second check holds the nm result
    // to the Angstrom value divided by ten.
    QVERIFY2(std::fabs(l - angstrom) <= 1e-15 * angstrom, qPrintable(Str(l)));
    QVERIFY2(std::fabs(electronWavelength(kV, false) - angstrom / 10) <= 1e-15 * angstrom,
             qPrintable(Str(electronWavelength(kV, false))));
}

void TestOptics::convValueWorkingFields() {
    PlotParameters p = laidOutWorkedSet();
    CurveInputs c = curveInputs(p);
    // 1.2 mm is 1.2e7 Angstrom, and q divides by the wavelength: 0.5 / 0.02508 / 1000, about
    // 0.01994.
    QCOMPARE(c.cs, 1.2e7);
    QCOMPARE(c.q, 0.5 / 0.02508 / 1000);
    QCOMPARE(c.pai, M_PI);
    // In nm with no wavelength, C3 becomes 1.2e6 nm and q stays at 0.5, skipping the division by
    // the wavelength.
    p.units.angstrom = false;
    p.wavelength = 0;
    c = curveInputs(p);
    QCOMPARE(c.cs, 1.2e6);
    QCOMPARE(c.q, 0.5);
}

void TestOptics::sampleCounts_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("count");
    // The float step sits just below 0.5 / 700 but just above 0.5 / 610, so against a range of 0.5
    // the 700-pixel plot needs a 701st step to pass the range while 610 steps already pass it.
    QTest::newRow("700") << 700 << 0.0007142857066355646f << 701;
    QTest::newRow("610") << 610 << 0.0008196721319109201f << 610;
}

void TestOptics::sampleCounts() {
    QFETCH(int, width);
    QFETCH(int, count);
    PlotParameters p = laidOutWorkedSet();
    QVERIFY(sampleCurves(p, width, 0, p.samples));
    QTEST(p.samples.step, "step");
    QCOMPARE(p.samples.count, count);
    // k holds count + 1 samples, from 0 through count, and every curve has the same length.
    QCOMPARE(int(p.samples.k.size()), count + 1);
    for (const auto* curve :
         {&p.samples.sin, &p.samples.cos, &p.samples.ef, &p.samples.es, &p.samples.eb})
        QCOMPARE(int(curve->size()), count + 1);
    // The last sample is the first one past CalRange, never more than one step beyond it.
    QVERIFY(p.samples.k[size_t(count)] > p.samples.inputs.CalRange);
    QVERIFY(p.samples.k[size_t(count)] - p.samples.inputs.CalRange <= double(p.samples.step));
    // Samples are whole multiples of the float step taken as a double.
    QCOMPARE(p.samples.k[2], double(p.samples.step) + double(p.samples.step));
    QCOMPARE(p.frame.pixelsPerK, 1000.0);
    QCOMPARE(p.frame.axisY, 150.0);
}

void TestOptics::unusableRangeGivesNoSamples_data() {
    QTest::addColumn<double>("range");
    QTest::addColumn<int>("width");
    QTest::newRow("zero range") << 0.0 << 700;
    QTest::newRow("infinite range") << HUGE_VAL << 700;
    QTest::newRow("nan range") << std::nan("") << 700;
    // 1e-300 / 700 still fits in a double but underflows to zero as the float step.
    QTest::newRow("step underflows") << 1e-300 << 700;
    QTest::newRow("zero width") << 0.5 << 0;
}

void TestOptics::unusableRangeGivesNoSamples() {
    QFETCH(double, range);
    QFETCH(int, width);
    PlotParameters p = laidOutWorkedSet();
    p.frequencyRange = range;
    QVERIFY(!sampleCurves(p, width, 0, p.samples));
    QVERIFY(p.samples.k.empty());
    QCOMPARE(p.samples.count, 0);
    for (Series s : shownSeries(p)) // nothing to compute, nothing breaks
        QVERIFY(seriesValues(p, p.samples, s).empty());
}

void TestOptics::negativeRangeGivesOneSample() {
    PlotParameters p = laidOutWorkedSet();
    // A negative range is accepted but yields only the sample at k = 0 with a count of 0.
    p.frequencyRange = -0.5;
    QVERIFY(sampleCurves(p, 700, 0, p.samples));
    QCOMPARE(p.samples.count, 0);
    QCOMPARE(p.samples.k.size(), size_t(1));
    QCOMPARE(p.samples.k[0], 0.0);
}

void TestOptics::curvesAtZero() {
    PlotParameters p = sampledAt({0.0});
    cal_sin(p.samples, 0);
    cal_cos(p.samples, 0);
    cal_ef(p.samples);
    cal_es(p.samples, 0);
    // At k = 0 the phase is 0, so sin is 0 and cos is 1, and both envelopes are exactly 1.
    QCOMPARE(p.samples.sin[0], 0.0);
    QCOMPARE(p.samples.cos[0], 1.0);
    QCOMPARE(p.samples.ef[0], 1.0);
    QCOMPARE(p.samples.es[0], 1.0);
}

void TestOptics::curvesAtWorkedFrequencies() {
    PlotParameters p = sampledAt({0.1, 0.2});
    cal_sin(p.samples, 0);
    cal_cos(p.samples, 0);
    cal_ef(p.samples);
    cal_es(p.samples, 0);
    // Worked from the closed form at k 0.1: l k = 0.002508, C3 term 1.2e7 * (l k)^4 / 4 =
    // 1.187e-4, defocus term 500 * (l k)^2 / 2 = 1.5725e-3, difference -1.4538e-3, times 2 pi /
    // 0.02508 = 250.53 gives -0.3642.
    QCOMPARE(std::sin(-0.36421963855015116), p.samples.sin[0]);
    QCOMPARE(std::cos(-0.36421963855015116), p.samples.cos[0]);
    QCOMPARE(p.samples.sin[1], -0.8912280393446389);
    QCOMPARE(p.samples.cos[1], 0.4535554893129514);
    // At k 0.2 the same steps give 1.899e-3 - 6.290e-3 = -4.391e-3, times 250.53 = -1.1000.
    QCOMPARE(chi(p, 1), -1.1000455916804979);
    QCOMPARE(p.samples.ef[1], 0.9977675995604027);
    QCOMPARE(p.samples.es[1], 0.9961352007158869);
}

void TestOptics::fifthOrderTerms_data() {
    QTest::addColumn<double>("c5"); // mm
    QTest::addColumn<double>("k");  // /Angstrom
    QTest::newRow("C5 0.5 m, k 0.2") << 500.0 << 0.2;
    QTest::newRow("C5 1 m, k 0.3") << 1000.0 << 0.3;
    QTest::newRow("C5 -2 m, k 0.25") << -2000.0 << 0.25;
}

void TestOptics::fifthOrderTerms() {
    // The phase shift and Es with a C5, against their closed forms:
    // chi = 2 pi / l (C5 l^6 k^6 / 6 + C3 l^4 k^4 / 4 - Z l^2 k^2 / 2),
    // Es = exp(-(pi q)^2 (C5 l^5 k^5 + C3 l^3 k^3 - Z l k)^2).
    QFETCH(double, c5);
    QFETCH(double, k);
    PlotParameters p = laidOutWorkedSet();
    p.c5Mm = c5;
    p.samples.inputs = curveInputs(p);
    p.samples.k = {k};
    cal_sin(p.samples, 0);
    cal_cos(p.samples, 0);
    cal_es(p.samples, 0);
    // C5 is entered in mm and becomes Angstrom through the factor 1e7, as C3's 1.2 mm becomes
    // 1.2e7.
    const double l = 0.02508, cs = 1.2e7, cs5 = c5 * 1e7, z = 500, q = 0.5 / 0.02508 / 1000;
    const double chi =
        2 * M_PI / l *
        (cs5 * std::pow(l * k, 6) / 6 + cs * std::pow(l * k, 4) / 4 - z * std::pow(l * k, 2) / 2);
    const auto esWith = [&](double c) {
        return std::exp(-std::pow(M_PI * q, 2) *
                        std::pow(c * std::pow(l * k, 5) + cs * std::pow(l * k, 3) - z * l * k, 2));
    };
    const double es = esWith(cs5);
    QVERIFY(qAbs(p.samples.sin[0] - std::sin(chi)) < 1e-9);
    QVERIFY(qAbs(p.samples.cos[0] - std::cos(chi)) < 1e-9);
    // The Es tolerance is relative once Es is above 1 and absolute below it.
    QVERIFY2(qAbs(p.samples.es[0] - es) < 1e-12 * qMax(1.0, es),
             qPrintable(QStringLiteral("Es %1, expected %2").arg(p.samples.es[0]).arg(es)));
    QVERIFY(qAbs(es - esWith(0)) > 1e-4); // the C5 term is large enough to show
}

void TestOptics::signSettingNegatesDefocus() {
    PlotParameters plus = sampledAt({0.05, 0.1, 0.2, 0.3});
    PlotParameters minus = plus;
    // Negating z here and passing sign 1 below must reproduce the sign 0 curves exactly, so sign 1
    // acts as a negated defocus inside every cal_ function.
    minus.samples.inputs.z = -plus.samples.inputs.z;
    cal_sin(plus.samples, 0);
    cal_cos(plus.samples, 0);
    cal_ef(plus.samples);
    cal_es(plus.samples, 0);
    cal_sin(minus.samples, 1);
    cal_cos(minus.samples, 1);
    cal_ef(minus.samples);
    cal_es(minus.samples, 1);
    QCOMPARE(minus.samples.sin, plus.samples.sin);
    QCOMPARE(minus.samples.cos, plus.samples.cos);
    QCOMPARE(minus.samples.ef, plus.samples.ef);
    QCOMPARE(minus.samples.es, plus.samples.es);
}

void TestOptics::seriesAndEnvelopes_data() {
    QTest::addColumn<bool>("sin");
    QTest::addColumn<bool>("cos");
    QTest::addColumn<bool>("env");
    QTest::addColumn<bool>("ef");
    QTest::addColumn<bool>("es");
    QTest::addColumn<QString>("drawn"); // series letter and whether damped (d) or not (u)
    QTest::newRow("all, both envelopes") << true << true << true << true << true << "Sd Cd Ed";
    // With envelopes off, Ef is ignored even when selected, so sine and cosine are drawn undamped.
    QTest::newRow("env off ignores Ef") << true << true << false << true << false << "Su Cu";
    // An envelope with neither Ef nor Es selected is the constant 1.
    QTest::newRow("env alone is constant 1") << true << false << true << false << false << "Su E1";
    QTest::newRow("cos with Es") << false << true << true << false << true << "Cd Ed";
    QTest::newRow("envelope only") << false << false << true << true << false << "Ed";
}

void TestOptics::seriesAndEnvelopes() {
    QFETCH(bool, sin);
    QFETCH(bool, cos);
    QFETCH(bool, env);
    QFETCH(bool, ef);
    QFETCH(bool, es);
    QFETCH(QString, drawn);
    PlotParameters p = laidOutWorkedSet();
    std::tie(p.showSin, p.showCos, p.showEnvelopes, p.withEf, p.withEs) =
        std::tie(sin, cos, env, ef, es);
    QVERIFY(sampleCurves(p, 700, 0, p.samples));
    const size_t i = 400; // a frequency where every envelope is clearly below 1
    QStringList seen;
    for (Series s : shownSeries(p)) {
        const std::vector<double> value = seriesValues(p, p.samples, s);
        double undamped = 1.0;
        QString letter = QStringLiteral("E");
        if (s == Series::Sin) {
            undamped = p.samples.sin[i];
            letter = QStringLiteral("S");
        } else if (s == Series::Cos) {
            undamped = p.samples.cos[i];
            letter = QStringLiteral("C");
        }
        double factor = 1.0;
        // The expected damping multiplies in Ef and Es only when envelopes are shown, mirroring
        // the rows above.
        if (env && ef)
            factor *= p.samples.ef[i];
        if (env && es)
            factor *= p.samples.es[i];
        // The drawn value must be exactly the undamped curve times the factor; for the envelope
        // series the undamped value is 1.
        QCOMPARE(value[i], undamped * factor);
        // An envelope with no damping factor is recorded as E1; everything else as damped or
        // undamped by whether the factor fell below 1.
        if (s == Series::Envelope && factor == 1.0)
            seen << letter + QStringLiteral("1");
        else
            seen << letter + (factor < 1.0 ? QStringLiteral("d") : QStringLiteral("u"));
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), drawn);
    // The series hold the curves cal_sin and cal_cos compute one at a time.
    PlotParameters alone = p;
    cal_sin(alone.samples, 0);
    cal_cos(alone.samples, 0);
    // Series values and separately computed curves must agree to 1e-15 at every sample.
    for (size_t k = 0; k < p.samples.k.size(); ++k) {
        if (sin)
            QVERIFY(std::abs(p.samples.sin[k] - alone.samples.sin[k]) < 1e-15);
        if (cos)
            QVERIFY(std::abs(p.samples.cos[k] - alone.samples.cos[k]) < 1e-15);
    }
}

// Runs under a core application with no GUI, since only values are computed here.
QTEST_GUILESS_MAIN(TestOptics)
#include "tst_optics.moc"
