// Capturing the parameter window into a graph's record and writing it back, across units.
#include "CtfCurves.h"
#include "CtfFile.h"
#include "DefaultSet.h"
#include "InputChecks.h"
#include "ParameterTransfer.h"
#include "PlotFromFile.h"
#include "TextFormat.h"
#include "UnitForms.h"
#include "UnitSwitching.h"
#include "Wavelength.h"

#include <QtTest>

using namespace aberly;

namespace {

// The default set with its wavelength, a width with a fraction, no C5 typed and Es off.
ParameterForm angstromForm() {
    ParameterForm f = defaultForm();
    f.windowTitle = QStringLiteral("sample.CTF-CTF");
    f.txtFifthSphAbe = FormValue::typed(QString());
    f.lblWaveLength = QStringLiteral("0.02508");
    f.txtWidth = FormValue::typed(QStringLiteral("500.4"));
    f.chkEs = false;
    f.chkEnvEnabled = true;
    return f;
}

// A set of every kind of value (the extended model's too) in the given units, each value made by
// `value`: from a number, or from a text a person could type.
template <class Make> ParameterForm everyKindOfValue(UnitSetting u, FormValue defocus, Make value) {
    const bool a = u.angstrom;
    ParameterForm f;
    f.windowTitle = QStringLiteral("sample.CTF-CTF");
    f.txtTitle = QStringLiteral("CTF");
    f.setUnits(u);
    f.txtSph = value(1.2);
    f.txtFifthSphAbe = value(0.5);
    f.txtDefocV = defocus;
    f.txtDefocS = value(a ? 30 : 3);
    f.txtBeam = value(u.mrad ? 0.25 : a ? 0.01 : 0.1);
    f.txtAper = value(a ? 0.5 : 5);
    f.txtAcc = value(200);
    f.txtHeight = value(300);
    f.txtWidth = value(500);
    f.txtAmpContrast = value(0.07);
    f.txtPhaseShift = value(90);
    f.txtBfactor = value(a ? 50 : 0.5);
    f.txtAstigAmp = value(a ? 100 : 10);
    f.txtAstigAngle = value(30);
    f.chkSin = f.chkCos = f.chkEnv = f.chkEf = f.chkEs = f.chkEB = true;
    f.chkEnvEnabled = true;
    return f;
}

QStringList recordNumbers(const PlotParameters& p) {
    QStringList n;
    for (double v :
         {p.c3Mm, p.c5Mm, p.defocus, p.defocusSpread, p.beamConvergence, p.frequencyRange,
          p.voltageKv, p.wavelength, p.amplitudeContrast, p.phaseShiftDeg, p.bFactor, p.astigmatism,
          p.astigmatismAzimuthDeg, double(p.plotHeight), double(p.plotWidth)})
        n << Str(v);
    return n;
}

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT
private slots:
    void firstCaptureTakesTheWindowsSetting();
    void firstCaptureClearsADisabledEnvelopeBox();
    void laterCaptureConvertsIntoThePlotsUnits();
    void equalSettingsLeaveEveryValue_data();
    void equalSettingsLeaveEveryValue();
    void drawnFileSavesUnchanged_data();
    void drawnFileSavesUnchanged();
    void unitChangesConvert_data();
    void unitChangesConvert();
    void restoreConvertsIntoTheWindowsUnits();
    void sizesBecomeWholePixels_data();
    void sizesBecomeWholePixels();
    void redrawAfterAUnitChangeTakesTheSameNumbers_data();
    void redrawAfterAUnitChangeTakesTheSameNumbers();
    void curvesUseTheExactWavelength_data();
    void curvesUseTheExactWavelength();
    void numbersOnlyDrawAndSaveAsTyped_data();
    void numbersOnlyDrawAndSaveAsTyped();
    void fieldTextsReadOnceAsTheWindowReadsThem_data();
    void fieldTextsReadOnceAsTheWindowReadsThem();
};

void TestTransfer::firstCaptureTakesTheWindowsSetting() {
    ParameterForm f = angstromForm();
    PlotParameters rec;
    captureForm(f, rec);
    QVERIFY(rec.captured && rec.units.angstrom && !rec.units.mrad);
    QCOMPARE(rec.fileName, QStringLiteral("sample.CTF"));
    QCOMPARE(rec.defocus, 500.0);
    QCOMPARE(rec.c5Mm, 0.0); // an empty C5 enters as 0
    // The wavelength of 200 kV itself, not the label's four figures.
    QCOMPARE(Str(rec.wavelength), QStringLiteral("0.025079340450548007"));
    QVERIFY(rec.showEnvelopes);
    f.windowTitle = QStringLiteral("other.CTF-CTF"); // the caption is set once
    captureForm(f, rec);
    QCOMPARE(rec.fileName, QStringLiteral("sample.CTF"));
}

void TestTransfer::firstCaptureClearsADisabledEnvelopeBox() {
    ParameterForm f = angstromForm();
    f.chkEnvEnabled = false;
    PlotParameters rec;
    captureForm(f, rec);
    QVERIFY(!rec.showEnvelopes);
    QVERIFY(!f.chkEnv);
}

void TestTransfer::laterCaptureConvertsIntoThePlotsUnits() {
    ParameterForm f = angstromForm();
    PlotParameters rec;
    captureForm(f, rec);
    // The window switched to nm: 50 nm is stored as 500 Angstrom in the plot.
    f.setUnits(UnitSetting{false, false});
    f.txtDefocV = FormValue::typed(QStringLiteral("50"));
    f.txtDefocS = FormValue::typed(QStringLiteral("3"));
    f.txtAper = FormValue::typed(QStringLiteral("5"));
    f.lblWaveLength = QStringLiteral("0.002508");
    captureForm(f, rec);
    QVERIFY(rec.units.angstrom);
    QCOMPARE(rec.defocus, 500.0);
    QCOMPARE(rec.defocusSpread, 30.0);
    QCOMPARE(rec.frequencyRange, 0.5);
    QCOMPARE(Str(rec.wavelength), QStringLiteral("0.025079340450548007"));
}

void TestTransfer::equalSettingsLeaveEveryValue_data() {
    QTest::addColumn<bool>("angstrom");
    QTest::addColumn<bool>("mrad");
    QTest::addColumn<QString>("beam");
    QTest::newRow("Angstrom") << true << false << "0.013";
    QTest::newRow("Angstrom, mrad") << true << true << "0.251";
    QTest::newRow("nm") << false << false << "0.1";
    QTest::newRow("nm, mrad") << false << true << "0.251";
}

void TestTransfer::equalSettingsLeaveEveryValue() {
    QFETCH(bool, angstrom);
    QFETCH(bool, mrad);
    QFETCH(QString, beam);
    ParameterForm f = angstromForm();
    f.setUnits(UnitSetting{angstrom, mrad});
    f.lblWaveLength = angstrom ? QStringLiteral("0.02508") : QStringLiteral("0.002508");
    f.txtBeam = FormValue::typed(beam);
    // Values that come back with binary noise from a tenth taken tenfold (or the reverse).
    f.txtSph = FormValue::typed(QStringLiteral("1.1"));
    f.txtDefocV = FormValue::typed(QStringLiteral("13.6"));
    f.txtDefocS = FormValue::typed(QStringLiteral("3.4"));
    f.txtAper = FormValue::typed(QStringLiteral("0.057"));
    f.txtWidth = FormValue::typed(QStringLiteral("500"));
    const ParameterForm typed = f;
    PlotParameters rec;
    // Draw, a click on the graph, then Redraw and clicks, again and again.
    for (int round = 0; round < 3; ++round) {
        captureForm(f, rec);
        captureForm(f, rec);
        restoreForm(rec, f);
        restoreForm(rec, f);
    }
    // Exactly the numbers typed (QCOMPARE would forgive the last bit).
    QCOMPARE(Str(rec.beamConvergence), beam);
    QCOMPARE(Str(rec.defocus), QStringLiteral("13.6"));
    QCOMPARE(Str(rec.defocusSpread), QStringLiteral("3.4"));
    QCOMPARE(Str(rec.frequencyRange), QStringLiteral("0.057"));
    QCOMPARE(Str(rec.wavelength), angstrom ? QStringLiteral("0.025079340450548007")
                                           : QStringLiteral("0.002507934045054801"));
    for (auto field : {&ParameterForm::txtSph, &ParameterForm::txtDefocV, &ParameterForm::txtDefocS,
                       &ParameterForm::txtBeam, &ParameterForm::txtAper, &ParameterForm::txtAcc,
                       &ParameterForm::txtHeight, &ParameterForm::txtWidth}) {
        QCOMPARE((f.*field).text(), (typed.*field).text());
        QCOMPARE((f.*field).value(), (typed.*field).value());
    }
    QCOMPARE(f.lblWaveLength, typed.lblWaveLength);
}

void TestTransfer::drawnFileSavesUnchanged_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("Angstrom") << "Default.CTF";
    QTest::newRow("nm, mrad") << "nm_mrad_minus.CTF";
}

void TestTransfer::drawnFileSavesUnchanged() {
    QFETCH(QString, file);
    QFile in(QStringLiteral(ABERLY_TEST_DATA "/") + file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    ParameterForm f;
    f.windowTitle = file + QStringLiteral("-CTF");
    readCtfText(QString::fromUtf8(in.readAll()), f);
    f.chkEnvEnabled = f.chkEf || f.chkEs;
    const CtfSaveResult before = writeCtfText(f, LineStyles());
    QVERIFY(before.error.isEmpty());
    PlotParameters rec;
    captureForm(f, rec); // Draw
    captureForm(f, rec);
    restoreForm(rec, f); // the graph comes to the front
    captureForm(f, rec); // Redraw
    captureForm(f, rec);
    restoreForm(rec, f);
    const CtfSaveResult after = writeCtfText(f, LineStyles());
    QCOMPARE(after.error, QString());
    // A file without C5 loads it as "0.0", which comes back as the number 0.
    QCOMPARE(after.text,
             QString(before.text)
                 .replace(QStringLiteral("         0.0\n"), QStringLiteral("           0\n")));
}

void TestTransfer::unitChangesConvert_data() {
    QTest::addColumn<bool>("plotAngstrom");
    QTest::addColumn<bool>("plotMrad");
    QTest::addColumn<double>("plotBeam");
    QTest::addColumn<bool>("windowAngstrom");
    QTest::addColumn<bool>("windowMrad");
    QTest::addColumn<QString>("windowBeam");
    QTest::addColumn<QString>("windowDefocus");
    QTest::newRow("/A to /nm, directly") << true << false << 0.01 << false << false << "0.1"
                                         << "50.03";
    QTest::newRow("/nm to /A, directly") << false << false << 0.1 << true << false << "0.01"
                                         << "500.3";
    // Through mrad with the wavelength of 200 kV, 0.025079340450548007 Angstrom, written with
    // as many figures as a field holds.
    QTest::newRow("/A to mrad") << true << false << 0.01 << true << true << "0.2507934045"
                                << "500.3";
    QTest::newRow("/nm to mrad") << false << false << 0.1 << true << true << "0.2507934045"
                                 << "500.3";
    QTest::newRow("mrad to /A") << true << true << 0.251 << true << false << "0.0100082377"
                                << "500.3";
    QTest::newRow("mrad to /nm") << true << true << 0.251 << false << false << "0.1000823768"
                                 << "50.03";
    QTest::newRow("mrad stays mrad") << true << true << 0.251 << false << true << "0.251"
                                     << "50.03";
}

void TestTransfer::unitChangesConvert() {
    QFETCH(bool, plotAngstrom);
    QFETCH(bool, plotMrad);
    QFETCH(double, plotBeam);
    QFETCH(bool, windowAngstrom);
    QFETCH(bool, windowMrad);
    PlotParameters rec;
    rec.captured = true;
    rec.units.angstrom = plotAngstrom;
    rec.units.mrad = plotMrad;
    rec.beamConvergence = plotBeam;
    rec.defocus = plotAngstrom ? 500.3 : 500.3 / 10;
    rec.voltageKv = 200;
    rec.wavelength = electronWavelength(200, plotAngstrom);
    ParameterForm f = angstromForm();
    f.setUnits(UnitSetting{windowAngstrom, windowMrad});
    restoreForm(rec, f);
    QTEST(f.txtBeam.text(), "windowBeam");
    QTEST(f.txtDefocV.text(), "windowDefocus");
    QCOMPARE(f.lblWaveLength,
             windowAngstrom ? QStringLiteral("0.02508") : QStringLiteral("0.002508"));
    // And a Redraw captures exactly the plot's numbers back, whatever the field could show.
    PlotParameters back = rec;
    captureForm(f, back);
    QCOMPARE(Str(back.defocus), Str(rec.defocus));
    QCOMPARE(Str(back.beamConvergence), Str(plotBeam));
}

void TestTransfer::restoreConvertsIntoTheWindowsUnits() {
    ParameterForm f = angstromForm();
    PlotParameters rec;
    captureForm(f, rec);
    rec.defocus = 1234.56789;
    ParameterForm shown = angstromForm();
    shown.setUnits(UnitSetting{false, false});
    restoreForm(rec, shown);
    QCOMPARE(shown.txtDefocV.text(), QStringLiteral("123.456789"));
    QCOMPARE(shown.txtDefocS.text(), QStringLiteral("3"));
    QCOMPARE(shown.txtAper.text(), QStringLiteral("5"));
    QCOMPARE(shown.lblWaveLength, QStringLiteral("0.002508")); // the label's four figures, in nm
    QCOMPARE(shown.txtBeam.text(), QStringLiteral("0.1"));
    QCOMPARE(shown.txtFifthSphAbe.text(), QStringLiteral("0"));
    QCOMPARE(shown.txtWidth.text(), QStringLiteral("500"));
    QCOMPARE(shown.windowTitle, QStringLiteral("sample.CTF-CTF"));
    QVERIFY(shown.units() == (UnitSetting{false, false})); // the setting is not written
}

void TestTransfer::sizesBecomeWholePixels_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixels");
    QTest::newRow("plain") << "500" << 500;
    QTest::newRow("fraction") << "500.6" << 501;
    QTest::newRow("huge") << "1e999" << std::numeric_limits<int32_t>::max();
    QTest::newRow("very negative") << "-1e20" << std::numeric_limits<int32_t>::min();
    QTest::newRow("empty") << "" << 0;
}

void TestTransfer::sizesBecomeWholePixels() {
    QFETCH(QString, text);
    ParameterForm f = angstromForm();
    f.txtWidth = FormValue::typed(text);
    PlotParameters rec;
    captureForm(f, rec);
    QTEST(int(rec.plotWidth), "pixels");
}

void TestTransfer::redrawAfterAUnitChangeTakesTheSameNumbers_data() {
    addEveryTransition();
}

// Draw, switch the window's units, Redraw: the graph keeps every number it was drawn with to the
// last bit, and so does a click on the graph (its values written back) followed by Redraw.
void TestTransfer::redrawAfterAUnitChangeTakesTheSameNumbers() {
    QFETCH(UnitSetting, from);
    QFETCH(UnitSetting, to);
    ParameterForm f = awkwardIn(from);
    f.windowTitle = QStringLiteral("awkward.CTF-CTF");
    PlotParameters drawn;
    captureForm(f, drawn);
    const auto numbers = [](const PlotParameters& p) {
        return QStringList{Str(p.defocus),         Str(p.defocusSpread), Str(p.frequencyRange),
                           Str(p.beamConvergence), Str(p.astigmatism),   Str(p.bFactor),
                           Str(p.wavelength)};
    };
    QCOMPARE(applyUnit(f, from, to), QString());
    PlotParameters redrawn = drawn;
    captureForm(f, redrawn);
    QCOMPARE(numbers(redrawn), numbers(drawn));
    ParameterForm shown = awkwardIn(to);
    restoreForm(drawn, shown);
    captureForm(shown, redrawn);
    QCOMPARE(numbers(redrawn), numbers(drawn));
}

void TestTransfer::curvesUseTheExactWavelength_data() {
    QTest::addColumn<UnitSetting>("units");
    QTest::addColumn<bool>("fromFile"); // the command line's and the Python module's road
    QTest::addColumn<bool>("redrawn");  // the graph's values written back, then Redraw
    for (UnitSetting u : {kAngstrom, kNmMrad}) {
        QTest::addRow("%s, Draw", unitName(u)) << u << false << false;
        QTest::addRow("%s, Redraw", unitName(u)) << u << false << true;
        QTest::addRow("%s, from a file", unitName(u)) << u << true << false;
    }
}

// 300 kV (label 0.01969 Angstrom), C3 1.2 mm, 1.5 um underfocus: at 0.45 /Angstrom the phase CTF
// is sin chi with the wavelength 0.019687489006848795 Angstrom, 0.23869327618531655; the
// label's four figures would give 0.2176.
void TestTransfer::curvesUseTheExactWavelength() {
    QFETCH(UnitSetting, units);
    QFETCH(bool, fromFile);
    QFETCH(bool, redrawn);
    ParameterForm f = awkwardIn(units);
    f.windowTitle = QStringLiteral("300kV.CTF-CTF");
    f.txtDefocV =
        FormValue::typed(units.angstrom ? QStringLiteral("15000") : QStringLiteral("1500"));
    QCOMPARE(f.lblWaveLength,
             units.angstrom ? QStringLiteral("0.01969") : QStringLiteral("0.001969"));
    PlotParameters p;
    if (fromFile) {
        const LoadedPlot plot = plotFromForm(f, DisplaySettings{LineStyles(), units},
                                             QStringLiteral("300kV.CTF"), QSize(1920, 1080));
        QCOMPARE(plot.error, QString());
        p = plot.p;
    } else {
        captureForm(f, p);
        if (redrawn) {
            restoreForm(p, f);
            QCOMPARE(f.lblWaveLength,
                     units.angstrom ? QStringLiteral("0.01969") : QStringLiteral("0.001969"));
            captureForm(f, p);
        }
    }
    const double k = units.angstrom ? 0.45 : 4.5;
    double sinValue = 0, cosValue = 0, ef = 0, es = 0, eb = 0;
    curvesAt(curveInputs(p), 0, &k, 1, {&sinValue, &cosValue, &ef, &es, &eb});
    QVERIFY2(qAbs(sinValue - 0.23869327618531655) < 1e-9, qPrintable(Str(sinValue)));
}

void TestTransfer::numbersOnlyDrawAndSaveAsTyped_data() {
    QTest::addColumn<UnitSetting>("units");
    QTest::addColumn<double>("defocus");
    QTest::addColumn<QString>("typed"); // the defocus as a person types what the file shows
    for (UnitSetting u : {kAngstrom, kAngstromMrad, kNm, kNmMrad}) {
        QTest::addRow("%s, 700.5", unitName(u)) << u << 700.5 << "700.5";
        QTest::addRow("%s, -1234.567891", unitName(u)) << u << -1234.567891 << "-1234.567891";
        QTest::addRow("%s, 0.1 + 0.2", unitName(u)) << u << 0.1 + 0.2 << "0.3";
        QTest::addRow("%s, beyond twelve columns", unitName(u))
            << u << -1234.56789012345 << "-1234.56789";
        QTest::addRow("%s, tiny", unitName(u)) << u << 1.5e-13 << "1.5e-13";
    }
}

// A set built from numbers only, as a script or a fitter builds one (no text anywhere), draws
// with exactly those numbers and saves the bytes of the same set typed as the file shows it;
// where the file's twelve columns hold the defocus exactly, the two draw the same record.
void TestTransfer::numbersOnlyDrawAndSaveAsTyped() {
    QFETCH(UnitSetting, units);
    QFETCH(double, defocus);
    QFETCH(QString, typed);
    const auto number = [](double v) { return FormValue::number(v); };
    const auto text = [](double v) { return FormValue::typed(Str(v)); };
    ParameterForm fromNumbers = everyKindOfValue(units, FormValue::number(defocus), number);
    ParameterForm fromTexts = everyKindOfValue(units, FormValue::typed(typed), text);
    PlotParameters byNumbers;
    PlotParameters byTexts;
    captureForm(fromNumbers, byNumbers);
    captureForm(fromTexts, byTexts);
    QCOMPARE(Str(byNumbers.defocus), Str(defocus));
    QCOMPARE(Str(byTexts.defocus), typed);
    QStringList expected = recordNumbers(byTexts);
    expected[2] = Str(defocus);
    QCOMPARE(recordNumbers(byNumbers), expected);

    const CtfSaveResult numbersFile = writeCtfText(fromNumbers, LineStyles::builtInDefaults());
    const CtfSaveResult textsFile = writeCtfText(fromTexts, LineStyles::builtInDefaults());
    QCOMPARE(numbersFile.error, QString());
    QCOMPARE(numbersFile.text, textsFile.text);
    QCOMPARE(numbersFile.text.split(QLatin1Char('\n')).value(1).mid(12, 12),
             typed.rightJustified(12));

    // The file read and drawn gives the typed set's record; written again, the same bytes.
    ParameterForm read;
    read.windowTitle = fromNumbers.windowTitle;
    readCtfText(numbersFile.text, read);
    read.chkEnvEnabled = true;
    PlotParameters byFile;
    captureForm(read, byFile);
    QCOMPARE(recordNumbers(byFile), recordNumbers(byTexts));
    QCOMPARE(writeCtfText(read, LineStyles::builtInDefaults()).text, numbersFile.text);
}

void TestTransfer::fieldTextsReadOnceAsTheWindowReadsThem_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<double>("number");
    QTest::newRow("trailing zero") << "700.50" << false << 700.5;
    QTest::newRow("decimal comma") << "1,5" << false << 1.5;
    QTest::newRow("a minus alone") << "-" << false << 0.0;
    QTest::newRow("a point alone") << "." << false << 0.0;
    QTest::newRow("exponent begun") << "1e" << false << 1.0;
    QTest::newRow("exponent") << "-2.5e3" << false << -2500.0;
    QTest::newRow("minus point five") << "-.5" << false << -0.5;
    QTest::newRow("number and more") << "12abc" << false << 12.0;
    QTest::newRow("blanks") << "   " << true << 0.0;
    QTest::newRow("empty") << "" << true << 0.0;
}

// What a field or a file holds is read once into its number, as the window has always read it
// (partial texts too), and shows and saves as it was given; a blank stays blank, which Draw
// refuses, while "-" is a number (0).
void TestTransfer::fieldTextsReadOnceAsTheWindowReadsThem() {
    QFETCH(QString, text);
    QFETCH(bool, blank);
    QFETCH(double, number);
    const FormValue v = FormValue::typed(text);
    QCOMPARE(v.isBlank(), blank);
    QCOMPARE(v.value(), number);
    QCOMPARE(v.text(), text);
    ParameterForm f = angstromForm();
    f.txtDefocV = v;
    ButtonStates b;
    checkRequiredValues(f, b, 0);
    QCOMPARE(b.draw, !blank);
    PlotParameters rec;
    captureForm(f, rec);
    QCOMPARE(rec.defocus, number);
    const QString params = writeCtfText(f, LineStyles()).text.split(QLatin1Char('\n')).value(1);
    QCOMPARE(params.mid(12, 12),
             blank ? QString(12, QLatin1Char(' ')) : FormatEx(text, QString(12, QLatin1Char('@'))));
}

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
