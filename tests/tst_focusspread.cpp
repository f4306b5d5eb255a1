// The defocus spread computed from Cc, the energy spread and the voltage and current ripples.
#include "FocusSpread.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace aberly;

// Registers FocusSpreadInputs with Qt's meta-type system. This lets it be a QTest data column and
// be read back with QFETCH. Without it, addColumn<FocusSpreadInputs> and QFETCH would not compile.
Q_DECLARE_METATYPE(aberly::FocusSpreadInputs)

namespace {

// 300 kV, Cc 2.7 mm, dE 0.8 eV, dV/V 0.07 ppm, dI/I 0.1 ppm, all FWHM.
FocusSpreadInputs workedInputs() {
    // fwhm is left at its default here; the rows that want widths read as sigma set it to false
    // afterwards.
    FocusSpreadInputs in;
    in.ccMm = 2.7;
    in.kilovolts = 300;
    in.energyEv = 0.8;
    in.voltageRel = 0.07e-6;
    in.currentRel = 0.1e-6;
    return in;
}

// Starts from the worked inputs and zeroes every spread term except the one term points to; Cc and
// the voltage stay. For example, only(&energyEv) keeps 0.8 eV and sets both ripples to 0.
FocusSpreadInputs only(double FocusSpreadInputs::*term) {
    FocusSpreadInputs in = workedInputs();
    // Compares pointers to members, so the member is matched by identity, not by its value.
    for (auto t : {&FocusSpreadInputs::energyEv, &FocusSpreadInputs::voltageRel,
                   &FocusSpreadInputs::currentRel})
        if (t != term)
            in.*t = 0;
    return in;
}

// Non-finite values for the bad-input rows; constexpr so they can sit in the constant tables of
// badInputs_data.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

class TestFocusSpread : public QObject {
    Q_OBJECT
private slots:
    void kappa();
    void spreads_data();
    void spreads();
    void sigmaInputsMatchTheirFwhm();
    void badInputs_data();
    void badInputs();
};

void TestFocusSpread::kappa() {
    // Rounding to six decimals first means the comparison depends only on the digits written,
    // 1.226929 at 300 kV.
    QCOMPARE(std::round(focusSpreadKappa(300) * 1e6) / 1e6, 1.226929);
    // With CODATA 2018's rest energy, 510.99895 keV, the one the wavelength takes too (510.999
    // would give 1.4945603309202087).
    QVERIFY(std::fabs(focusSpreadKappa(1000) - 1.494560355379202) < 1e-14);
    // kappa itself takes 0 kV and gives 1, although focusSpreadInputError rejects a voltage of 0
    // for the spread functions.
    QCOMPARE(focusSpreadKappa(0), 1.0);
}

// sigma of the defocus and Aberly's defocus spread, in Angstrom, to the figures worked by hand.
void TestFocusSpread::spreads_data() {
    // sigma and spread are in Angstrom; tolerance is the absolute difference allowed for both.
    QTest::addColumn<FocusSpreadInputs>("in");
    QTest::addColumn<double>("sigma");
    QTest::addColumn<double>("spread");
    QTest::addColumn<double>("tolerance");

    // The three single-term rows add in quadrature to this one: 37.5141² + 0.98474² + 2.29317² ≈
    // 1413.54, whose root is 37.597. In every row the spread is √2 times sigma, for example 53.170
    // / 37.597 ≈ 1.4142.
    QTest::newRow("worked value") << workedInputs() << 37.597 << 53.170 << 0.0005;
    QTest::newRow("energy spread alone")
        << only(&FocusSpreadInputs::energyEv) << 37.5141 << 53.0529 << 0.0005;
    QTest::newRow("voltage ripple alone")
        << only(&FocusSpreadInputs::voltageRel) << 0.98474 << 1.39264 << 0.00005;
    QTest::newRow("current ripple alone (no kappa)")
        << only(&FocusSpreadInputs::currentRel) << 2.29317 << 3.24303 << 0.00005;

    FocusSpreadInputs sigma200;
    sigma200.ccMm = 1.4;
    sigma200.kilovolts = 200;
    sigma200.energyEv = 0.6;
    sigma200.fwhm = false;
    // With fwhm false, 0.6 eV is read as a sigma width rather than a FWHM.
    QTest::newRow("200 kV, energy spread as sigma") << sigma200 << 48.8740 << 69.1183 << 0.0005;

    FocusSpreadInputs none = workedInputs();
    none.energyEv = none.voltageRel = none.currentRel = 0;
    // Zero tolerance: with no spread term, or with Cc at 0 in the row below, both results must be
    // exactly 0.
    QTest::newRow("no spread at all") << none << 0.0 << 0.0 << 0.0;
    FocusSpreadInputs noCc = workedInputs();
    noCc.ccMm = 0;
    QTest::newRow("no Cc") << noCc << 0.0 << 0.0 << 0.0;
}

void TestFocusSpread::spreads() {
    QFETCH(FocusSpreadInputs, in);
    QFETCH(double, sigma);
    QFETCH(double, spread);
    QFETCH(double, tolerance);
    // Each row must first pass the input check, so a row can't quietly test a rejected input.
    QVERIFY(focusSpreadInputError(in).isEmpty());
    const double s = focusSpreadSigma(in);
    const double d = defocusSpreadFromCc(in);
    // On failure the message prints the computed value to 10 significant digits, the number to set
    // against the expected one.
    QVERIFY2(std::abs(s - sigma) <= tolerance, qPrintable(QString::number(s, 'g', 10)));
    QVERIFY2(std::abs(d - spread) <= tolerance, qPrintable(QString::number(d, 'g', 10)));
}

// Widths given as sigma give what their FWHM (2 sqrt(2 ln 2) = 2.354820 times larger) gives.
void TestFocusSpread::sigmaInputsMatchTheirFwhm() {
    const FocusSpreadInputs fwhm = workedInputs();
    FocusSpreadInputs sigma = fwhm;
    sigma.fwhm = false;
    for (auto t : {&FocusSpreadInputs::energyEv, &FocusSpreadInputs::voltageRel,
                   &FocusSpreadInputs::currentRel})
        sigma.*t /= 2.354820;
    // Dividing each width by 2.354820 and reading it as a sigma brings back the worked FWHM
    // result, 37.597.
    QVERIFY(std::abs(focusSpreadSigma(sigma) - 37.597) < 0.0005);
    // The same numbers read as sigma are 2.354820 times wider than read as FWHM.
    FocusSpreadInputs asSigma = fwhm;
    asSigma.fwhm = false;
    // 53.170 × 2.354820 ≈ 125.206 Angstrom; the tolerance is widened to 0.001 for the larger
    // value.
    QVERIFY(std::abs(defocusSpreadFromCc(asSigma) - 53.170 * 2.354820) < 0.001);
}

void TestFocusSpread::badInputs_data() {
    QTest::addColumn<FocusSpreadInputs>("in");
    QTest::addColumn<QString>("message");

    // field is the row-tag prefix; name is how the error message names the member.
    const struct {
        const char* field;
        double FocusSpreadInputs::*member;
        const char* name;
    } fields[] = {{"cc", &FocusSpreadInputs::ccMm, "Cc"},
                  {"dE", &FocusSpreadInputs::energyEv, "the energy spread"},
                  {"dV", &FocusSpreadInputs::voltageRel, "the high-voltage ripple"},
                  {"dI", &FocusSpreadInputs::currentRel, "the objective current ripple"}};
    // text is how the message prints each value, so "dE NaN" expects "the energy spread must be a
    // finite number, 0 or more, not nan".
    const struct {
        const char* tag;
        double value;
        const char* text;
    } values[] = {{"negative", -0.5, "-0.5"}, {"NaN", kNaN, "nan"}, {"infinite", kInf, "inf"}};
    // 4 fields × 3 values give 12 rows. Each row changes one member of otherwise valid inputs, so
    // the message can come only from that member.
    for (const auto& f : fields)
        for (const auto& v : values) {
            FocusSpreadInputs in = workedInputs();
            in.*f.member = v.value;
            QTest::addRow("%s %s", f.field, v.tag)
                << in
                << QStringLiteral("%1 must be a finite number, 0 or more, not %2")
                       .arg(QLatin1String(f.name), QLatin1String(v.text));
        }
    // The voltage has its own rule: it must be above 0. So 0 is rejected here, while 0 is accepted
    // for the other four members.
    for (const auto& v :
         {std::pair<double, const char*>{0, "0"}, {-300, "-300"}, {kNaN, "nan"}, {kInf, "inf"}}) {
        FocusSpreadInputs in = workedInputs();
        in.kilovolts = v.first;
        QTest::addRow("voltage %s", v.second)
            << in
            << QStringLiteral("the voltage must be a finite number above 0, not %1")
                   .arg(QLatin1String(v.second));
    }
}

void TestFocusSpread::badInputs() {
    QFETCH(FocusSpreadInputs, in);
    QFETCH(QString, message);
    QCOMPARE(focusSpreadInputError(in), message);
    // A rejected input makes both calculations return NaN, not a number that could be mistaken for
    // a result.
    QVERIFY(std::isnan(focusSpreadSigma(in)));
    QVERIFY(std::isnan(defocusSpreadFromCc(in)));
}

// No QApplication is built, as these tests only call the calculation functions.
QTEST_APPLESS_MAIN(TestFocusSpread)
#include "tst_focusspread.moc"
