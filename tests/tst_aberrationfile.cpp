// The corrected-lens aberrations and the focus spread from Cc: how a graph computes with them
// and how the sixth line of a parameter file keeps them, exactly, under either name and unit.
#include "AberrationLine.h"
#include "CtfCurves.h"
#include "CtfFile.h"
#include "DefaultSet.h"
#include "ParameterDocument.h"
#include "ParameterTransfer.h"
#include "TextFormat.h"
#include "ThonInputs.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace aberly;

// Registers Aberration with Qt's meta-type system, which QTest::addColumn and QFETCH need before a
// row identifier can travel through a data table.
Q_DECLARE_METATYPE(aberly::Aberration)

namespace {

// Reads one row of a form's corrector, so the tests compare a magnitude and an azimuth the same
// way whether the form was built here or read by a document.
CorrectorAberrations::Value valueOf(const ParameterForm& f, Aberration a) {
    return f.corrector[a];
}

// The sixth line of a saved form (empty when there is none).
QString sixthLine(const ParameterForm& f) {
    // When the written text ends in a newline, it splits into one more part than it has lines. A
    // file of six lines gives seven parts, and lines[5] is the sixth; five lines give six parts,
    // and the result is empty.
    const QStringList lines = writeCtfText(f, LineStyles()).text.split(QLatin1Char('\n'));
    return lines.size() > 6 ? lines[5] : QString();
}

// The default file's text with a sixth line.
QString withSixthLine(const QString& line) {
    // Starting from the default form keeps every other line as the default file has it, so whether
    // a read is taken or refused turns on the appended line alone.
    ParameterForm f = defaultForm();
    f.txtBfactor = FormValue::typed(QStringLiteral("25")); // so that line 5 is there
    return writeCtfText(f, LineStyles()).text + line + QLatin1Char('\n');
}

// A magnitude somewhere in a row's range with all 53 bits in use: from 1e-3 of the range's top
// to the top, spread over the decades.
double randomMagnitude(QRandomGenerator& g, const AberrationRow& row) {
    // The row's maximum is in the row's own unit; multiplied by that unit's size in Angstrom, it
    // becomes the largest magnitude the row takes. C21's 100000 nm gives 1e6 A.
    const double top = row.maximum * aberrationUnitAngstrom(row.unit, true);
    // generateDouble lies in [0, 1), so the factor 10^(-3u) runs from 1 down to just above 1e-3,
    // with each decade equally likely. For C21 a draw of 0.5 gives 1e6 / 10^1.5, about 31623 A.
    return top * std::pow(10.0, -3.0 * g.generateDouble());
}

} // namespace

// Each slot with a _data twin runs once for each row that twin adds, and QFETCH reads that row's
// columns back; the other slots run once.
class TestAberrationFile : public QObject {
    Q_OBJECT
private slots:
    void graphComputesWithTheCorrectorRows_data();
    void graphComputesWithTheCorrectorRows();
    void defocusSpreadFromCc_data();
    void defocusSpreadFromCc();
    void transferKeepsTheValues();
    void directionTakesTheEvenPartAndTheWholeGradient_data();
    void directionTakesTheEvenPartAndTheWholeGradient();
    void everyRowRoundTripsExactly_data();
    void everyRowRoundTripsExactly();
    void focusSpreadRoundTripsExactly_data();
    void focusSpreadRoundTripsExactly();
    void namesUnitsAndOrderRead_data();
    void namesUnitsAndOrderRead();
    void malformedTokensAreRefused_data();
    void malformedTokensAreRefused();
    void fileWithoutTheLineClearsTheValues();
    void aClearedRowIsNotWritten();
    void rangesAreChecked();
};

void TestAberrationFile::graphComputesWithTheCorrectorRows_data() {
    // The same graph is checked in both length units, since the corrector rows are held in
    // Angstrom while the plot's other lengths follow the unit setting.
    QTest::addColumn<bool>("angstrom");
    QTest::newRow("Angstrom") << true;
    QTest::newRow("nm") << false;
}

void TestAberrationFile::graphComputesWithTheCorrectorRows() {
    QFETCH(bool, angstrom);
    PlotParameters p = defaultSet();
    // For nanometres, every length of the plot is given in nm and the wavelength is divided by
    // ten, so the plot describes the same lens in the other unit.
    if (!angstrom) {
        p.units.angstrom = false;
        p.defocus = 50;
        p.defocusSpread = 3;
        p.beamConvergence = 0.1;
        p.wavelength /= 10;
        p.frequencyRange = 5;
    }
    // The corrector holds Angstrom whatever the plot's unit, with azimuths in degrees.
    p.corrector[Aberration::C23] = {350, 80};  // 35 nm
    p.corrector[Aberration::C21] = {1200, 15}; // 120 nm
    p.corrector[Aberration::C56] = {2e7, 30};  // 2 mm
    const CurveInputs c = curveInputs(p);
    // perAngstrom is the plot's length unit per Angstrom: 1 for Angstrom and 0.1 for nm. So 350 A
    // becomes 35 nm in the expected set.
    const double perAngstrom = angstrom ? 1 : 0.1;
    // The expected phase is built apart from the code under test: the curve inputs' cs, cs5 and z,
    // then the three corrector rows in the plot's unit with their azimuths turned into radians.
    AberrationSet expected = AberrationSet::fromPlotValues(c.cs, c.cs5, c.z, 0, 0, 0);
    expected.set(Aberration::C23, 350 * perAngstrom, 80 * M_PI / 180);
    expected.set(Aberration::C21, 1200 * perAngstrom, 15 * M_PI / 180);
    expected.set(Aberration::C56, 2e7 * perAngstrom, 30 * M_PI / 180);
    const PhaseFunction want(c.lamda, expected);
    const PhaseFunction got = phaseFunction(c, 0);
    // The Thon-ring path builds its phase function from its own inputs; it must agree with the
    // expected phase at every point, just as the curves' phase function must.
    const PhaseFunction thon = thonPhase(thonInputs(p, 0));
    for (const auto& [kx, ky] : {std::pair{0.3, 0.1}, {-0.2, 0.25}, {0.05, -0.4}}) {
        // Frequencies are given per Angstrom and divided by perAngstrom, so 0.3 per Angstrom
        // becomes 3 per nm, and each point is the same physical frequency in both runs.
        const double kxs = kx / perAngstrom, kys = ky / perAngstrom;
        // A phase of more than 0.1 rad at each point makes the comparison test the aberrations,
        // not values near zero.
        QVERIFY(std::fabs(want.chi(kxs, kys)) > 0.1);
        QCOMPARE(got.chi(kxs, kys), want.chi(kxs, kys));
        QCOMPARE(thon.chi(kxs, kys), want.chi(kxs, kys));
    }
}

void TestAberrationFile::defocusSpreadFromCc_data() {
    QTest::addColumn<bool>("angstrom");
    QTest::addColumn<double>("spread"); // in the plot's length unit
    // 53.170 A and 5.3170 nm are one spread in the two units, from the inputs worked in the test
    // below.
    QTest::newRow("Angstrom") << true << 53.170;
    QTest::newRow("nm") << false << 5.3170;
}

void TestAberrationFile::defocusSpreadFromCc() {
    // The worked value: 300 kV, Cc 2.7 mm, dE 0.8 eV, dV/V 0.07 ppm, dI/I 0.1 ppm, all FWHM.
    QFETCH(bool, angstrom);
    QFETCH(double, spread);
    PlotParameters p = defaultSet();
    p.units.angstrom = angstrom;
    p.voltageKv = 300;
    p.defocusSpread = 30;
    // The inputs are, in order: Cc in mm, a zero, the energy spread in eV, the relative voltage
    // and current ripples, and whether these are full widths at half maximum.
    p.focusSpread.inputs = {2.7, 0, 0.8, 0.07e-6, 0.1e-6, true};
    QCOMPARE(curveInputs(p).del, 30.0); // not chosen: the entered spread
    // Only with fromCc set does curveInputs take the spread from these inputs, in place of the
    // entered 30.
    p.focusSpread.fromCc = true;
    const double del = curveInputs(p).del;
    // A relative tolerance of 5e-4 fits the figures the expected value is given to: for 53.170 it
    // allows about 53.143 to 53.197.
    QVERIFY2(std::fabs(del - spread) < 5e-4 * spread, qPrintable(QString::number(del)));
    // The Thon-ring inputs must carry the very spread that the curves use.
    QCOMPARE(thonInputs(p, 0).defocusSpread, del);
    // Bad inputs are a sentence, not a NaN curve.
    p.focusSpread.inputs.energyEv = -1;
    QVERIFY(ParameterDocument::valuesRefusal(p).contains(QLatin1String("energy spread")));
    p.focusSpread.inputs.energyEv = 0.8;
    p.focusSpread.inputs.ccMm = 1e305; // finite, but not the spread it gives
    QVERIFY(ParameterDocument::valuesRefusal(p).contains(QLatin1String("too large")));
}

void TestAberrationFile::transferKeepsTheValues() {
    // Capture copies a form into a plot record, and restore writes a record back into a form; both
    // directions must keep the corrector and the focus-spread setting whole.
    ParameterForm f = defaultForm();
    f.corrector[Aberration::C34] = {1.5e4, 45};
    f.focusSpread.fromCc = true;
    // Full widths are off here, so the inputs are read as standard deviations. The spread in use
    // then lies far from the entered 30, which the difference check below relies on.
    f.focusSpread.inputs = {2.7, 0, 0.8, 0.07e-6, 0.1e-6, false};
    PlotParameters rec;
    captureForm(f, rec);
    QVERIFY(rec.corrector == f.corrector);
    QVERIFY(rec.focusSpread == f.focusSpread);
    ParameterForm back = defaultForm();
    restoreForm(rec, back);
    QVERIFY(back.corrector == f.corrector);
    QVERIFY(back.focusSpread == f.focusSpread);
    // The spread field shows the spread in use to four figures, the exact number behind it.
    const double inUse = defocusSpreadInUse(rec);
    // If the spread in use were near 30, a restore that kept the entered value instead would pass
    // unnoticed.
    QVERIFY(std::fabs(inUse - 30) > 1);
    // The field keeps the exact number while showing a four-figure text, and reading that text
    // back lands within 5e-4 of it.
    QCOMPARE(back.txtDefocS.value(), inUse);
    QCOMPARE(back.txtDefocS.text(), FourFigureText(inUse));
    QVERIFY2(std::fabs(Val(back.txtDefocS.text()) - inUse) < 5e-4 * inUse,
             qPrintable(back.txtDefocS.text()));
}

void TestAberrationFile::directionTakesTheEvenPartAndTheWholeGradient_data() {
    QTest::addColumn<Aberration>("row");
    QTest::addColumn<double>("magnitude"); // Angstrom
    QTest::addColumn<bool>("odd");         // drops out of the curves along a direction
    // A fifth of the row's range, or more where that turns the phase by less than a radian at
    // the largest frequency the test takes.
    const CurveInputs p = curveInputs(defaultSet());
    // alpha is lambda times 0.31, the scattering angle at the largest frequency in the test's
    // list.
    const double alpha = p.lamda * 0.31;
    for (const AberrationRow& row : aberrationTable()) {
        // radian is the magnitude at which a row of order n turns the phase by one radian at
        // alpha. It solves (2 pi / lambda) C alpha^(n+1) / (n+1) = 1 for C.
        const double radian =
            (row.order + 1) / (2 * M_PI / p.lamda * std::pow(alpha, row.order + 1));
        if (CorrectorAberrations::isCorrectorRow(row.id))
            QTest::addRow("%s", row.name)
                << row.id
                << std::max(0.2 * row.maximum * aberrationUnitAngstrom(row.unit, true), radian)
                << (row.symmetry % 2 == 1);
    }
}

void TestAberrationFile::directionTakesTheEvenPartAndTheWholeGradient() {
    QFETCH(Aberration, row);
    QFETCH(double, magnitude);
    QFETCH(bool, odd);
    PlotParameters p = defaultSet();
    // The curves run along 47 degrees, with an astigmatism at 20 degrees, so the direction chosen
    // matters to the phase and its gradient.
    p.beamConvergence = 0.05;
    p.astigmatism = 300;
    p.astigmatismAzimuthDeg = 20;
    p.curvesAlongAzimuth = true;
    p.curveAzimuthDeg = 47;
    p.corrector[row] = {magnitude, 10};
    const CurveInputs c = curveInputs(p);
    // The frequencies end at 0.31, the frequency the data's magnitudes were sized for.
    const double k[] = {0.05, 0.11, 0.23, 0.31};
    double sin[4], cos[4], ef[4], es[4], eb[4];
    // curvesAt fills five arrays at the four frequencies. ef and eb are written again by the
    // second call, since only sin and es are compared.
    curvesAt(c, 0, k, 4, {sin, cos, ef, es, eb});
    // The same lens without the row, and the phase function itself.
    CurveInputs without = c;
    // Clearing the corrector gives the same lens without the row. It is the baseline for how far
    // the row moves the sine curve.
    without.corrector = {};
    double sin0[4], cos0[4], es0[4];
    curvesAt(without, 0, k, 4, {sin0, cos0, ef, es0, eb});
    const PhaseFunction f = phaseFunction(c, 0);
    const double theta = 47 * M_PI / 180;
    double change = 0; // what the row does to the curve
    for (int i = 0; i < 4; ++i) {
        const double kx = k[i] * std::cos(theta), ky = k[i] * std::sin(theta);
        // The even part of chi, the mean of chi at k and -k, is what the sine curve must follow
        // along the direction; terms of odd symmetry cancel in it.
        const double even = 0.5 * (f.chi(kx, ky) + f.chi(-kx, -ky));
        QVERIFY(std::fabs(sin[i] - std::sin(even)) < 1e-12);
        change = std::max(change, std::fabs(sin[i] - sin0[i]));
        // Es from the gradient of chi by central differences, both of its parts.
        const double h = 1e-6;
        const double gx = (f.chi(kx + h, ky) - f.chi(kx - h, ky)) / (2 * h);
        const double gy = (f.chi(kx, ky + h) - f.chi(kx, ky - h)) / (2 * h);
        // Es is expected as exp(-(q/2)^2 |grad chi|^2). Odd terms count in the gradient, so an odd
        // row that leaves the sine curve alone still enters Es.
        const double want = std::exp(-std::pow(c.q / 2, 2) * (gx * gx + gy * gy));
        QVERIFY2(std::fabs(es[i] - want) < 1e-6 * want + 1e-12,
                 qPrintable(QStringLiteral("Es %1, want %2").arg(es[i]).arg(want)));
    }
    // An odd row must leave the sine curve as it was, to 1e-12; an even one must move it by more
    // than 1e-3 at one of the four frequencies at least.
    if (odd)
        QVERIFY(change < 1e-12);
    else
        QVERIFY(change > 1e-3);
}

void TestAberrationFile::everyRowRoundTripsExactly_data() {
    QTest::addColumn<Aberration>("row");
    QTest::addColumn<double>("magnitude"); // Angstrom
    QTest::addColumn<double>("azimuth");   // degrees
    QTest::addColumn<QString>("unit");     // the unit the line writes the row in; empty: any
    QTest::addColumn<QString>("written");  // the number the line holds; empty: any
    // A fixed seed makes the random rows the same on every run, so a failing row can be run again
    // by name.
    QRandomGenerator g(2212);
    for (const AberrationRow& row : aberrationTable()) {
        if (!CorrectorAberrations::isCorrectorRow(row.id))
            continue;
        const QString unit = QString::fromLatin1(aberrationUnitName(row.unit, true));
        const double perUnit = aberrationUnitAngstrom(row.unit, true);
        // As the window gives them: a decimal typed in the row's unit, converted; the line
        // writes what was typed (0.007 nm is 0.07 A, and 0.07 / 10 is 0.007000000000000001).
        for (const char* typed :
             {"3", "0.1", "1.7", "0.3", "123.4567", "77.01", "0.0029", "0.007", "0.013"}) {
            // The magnitude is the typed decimal times the unit's size in Angstrom, as the window
            // would store it. The line must write back the typed text itself, not the digits of
            // the product.
            QTest::addRow("%s typed %s", row.name, typed)
                << row.id << QByteArray(typed).toDouble() * perUnit << 22.5 << unit
                << QString::fromLatin1(typed);
        }
        // Azimuth 0 must write no @ part; the test checks this against the token's fourth group.
        QTest::addRow("%s at azimuth 0", row.name) << row.id << 3 * perUnit << 0.0 << unit << "3";
        // Any double at all: in the row's unit where a decimal gives it back, else in Angstrom.
        for (int i = 0; i < 3; ++i) {
            // Random rows leave the unit and the number open, so only the exact read-back and the
            // shortest-number check apply to them.
            QTest::addRow("%s any %d", row.name, i)
                << row.id << randomMagnitude(g, row) << 360 * g.generateDouble() << QString()
                << QString();
        }
        // The smallest positive double, 5e-324 A, comes with a tiny nonzero azimuth. The line must
        // write it in Angstrom as 5e-324, and the azimuth still needs its @ part.
        QTest::addRow("%s smallest", row.name) << row.id << 5e-324 << 1e-300 << "A"
                                               << "5e-324";
    }
}

void TestAberrationFile::everyRowRoundTripsExactly() {
    QFETCH(Aberration, row);
    QFETCH(double, magnitude);
    QFETCH(double, azimuth);
    QFETCH(QString, unit);
    QFETCH(QString, written);
    ParameterForm f = defaultForm();
    f.corrector[row] = {magnitude, azimuth};
    const QString line = sixthLine(f);
    const QString name = QString::fromLatin1(aberrationRow(row).name);
    // The pattern allows a single token before the ending, since only one row is set. Group 2 is
    // the number, group 3 the unit, and group 4 the optional azimuth.
    static const QRegularExpression token(
        QStringLiteral("^(\\w+)=([-+.0-9e]+)(A|nm|um|mm)(@[-+.0-9e]+)? Aberrations$"));
    const QRegularExpressionMatch m = token.match(line);
    QVERIFY2(m.hasMatch(), qPrintable(line));
    QCOMPARE(m.captured(1), name);
    if (!unit.isEmpty())
        QCOMPARE(m.captured(3), unit);
    // The @ part is there exactly when the azimuth is not zero.
    QCOMPARE(m.captured(4).isEmpty(), azimuth == 0);
    if (!written.isEmpty())
        QCOMPARE(m.captured(2), written);
    // A fresh document reads the whole written text; an empty answer from readText means it was
    // taken without complaint.
    ParameterDocument document;
    QCOMPARE(document.readText(writeCtfText(f, LineStyles()).text), QString());
    QCOMPARE(valueOf(document.form(), row).magnitude, magnitude);
    QCOMPARE(valueOf(document.form(), row).azimuthDeg, azimuth);
    // Beyond the one row, the whole corrector read back must equal the form's, so the read set no
    // other row.
    QVERIFY(document.form().corrector == f.corrector);
    // The number is the shortest that reads back: one significant figure fewer does not.
    const QString number = m.captured(2);
    // The number is in Angstrom or in the row's own unit, and that unit's size in Angstrom turns
    // the shortened number back into a magnitude.
    const double perUnit = m.captured(3) == QLatin1String("A")
                               ? 1.0
                               : aberrationUnitAngstrom(aberrationRow(row).unit, true);
    // To count significant digits, drop any exponent and the point, then the leading and trailing
    // zeros: "0.0029" leaves "29", two figures.
    QString mantissa = number.section(QLatin1Char('e'), 0, 0).remove(QLatin1Char('.'));
    while (mantissa.startsWith(QLatin1Char('0')))
        mantissa.remove(0, 1);
    while (mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    // With one figure fewer, "0.0029" prints as 0.003, and that times the unit's size must differ
    // from the magnitude. A single figure, as in "3", has nothing shorter to try.
    if (mantissa.size() > 1) {
        const double shorter =
            QString::number(number.toDouble(), 'g', int(mantissa.size()) - 1).toDouble();
        QVERIFY(shorter * perUnit != magnitude);
    }
}

void TestAberrationFile::focusSpreadRoundTripsExactly_data() {
    QTest::addColumn<double>("cc");
    QTest::addColumn<double>("energy");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<double>("current");
    QTest::addColumn<bool>("fwhm");
    QTest::newRow("worked value") << 2.7 << 0.8 << 0.07e-6 << 0.1e-6 << true;
    QTest::newRow("sigma") << 1.4 << 0.3 << 0.0 << 1e-6 << false;
    // All inputs at zero must still be written and read back with fromCc on.
    QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 0.0 << true;
    // Seed 2213 fixes the random rows. Ripples are drawn up to 1e-6, and the width alternates
    // between FWHM and sigma.
    QRandomGenerator g(2213);
    for (int i = 0; i < 6; ++i)
        QTest::addRow("random %d", i)
            << 5 * g.generateDouble() << 2 * g.generateDouble() << 1e-6 * g.generateDouble()
            << 1e-6 * g.generateDouble() << (i % 2 == 0);
}

void TestAberrationFile::focusSpreadRoundTripsExactly() {
    QFETCH(double, cc);
    QFETCH(double, energy);
    QFETCH(double, voltage);
    QFETCH(double, current);
    QFETCH(bool, fwhm);
    ParameterForm f = defaultForm();
    f.focusSpread.fromCc = true;
    f.focusSpread.inputs = {cc, 0, energy, voltage, current, fwhm};
    const QString line = sixthLine(f);
    // The width is written as a word of its own, so it is searched for with a space on each side.
    QVERIFY2(line.contains(fwhm ? QLatin1String(" fwhm ") : QLatin1String(" sigma ")),
             qPrintable(line));
    ParameterDocument document;
    QCOMPARE(document.readText(writeCtfText(f, LineStyles()).text), QString());
    const FocusSpreadSetting& read = document.form().focusSpread;
    // Each input must come back as the number that was written, and the width choice with them.
    QVERIFY(read.fromCc);
    QCOMPARE(read.inputs.ccMm, cc);
    QCOMPARE(read.inputs.energyEv, energy);
    QCOMPARE(read.inputs.voltageRel, voltage);
    QCOMPARE(read.inputs.currentRel, current);
    QCOMPARE(read.inputs.fwhm, fwhm);
}

void TestAberrationFile::namesUnitsAndOrderRead_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<Aberration>("row");
    QTest::addColumn<double>("magnitude"); // Angstrom, Krivanek's
    QTest::addColumn<double>("azimuth");
    // Haider's names are read into Krivanek's rows through their factors: B2=40nm is C21 of 120
    // nm, which is 1200 A.
    QTest::newRow("Krivanek, nm") << "C21=120nm@15 Aberrations" << Aberration::C21 << 1200.0
                                  << 15.0;
    QTest::newRow("Haider B2 is a third of C21")
        << "B2=40nm@15 Aberrations" << Aberration::C21 << 1200.0 << 15.0;
    QTest::newRow("Haider A2 equals C23")
        << "A2=35nm@80 Aberrations" << Aberration::C23 << 350.0 << 80.0;
    // S3 of 2 um is a quarter of C32, so C32 is 8 um, or 8e4 A.
    QTest::newRow("Haider S3 is a quarter of C32")
        << "S3=2um Aberrations" << Aberration::C32 << 8e4 << 0.0;
    // D4 of 1 mm gives C43 of 5 mm, or 5e7 A; the negative azimuth is read as given.
    QTest::newRow("Haider B4, D4 a fifth")
        << "D4=1mm@-30 Aberrations" << Aberration::C43 << 5e7 << -30.0;
    QTest::newRow("Haider S5 a sixth") << "S5=0.5mm Aberrations" << Aberration::C52 << 3e7 << 0.0;
    // A lower-case name is read too: r5 of 1 mm gives C54 of 6 mm, or 6e7 A.
    QTest::newRow("Haider R5 a sixth") << "r5=1mm Aberrations" << Aberration::C54 << 6e7 << 0.0;
    QTest::newRow("lower case, Angstrom")
        << "c34=250A@45 Aberrations" << Aberration::C34 << 250.0 << 45.0;
    QTest::newRow("micro sign") << QString::fromUtf8("C45=1.5\u00B5m@10 Aberrations")
                                << Aberration::C45 << 1.5e4 << 10.0;
    // 1.5e-1 mm is 0.15 mm, or 1.5e6 A, and the azimuth 2e1 is 20 degrees.
    QTest::newRow("exponent") << "C56=1.5e-1mm@2e1 Aberrations" << Aberration::C56 << 1.5e6 << 20.0;
    // Focus-spread tokens and a doubled space may stand on either side of a row's token without
    // changing how it is read.
    QTest::newRow("any order, Cc first")
        << "Cc=2.7mm sigma C41=3um@5 dE=0.8eV  Aberrations" << Aberration::C41 << 3e4 << 5.0;
}

void TestAberrationFile::namesUnitsAndOrderRead() {
    QFETCH(QString, line);
    QFETCH(Aberration, row);
    QFETCH(double, magnitude);
    QFETCH(double, azimuth);
    ParameterDocument document;
    QCOMPARE(document.readText(withSixthLine(line)), QString());
    QCOMPARE(valueOf(document.form(), row).magnitude, magnitude);
    QCOMPARE(valueOf(document.form(), row).azimuthDeg, azimuth);
    // Every row but the one named must be left at zero.
    for (const AberrationRow& other : aberrationTable()) {
        if (other.id != row)
            QCOMPARE(valueOf(document.form(), other.id).magnitude, 0.0);
    }
}

void TestAberrationFile::malformedTokensAreRefused_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("problem"); // how the refusal begins
    // A token's refusal begins with the line and the quoted token. Where the wording after it is
    // not fixed here, the row checks only that beginning.
    const QString token = QStringLiteral("line 6: the token \"%1\" ");
    QTest::newRow("unknown name") << "C22=1nm Aberrations" << token.arg("C22=1nm") + "names no";
    QTest::newRow("no unit") << "C21=120 Aberrations" << token.arg("C21=120") + "is not a length";
    QTest::newRow("unknown unit") << "C21=120pm Aberrations" << token.arg("C21=120pm");
    QTest::newRow("no number") << "C21=nm Aberrations" << token.arg("C21=nm");
    QTest::newRow("two points") << "C21=1.2.3nm Aberrations" << token.arg("C21=1.2.3nm");
    QTest::newRow("infinite") << "C21=infnm Aberrations" << token.arg("C21=infnm");
    QTest::newRow("too large for a double")
        << "C21=1e400nm Aberrations" << token.arg("C21=1e400nm");
    QTest::newRow("azimuth not a number")
        << "C21=1nm@east Aberrations" << token.arg("C21=1nm@east");
    QTest::newRow("empty azimuth") << "C21=1nm@ Aberrations" << token.arg("C21=1nm@");
    // B2 is read into C21, so after C21=3nm it names the same row a second time.
    QTest::newRow("given twice by two names")
        << "C21=3nm B2=1nm Aberrations" << token.arg("B2=1nm") + "gives C21 a second time";
    QTest::newRow("a row of the lines above")
        << "C3=1mm Aberrations" << token.arg("C3=1mm") + "names C3, which the lines above";
    QTest::newRow("no equals sign") << "C21 Aberrations" << token.arg("C21");
    QTest::newRow("empty name") << "=1nm Aberrations" << token.arg("=1nm");
    QTest::newRow("Cc without a length unit") << "Cc=2.7eV Aberrations" << token.arg("Cc=2.7eV");
    QTest::newRow("dE in the wrong unit") << "dE=0.8mm Aberrations" << token.arg("dE=0.8mm");
    QTest::newRow("ripple in percent") << "dV=1% Aberrations" << token.arg("dV=1%");
    QTest::newRow("Cc twice") << "Cc=1mm cc=2mm Aberrations" << token.arg("cc=2mm");
    // With fwhm and sigma both given, it is the second that is refused.
    QTest::newRow("both widths") << "Cc=1mm fwhm sigma Aberrations" << token.arg("sigma");
    // A width word with none of the focus-spread inputs is refused for the line as a whole, not
    // for a token.
    QTest::newRow("width without inputs") << "fwhm Aberrations"
                                          << "line 6: fwhm or sigma";
    // The ending word must be the last token; when it is missing or comes first, the whole line is
    // refused.
    QTest::newRow("no ending") << "C21=1nm"
                               << "line 6: the line does not end in";
    QTest::newRow("ending not last") << "Aberrations C21=1nm"
                                     << "line 6: the line does not end";
}

void TestAberrationFile::malformedTokensAreRefused() {
    QFETCH(QString, line);
    QFETCH(QString, problem);
    // The document starts from a form with C23 set, so a refusal that cleared or replaced the
    // corrector would show.
    ParameterForm before = defaultForm();
    before.corrector[Aberration::C23] = {350, 80};
    ParameterDocument document(before, DisplaySettings());
    const QString said = document.readText(withSixthLine(line));
    QVERIFY2(said.startsWith(problem), qPrintable(said));
    QVERIFY(document.form().corrector == before.corrector); // nothing was changed
    // The document's text must still be the held form's, so a refused read leaves its text
    // untouched too.
    QCOMPARE(document.text().text, writeCtfText(before, LineStyles()).text);
}

void TestAberrationFile::fileWithoutTheLineClearsTheValues() {
    ParameterForm held = defaultForm();
    held.corrector[Aberration::C23] = {350, 80};
    held.focusSpread.fromCc = true;
    ParameterDocument document(held, DisplaySettings());
    // A default file has no sixth line. Reading it must clear the held C23 and turn fromCc off, so
    // a read replaces the corrector rather than merging into it.
    QCOMPARE(document.readText(writeCtfText(defaultForm(), LineStyles()).text), QString());
    QVERIFY(!document.form().corrector.any());
    QVERIFY(!document.form().focusSpread.fromCc);
    // Written again, the document gives back the default text, with no empty sixth line.
    QCOMPARE(document.text().text, writeCtfText(defaultForm(), LineStyles()).text);
}

void TestAberrationFile::aClearedRowIsNotWritten() {
    // C21 cleared in the window keeps its azimuth; a magnitude of 0 is still no aberration.
    ParameterForm f = defaultForm();
    f.corrector[Aberration::C21] = {0, 15};
    // A zero magnitude writes no token, and with nothing else to write there is no sixth line at
    // all.
    QCOMPARE(sixthLine(f), QString());
    QCOMPARE(writeCtfText(f, LineStyles()).text, writeCtfText(defaultForm(), LineStyles()).text);
    f.corrector[Aberration::C34] = {1.5e4, 45};
    // 1.5e4 A is written in the row's unit as 1.5 um, with the azimuth after @.
    QCOMPARE(sixthLine(f), QStringLiteral("C34=1.5um@45 Aberrations"));
    // Read from a file that has one, the row is dropped when the file is written again.
    ParameterDocument document;
    QCOMPARE(
        document.readText(withSixthLine(QStringLiteral("C21=0nm@15 C34=1.5um@45 Aberrations"))),
        QString());
    // The C21 token read at zero is not kept when the line is written.
    QCOMPARE(sixthLine(document.form()), QStringLiteral("C34=1.5um@45 Aberrations"));
}

void TestAberrationFile::rangesAreChecked() {
    PlotParameters p = defaultSet();
    p.corrector[Aberration::C21] = {1e6 + 1, 0}; // 100000.1 nm: past the row's 1e5 nm
    QVERIFY2(
        ParameterDocument::valuesRefusal(p).startsWith(QLatin1String("The C21 is 100000.1 nm")),
        qPrintable(ParameterDocument::valuesRefusal(p)));
    // 1e6 A, which is 100000 nm, is the row's maximum itself and is accepted.
    p.corrector[Aberration::C21] = {1e6, 0};
    QCOMPARE(ParameterDocument::valuesRefusal(p), QString());
    // A NaN fails every comparison, yet it must still be refused with the row named.
    p.corrector[Aberration::C21] = {std::nan(""), 0};
    QVERIFY(ParameterDocument::valuesRefusal(p).contains(QLatin1String("C21")));
}

// QTEST_GUILESS_MAIN runs these tests under a QCoreApplication, as none of them opens a widget.
QTEST_GUILESS_MAIN(TestAberrationFile)
#include "tst_aberrationfile.moc"
