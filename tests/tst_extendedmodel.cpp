// The extended model: amplitude contrast, phase shift, B-factor and astigmatism in the curves,
// the file's fifth line, the transfer, unit switching, draw checks, caption, legend, samples and
// key figures; and every output of a set that leaves them at their defaults, bit for bit.
#include "CsvExport.h"
#include "CtfCurves.h"
#include "CtfFile.h"
#include "CurveReadout.h"
#include "DefaultSet.h"
#include "InputChecks.h"
#include "ParameterDocument.h"
#include "ParameterTransfer.h"
#include "PlotFromFile.h"
#include "PlotInfo.h"
#include "PlotRenderer.h"
#include "TextFormat.h"
#include "UnitSwitching.h"

#include <QCryptographicHash>
#include <QtTest>

#include <cmath>

using namespace aberly;

namespace {

QString fixture(const QString& name) {
    return QStringLiteral(ABERLY_TEST_DATA "/") + name;
}

// The worked set of the curve tests: 0.02508 Angstrom, C3 1.2 mm, C5 0, defocus 500 Angstrom.
PlotParameters laidOutWorkedSet() {
    PlotParameters p = workedSet();
    p.plotWidth = 500;
    p.plotHeight = 300;
    p.frame = layOutPlot(p, QSize(1920, 1080));
    return p;
}

// The curve inputs of p and one sample at each of ks.
PlotParameters sampledAt(PlotParameters p, std::vector<double> ks) {
    p.samples = CurveSamples();
    p.samples.inputs = curveInputs(p);
    p.samples.k = ks;
    return p;
}

// The samples file of a loaded plot, prepared as its drawing would be.
QString csvOf(const LoadedPlot& plot) {
    PlotParameters p = plot.p;
    preparePlot(p, Drawing::First, plot.in);
    return samplesCsv(p, plot.in.overlays);
}

QByteArray sha1(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray pixelHash(const QImage& img) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (int y = 0; y < img.height(); ++y)
        h.addData(
            QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4));
    return h.result().toHex();
}

// A parameter window holding the default file's values and the given extended-model texts.
ParameterForm formWith(const QStringList& extras, bool eb, bool angstrom = true) {
    ParameterForm f = defaultForm();
    f.setUnits(UnitSetting{angstrom, false});
    f.txtAmpContrast = FormValue::typed(extras.value(0));
    f.txtPhaseShift = FormValue::typed(extras.value(1));
    f.txtBfactor = FormValue::typed(extras.value(2));
    f.txtAstigAmp = FormValue::typed(extras.value(3));
    f.txtAstigAngle = FormValue::typed(extras.value(4));
    f.chkEB = eb;
    return f;
}

QStringList extrasOf(const ParameterForm& f) {
    return {f.txtAmpContrast.text(), f.txtPhaseShift.text(), f.txtBfactor.text(),
            f.txtAstigAmp.text(), f.txtAstigAngle.text()};
}

} // namespace

// Worked values are compared as their shortest round-trip texts, which differ whenever a single
// bit does (QCOMPARE on doubles would allow a relative 1e-12).
class TestExtendedModel : public QObject {
    Q_OBJECT
private slots:
    void workedPhaseValues_data();
    void workedPhaseValues();
    void workedBfactorEnvelope();
    void workedAstigmatism_data();
    void workedAstigmatism();
    void defaultsLeaveEveryOutputBitIdentical_data();
    void defaultsLeaveEveryOutputBitIdentical();
    void envelopeProductAndLegend_data();
    void envelopeProductAndLegend();
    void ebAloneEnablesTheEnvelope();
    void fifthLineLayout();
    void fifthLineRoundTrip_data();
    void fifthLineRoundTrip();
    void fifthLineIsInvisibleToFourLineReaders();
    void fifthLineToleratesOddText_data();
    void fifthLineToleratesOddText();
    void valuesOutOfRangeAreRefused_data();
    void valuesOutOfRangeAreRefused();
    void transferConvertsIntoThePlotsUnits_data();
    void transferConvertsIntoThePlotsUnits();
    void unitSwitchingConvertsAstigmatismAndBfactor();
    void captionRowsForValuesInUse_data();
    void captionRowsForValuesInUse();
    void captionRowsFitThePicture();
    void samplesGainTheEBColumn();
    void cursorReadoutIncludesEB();
    void keyFiguresWithTheExtendedModel();
};

void TestExtendedModel::workedPhaseValues_data() {
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("phi");
    QTest::addColumn<double>("sinValue");
    QTest::addColumn<double>("cosValue");
    // chi(0.2) = -1.1000455916804979; the phase CTF becomes sin(chi - psi).
    QTest::newRow("classic") << 0.0 << 0.0 << -0.8912280393446389 << 0.4535554893129514;
    QTest::newRow("W 0.07") << 0.07 << 0.0 << -0.9207907335286042 << 0.3900569510313271;
    QTest::newRow("phase plate 90 deg, W 0.1")
        << 0.1 << 90.0 << -0.36215920996266854 << -0.9321162516763752;
}

void TestExtendedModel::workedPhaseValues() {
    QFETCH(double, W);
    QFETCH(double, phi);
    PlotParameters p = laidOutWorkedSet();
    p.amplitudeContrast = W;
    p.phaseShiftDeg = phi;
    p = sampledAt(p, {0.2});
    cal_sin(p.samples, 0);
    cal_cos(p.samples, 0);
    QFETCH(double, sinValue);
    QFETCH(double, cosValue);
    QCOMPARE(Str(p.samples.sin[0]), Str(sinValue)); // to the last bit
    QCOMPARE(Str(p.samples.cos[0]), Str(cosValue)); // to the last bit
    QCOMPARE(extraPhase(W, phi), phi * M_PI / 180 + std::asin(W));
}

void TestExtendedModel::workedBfactorEnvelope() {
    PlotParameters p = laidOutWorkedSet();
    p.bFactor = 50;
    p = sampledAt(p, {0.0, 0.2});
    cal_eb(p.samples);
    QCOMPARE(p.samples.eb[0], 1.0);
    QCOMPARE(Str(p.samples.eb[1]), Str(0.6065306597126334)); // to the last bit
    p.samples.inputs.bFactor = 0;
    cal_eb(p.samples);
    QCOMPARE(p.samples.eb[1], 1.0);
}

void TestExtendedModel::workedAstigmatism_data() {
    QTest::addColumn<double>("thetaDeg");
    QTest::addColumn<double>("defocus");
    QTest::addColumn<double>("sinChi");
    QTest::newRow("0 deg") << 0.0 << 525.0 << -0.9241622705757304;
    QTest::newRow("90 deg") << 90.0 << 475.0 << -0.8527638866551707;
    QTest::newRow("30 deg, along the axis") << 30.0 << 550.0 << 0.0;
}

void TestExtendedModel::workedAstigmatism() {
    QFETCH(double, thetaDeg);
    QFETCH(double, defocus);
    PlotParameters p = laidOutWorkedSet();
    p.astigmatism = 100;
    p.astigmatismAzimuthDeg = 30;
    const CurveInputs c = curveInputs(p);
    const double theta = thetaDeg * M_PI / 180;
    const double df = defocusAt(c, theta, 0);
    QCOMPARE(Str(df), Str(defocus)); // to the last bit
    QFETCH(double, sinChi);
    if (thetaDeg != 30.0)
        QCOMPARE(Str(std::sin(chiAt(c, 0.2, df))), Str(sinChi)); // to the last bit
    // The same lens written in the "minus" convention: the mean defocus negated, the
    // astigmatism as it is.
    CurveInputs minus = c;
    minus.z = -c.z;
    QCOMPARE(Str(defocusAt(minus, theta, 1)), Str(df));
    // The one-dimensional curves keep the mean defocus.
    p = sampledAt(p, {0.2});
    cal_sin(p.samples, 0);
    QCOMPARE(Str(p.samples.sin[0]), Str(-0.8912280393446389)); // to the last bit
}

void TestExtendedModel::defaultsLeaveEveryOutputBitIdentical_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("curves");
    // Taken from the program before the extended model existed, on this machine with its fonts,
    // and taken again when the curves moved from the wavelength label's four figures to the
    // exact wavelength, and once more when that wavelength took CODATA 2018's constants.
    // An optimised build folds pow(x, 2) into x * x; with the four-figure wavelength that moved a
    // few samples by an ulp and needed references of its own, with the exact one it moves none.
    const QByteArray defaultCsv("027936ec9135d81949acd6b8ce9004cfb99a76a8");
    const QByteArray defaultCurves("c0e9f73c5536c3fc4da1e585845eb4b124e703b8");
    QTest::newRow("Default.CTF") << "Default.CTF" << defaultCsv << QSize(760, 345)
                                 << QByteArray("a5284f066b41f471f882dd7bb8a27511054b9ea2")
                                 << defaultCurves;
    QTest::newRow("nm, mrad, sign minus")
        << "nm_mrad_minus.CTF" << QByteArray("8cb3de97494ddc770363b6cc8c41f9fc5140d0c4")
        << QSize(660, 230) << QByteArray("f4ebf0317fd1d65c2d7015fbdcc47815ea0120eb")
        << QByteArray("f685ae09514597fd8e0b4afa7fe9472b8d090f39");
}

void TestExtendedModel::defaultsLeaveEveryOutputBitIdentical() {
    QFETCH(QString, file);
    LoadedPlot plot = plotFromCtfFile(fixture(file), QSize(3840, 2160));
    QVERIFY(plot.error.isEmpty());
    QVERIFY(!usesExtendedModel(plot.p));
    QTEST(sha1(csvOf(plot).toUtf8()), "csv");

    PlotParameters p = plot.p;
    const DrawOutcome drawn = drawGraph(p, Drawing::First, plot.in);
    QTEST(drawn.picture.size(), "size");
    QTEST(pixelHash(drawn.picture), "picture");

    // Every series with every classic envelope, as the drawing builds them.
    QCryptographicHash h(QCryptographicHash::Sha1);
    PlotParameters q = plot.p;
    q.frame = layOutPlot(q, plot.in.screen);
    QVERIFY(sampleCurves(q, windowContentSize(q, q.frame).width(), plot.in.defocusSign, q.samples));
    q.showSin = q.showCos = q.showEnvelopes = q.withEf = q.withEs = true;
    for (Series s : shownSeries(q)) {
        const std::vector<double> value = seriesValues(q, q.samples, s);
        h.addData(QByteArrayView(reinterpret_cast<const char*>(value.data()),
                                 qsizetype(value.size() * sizeof(double))));
    }
    QTEST(h.result().toHex(), "curves");

    // The file loads with the defaults and writes its four lines again.
    ParameterDocument document;
    QString error;
    QVERIFY(document.readFile(fixture(file), error));
    const ParameterForm& f = document.form();
    const DisplaySettings& s = document.settings();
    QCOMPARE(extrasOf(f), QStringList({"0", "0", "0", "0", "0"}));
    QVERIFY(!f.chkEB);
    QCOMPARE(writeCtfText(f, s.styles).text.count(QLatin1Char('\n')), 4);
}

void TestExtendedModel::envelopeProductAndLegend_data() {
    QTest::addColumn<bool>("env");
    QTest::addColumn<bool>("ef");
    QTest::addColumn<bool>("es");
    QTest::addColumn<bool>("eb");
    QTest::addColumn<QString>("sinLabel");
    QTest::addColumn<QString>("envLabel");
    QTest::newRow("all three") << true << true << true << true << "sin*Ef*Es*EB"
                               << "Ef*Es*EB";
    QTest::newRow("EB alone") << true << false << false << true << "sin*EB"
                              << "EB";
    QTest::newRow("Es and EB") << true << false << true << true << "sin*Es*EB"
                               << "Es*EB";
    QTest::newRow("envelope off ignores EB") << false << false << false << true << "sin"
                                             << "";
    QTest::newRow("classic pair") << true << true << true << false << "sin*Ef*Es"
                                  << "Ef*Es";
}

void TestExtendedModel::envelopeProductAndLegend() {
    QFETCH(bool, env);
    QFETCH(bool, ef);
    QFETCH(bool, es);
    QFETCH(bool, eb);
    PlotParameters p = laidOutWorkedSet();
    p.bFactor = 50;
    p.showSin = true;
    std::tie(p.showEnvelopes, p.withEf, p.withEs, p.withEB) = std::tie(env, ef, es, eb);
    QVERIFY(sampleCurves(p, 700, 0, p.samples));
    const size_t i = 400; // every envelope clearly below 1 here
    for (Series s : shownSeries(p)) {
        const std::vector<double> value = seriesValues(p, p.samples, s);
        double factor = 1.0;
        if (env && ef)
            factor *= p.samples.ef[i];
        if (env && es)
            factor *= p.samples.es[i];
        if (env && eb)
            factor *= std::exp(-(50 * p.samples.k[i] * p.samples.k[i]) / 4);
        const double undamped = s == Series::Sin ? p.samples.sin[i] : 1.0;
        QCOMPARE(value[i], undamped * factor);
    }
    QTEST(legendLabel(p, Series::Sin), "sinLabel");
    QTEST(legendLabel(p, Series::Envelope), "envLabel");
}

void TestExtendedModel::ebAloneEnablesTheEnvelope() {
    ParameterForm f = formWith({}, false);
    f.chkSin = f.chkCos = f.chkEf = f.chkEs = false;
    f.chkEnv = true;
    ButtonStates b;
    checkCurveChoice(f, b, 0);
    QVERIFY(!f.chkEnvEnabled);
    QVERIFY(!b.draw);
    f.chkEB = true;
    checkCurveChoice(f, b, 0);
    QVERIFY(f.chkEnvEnabled);
    QVERIFY(b.draw); // the envelope EB alone is a curve to draw
}

void TestExtendedModel::fifthLineLayout() {
    const ParameterForm f = formWith({"0.07", "90", "50", "100", "30"}, true);
    const CtfSaveResult r = writeCtfText(f, LineStyles::builtInDefaults());
    QVERIFY(r.error.isEmpty());
    const QStringList lines = r.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 6); // five lines, each ended
    QCOMPARE(lines[4], QStringLiteral("        0.07          90          50         100          30"
                                      "1 Extras"));
    // Only EB set still needs the line; "0" values may stand as they were typed.
    const QString ebOnly =
        writeCtfText(formWith({"0", "0", "0", "0", "0"}, true), LineStyles::builtInDefaults()).text;
    QCOMPARE(ebOnly.split(QLatin1Char('\n'))[4],
             (QString(11, QLatin1Char(' ')) + QLatin1Char('0')).repeated(5) +
                 QStringLiteral("1 Extras"));
}

void TestExtendedModel::fifthLineRoundTrip_data() {
    QTest::addColumn<bool>("angstrom");
    QTest::addColumn<QStringList>("extras");
    QTest::addColumn<bool>("eb");
    QTest::newRow("Angstrom") << true << QStringList{"0.07", "90", "50", "100", "30"} << true;
    QTest::newRow("nm") << false << QStringList{"0.1", "45.5", "0.5", "10", "-15"} << false;
    QTest::newRow("nm, only the azimuth")
        << false << QStringList{"0", "0", "0", "0", "12"} << false;
    QTest::newRow("decimal comma") << true << QStringList{"0,07", "0", "0", "0", "0"} << false;
}

void TestExtendedModel::fifthLineRoundTrip() {
    QFETCH(bool, angstrom);
    QFETCH(QStringList, extras);
    QFETCH(bool, eb);
    const ParameterForm f = formWith(extras, eb, angstrom);
    const CtfSaveResult r = writeCtfText(f, LineStyles::builtInDefaults());
    QVERIFY(r.error.isEmpty());
    ParameterForm back;
    const DisplaySettings s = readCtfText(r.text, back);
    QCOMPARE(s.units.angstrom, angstrom);
    QStringList expected;
    for (const QString& e : extras)
        expected << FormatEx(e); // the first comma is written as a period
    QCOMPARE(extrasOf(back), expected);
    QCOMPARE(back.chkEB, eb);
    QCOMPARE(back.units().angstrom, angstrom);
    // What it loads writes the same file again.
    QCOMPARE(writeCtfText(back, LineStyles::builtInDefaults()).text, r.text);
}

void TestExtendedModel::fifthLineIsInvisibleToFourLineReaders() {
    const ParameterForm plain = formWith({"0", "0", "0", "0", "0"}, false);
    const ParameterForm extended = formWith({"0.07", "90", "50", "100", "30"}, true);
    const QString four = writeCtfText(plain, LineStyles::builtInDefaults()).text;
    const QString five = writeCtfText(extended, LineStyles::builtInDefaults()).text;
    QCOMPARE(four.count(QLatin1Char('\n')), 4);
    QVERIFY(five.startsWith(four)); // an older reader finds everything it knew
    // And a file without the line loads with the defaults, whatever the form held before.
    ParameterForm back = extended;
    readCtfText(four, back);
    QCOMPARE(extrasOf(back), QStringList({"0", "0", "0", "0", "0"}));
    QVERIFY(!back.chkEB);
}

void TestExtendedModel::fifthLineToleratesOddText_data() {
    QTest::addColumn<QString>("line5");
    QTest::addColumn<QStringList>("extras");
    QTest::addColumn<bool>("eb");
    QTest::addColumn<QString>("refusal"); // what the command line says; empty: it draws
    QTest::newRow("empty columns read 0") << QString(60, QLatin1Char(' ')) + QStringLiteral("1")
                                          << QStringList{"0", "0", "0", "0", "0"} << true << "";
    QTest::newRow("short line") << QStringLiteral("        0.07")
                                << QStringList{"0.07", "0", "0", "0", "0"} << false << "";
    QTest::newRow("odd flag") << QString(60, QLatin1Char(' ')) + QStringLiteral("x")
                              << QStringList{"0", "0", "0", "0", "0"} << false << "";
    QTest::newRow("infinite W") << QStringLiteral("       1e999")
                                << QStringList{"1e999", "0", "0", "0", "0"} << false
                                << "the amplitude contrast W is not a finite number";
    QTest::newRow("infinite azimuth")
        << QString(48, QLatin1Char(' ')) + QStringLiteral("       1e999")
        << QStringList{"0", "0", "0", "0", "1e999"} << false
        << "the astigmatism azimuth is not a finite number";
    QTest::newRow("values filling their columns")
        << QStringLiteral("0.0700000000"
                          "90.000000000"
                          "50.000000000"
                          "100.00000000"
                          "30.000000000"
                          "1")
        << QStringList{"0.0700000000", "90.000000000", "50.000000000", "100.00000000",
                       "30.000000000"}
        << true << "";
    QTest::newRow("values beyond the columns are cut")
        << QStringLiteral("         0.1         0.2         0.3         0.4         0.51 and "
                          "more")
        << QStringList{"0.1", "0.2", "0.3", "0.4", "0.5"} << true << "";
}

void TestExtendedModel::fifthLineToleratesOddText() {
    QFETCH(QString, line5);
    QFETCH(QStringList, extras);
    QFETCH(bool, eb);
    QFETCH(QString, refusal);
    QString text = writeCtfText(formWith({}, false), LineStyles::builtInDefaults()).text;
    text += line5 + QLatin1Char('\n');
    ParameterForm f;
    readCtfText(text, f);
    QCOMPARE(extrasOf(f), extras);
    QCOMPARE(f.chkEB, eb);
    const LoadedPlot plot = plotFromCtfText(text, QStringLiteral("odd.CTF"), QSize(1920, 1080));
    if (refusal.isEmpty())
        QVERIFY2(plot.error.isEmpty(), qPrintable(plot.error));
    else
        QCOMPARE(plot.error, QStringLiteral("odd.CTF: can't be drawn: ") + refusal);
}

void TestExtendedModel::valuesOutOfRangeAreRefused_data() {
    QTest::addColumn<QStringList>("extras");
    QTest::addColumn<QString>("message");
    QTest::newRow("W below 0") << QStringList{"-0.1"}
                               << "The amplitude contrast W is -0.1; it must lie between 0 and 1.";
    QTest::newRow("W above 1") << QStringList{"1.5"}
                               << "The amplitude contrast W is 1.5; it must lie between 0 and 1.";
    QTest::newRow("phase shift above 180")
        << QStringList{"0", "200"}
        << "The phase shift is 200 deg; it must lie between 0 and 180 deg.";
    QTest::newRow("phase shift below 0")
        << QStringList{"0", "-1"}
        << "The phase shift is -1 deg; it must lie between 0 and 180 deg.";
    QTest::newRow("negative B-factor")
        << QStringList{"0", "0", "-5"}
        << QString::fromUtf8("The B-factor is -5 Angstrom^2; it must be 0 or more.");
    QTest::newRow("negative astigmatism")
        << QStringList{"0", "0", "0", "-1"}
        << "The astigmatism is -1 Angstrom; it must be 0 or more.";
    QTest::newRow("limits themselves are fine") << QStringList{"1", "180", "0", "0", "-400"} << "";
}

void TestExtendedModel::valuesOutOfRangeAreRefused() {
    QFETCH(QStringList, extras);
    QFETCH(QString, message);
    while (extras.size() < 5)
        extras << QStringLiteral("0");
    ParameterForm f = formWith(extras, false);
    PlotParameters p;
    captureForm(f, p);
    QCOMPARE(extendedModelRangeError(p), message);
    // The command line refuses the same file with the same reason.
    const LoadedPlot plot = plotFromCtfText(writeCtfText(f, LineStyles::builtInDefaults()).text,
                                            QStringLiteral("bad.CTF"), QSize(1920, 1080));
    if (message.isEmpty()) {
        QVERIFY(plot.error.isEmpty());
        return;
    }
    QString reason = message;
    reason[0] = reason[0].toLower();
    reason.chop(1);
    QCOMPARE(plot.error, QStringLiteral("bad.CTF: can't be drawn: ") + reason);
}

void TestExtendedModel::transferConvertsIntoThePlotsUnits_data() {
    QTest::addColumn<bool>("plotAngstrom");
    QTest::addColumn<bool>("formAngstrom");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<double>("storedA");
    QTest::addColumn<double>("storedB");
    QTest::addColumn<QStringList>("restored");
    QTest::newRow("drawn in Angstrom, redrawn from nm")
        << true << false << QStringList{"0.07", "90", "0.5", "10", "30"} << 100.0 << 50.0
        << QStringList{"0.07", "90", "0.5", "10", "30"};
    QTest::newRow("drawn in nm, redrawn from Angstrom")
        << false << true << QStringList{"0.1", "20", "50", "100", "-10"} << 10.0 << 0.5
        << QStringList{"0.1", "20", "50", "100", "-10"};
    QTest::newRow("same units") << true << true << QStringList{"0", "0", "33.3", "12.5", "0"}
                                << 12.5 << 33.3 << QStringList{"0", "0", "33.3", "12.5", "0"};
}

void TestExtendedModel::transferConvertsIntoThePlotsUnits() {
    QFETCH(bool, plotAngstrom);
    QFETCH(bool, formAngstrom);
    QFETCH(QStringList, typed);
    PlotParameters rec;
    ParameterForm first = formWith({}, false, plotAngstrom);
    captureForm(first, rec); // the first capture fixes the plot's units
    QCOMPARE(rec.units.angstrom, plotAngstrom);
    QCOMPARE(rec.bFactor, 0.0);

    ParameterForm f = formWith(typed, true, formAngstrom);
    captureForm(f, rec); // Redraw
    QCOMPARE(rec.amplitudeContrast, Val(typed[0]));
    QCOMPARE(rec.phaseShiftDeg, Val(typed[1]));
    QTEST(rec.astigmatism, "storedA");
    QTEST(rec.bFactor, "storedB");
    QCOMPARE(rec.astigmatismAzimuthDeg, Val(typed[4]));
    QVERIFY(rec.withEB);

    ParameterForm shown = formWith({}, false, formAngstrom);
    restoreForm(rec, shown);
    QTEST(extrasOf(shown), "restored");
    QVERIFY(shown.chkEB);
}

void TestExtendedModel::unitSwitchingConvertsAstigmatismAndBfactor() {
    ParameterForm f = formWith({"0.07", "90", "50", "100", "30"}, false);
    f.lblWaveLength = QStringLiteral("0.02508");
    const UnitSetting angstrom{true, false};
    const UnitSetting angstromMrad{true, true};
    const UnitSetting nm{false, false};
    const UnitSetting nmMrad{false, true};
    for (const auto& [from, to] :
         {std::pair{angstrom, nm}, std::pair{angstromMrad, nmMrad}, std::pair{angstrom, nmMrad}}) {
        ParameterForm g = f;
        if (from == angstromMrad)
            applyUnit(g, angstrom, angstromMrad);
        applyUnit(g, from, to);
        QCOMPARE(extrasOf(g), QStringList({"0.07", "90", "0.5", "10", "30"}));
        QVERIFY(g.units() == to);
        applyUnit(g, to, from);
        QCOMPARE(extrasOf(g), QStringList({"0.07", "90", "50", "100", "30"}));
        QVERIFY(g.units() == from);
    }
    // Into and out of mrad alone the lengths stay; empty fields read 0 after a unit change.
    ParameterForm m = f;
    applyUnit(m, angstrom, angstromMrad);
    QCOMPARE(extrasOf(m), extrasOf(f));
    m.txtBfactor = FormValue();
    m.txtAstigAmp = FormValue();
    applyUnit(m, angstromMrad, nm);
    QCOMPARE(m.txtBfactor.text(), QStringLiteral("0"));
    QCOMPARE(m.txtAstigAmp.text(), QStringLiteral("0"));
}

void TestExtendedModel::captionRowsForValuesInUse_data() {
    QTest::addColumn<QStringList>("extras");
    QTest::addColumn<bool>("angstrom");
    // The values were typed in the other length unit and came here through a unit change,
    // which keeps the converted number behind each field's text.
    QTest::addColumn<bool>("converted");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("none") << QStringList{"0", "0", "0", "0", "0"} << true << false << QStringList{};
    QTest::newRow("all, Angstrom")
        << QStringList{"0.07", "90", "50", "100", "30"} << true << false
        << QStringList{"W=0.07", "PS=90 deg", "B=50 A^2", "Ast=100 A @ 30 deg"};
    // An azimuth without an astigmatism is none: no row.
    QTest::newRow("B and azimuth only, nm")
        << QStringList{"0", "0", "0.5", "0", "45"} << false << false << QStringList{"B=0.5 nm^2"};
    // 200.11 nm is 2001.1000000000001 A in binary; the caption writes what the field shows.
    QTest::newRow("from nm to Angstrom")
        << QStringList{"0.07", "0", "0.503", "200.11", "30.1"} << true << true
        << QStringList{"W=0.07", "B=50.3 A^2", "Ast=2001.1 A @ 30.1 deg"};
    QTest::newRow("from Angstrom to nm")
        << QStringList{"0", "0.3", "50.3", "2001.1", "0"} << false << true
        << QStringList{"PS=0.3 deg", "B=0.503 nm^2", "Ast=200.11 nm @ 0 deg"};
}

void TestExtendedModel::captionRowsForValuesInUse() {
    QFETCH(QStringList, extras);
    QFETCH(bool, angstrom);
    QFETCH(bool, converted);
    QFETCH(QStringList, rows);
    ParameterForm f = formWith(extras, false, converted ? !angstrom : angstrom);
    if (converted)
        applyUnit(f, UnitSetting{!angstrom, false}, UnitSetting{angstrom, false});
    PlotParameters p;
    captureForm(f, p);
    QCOMPARE(extendedCaptionRows(p), rows);
    QCOMPARE(captionRowCount(p), 6 + int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        QCOMPARE(captionRow(p, 6 + r), rows[r]);
    QCOMPARE(captionRow(p, 6 + int(rows.size())), QString());
    QCOMPARE(captionRows(p).mid(6), rows);
}

void TestExtendedModel::captionRowsFitThePicture() {
    // The smallest plot has room for six rows; four more make the picture taller, never wider.
    PlotParameters p;
    ParameterForm f = formWith({}, false);
    f.txtHeight = FormValue::typed(QStringLiteral("150"));
    f.txtWidth = FormValue::typed(QStringLiteral("200"));
    captureForm(f, p);
    p.frame = layOutPlot(p, QSize(1920, 1080));
    const QSize classic = windowContentSize(p, p.frame);
    QCOMPARE(classic, QSize(200 + 90 + 160, 150 + 3 * 7));
    p.amplitudeContrast = 0.07;
    p.phaseShiftDeg = 90;
    p.bFactor = 50;
    p.astigmatism = 100;
    p.frame = layOutPlot(p, QSize(1920, 1080));
    QCOMPARE(windowContentSize(p, p.frame).width(), classic.width());
    const int lastBaseline = Data_AreaY(p.frame, float(9 * captionRowStep(p.frame)));
    QVERIFY(windowContentSize(p, p.frame).height() > lastBaseline);
    // The last row is drawn, inside the picture.
    const DrawOutcome drawn = drawGraph(p, Drawing::First, defaultDrawInputs());
    QVERIFY(!drawn.outOfMemory);
    QCOMPARE(drawn.picture.size(), windowContentSize(p, p.frame));
    bool ink = false;
    for (int y = lastBaseline - 8; y <= lastBaseline; ++y)
        for (int x = Data_AreaX(p.frame, 0); x < Data_AreaX(p.frame, 60); ++x)
            ink = ink || qGray(drawn.picture.pixel(x, y)) < 128;
    QVERIFY(ink);
}

void TestExtendedModel::samplesGainTheEBColumn() {
    LoadedPlot plot = plotFromCtfFile(fixture(QStringLiteral("Default.CTF")), QSize(3840, 2160));
    QVERIFY(plot.error.isEmpty());
    // B-factor in use: the EB column follows Es, computed whatever the check box says.
    plot.p.bFactor = 50;
    QStringList lines = csvOf(plot).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("k,sin,cos,Ef,Es,EB"));
    for (int i : {1, 200, int(lines.size()) - 1}) {
        const QStringList v = lines[i].split(QLatin1Char(','));
        QCOMPARE(v.size(), 6);
        const double k = v[0].toDouble();
        QCOMPARE(v[5].toDouble(), std::exp(-(50 * k * k) / 4));
    }
    // EB ticked with B = 0: the column is all ones.
    plot.p.bFactor = 0;
    plot.p.withEB = true;
    lines = csvOf(plot).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("k,sin,cos,Ef,Es,EB"));
    for (int i = 1; i < int(lines.size()); ++i)
        QVERIFY(lines[i].endsWith(QLatin1String(",1")));
}

void TestExtendedModel::cursorReadoutIncludesEB() {
    LoadedPlot plot = plotFromCtfFile(fixture(QStringLiteral("extended.CTF")), QSize(3840, 2160));
    QVERIFY(plot.error.isEmpty());
    PlotParameters p = plot.p;
    QVERIFY(!drawGraph(p, Drawing::First, plot.in).outOfMemory);
    const QPoint at(plotAreaX(p.frame, float(p.frame.width * 0.6)), plotAreaY(p.frame, 10));
    const QStringList lines = curveReadout(p, at).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    const size_t i =
        size_t(std::lround(frequencyAtColumn(p.frame, at.x()) / double(p.samples.step)));
    const double env = p.samples.ef[i] * p.samples.es[i] * p.samples.eb[i];
    QVERIFY(p.samples.eb[i] < 0.5);
    QCOMPARE(lines[2], QStringLiteral("sin*Ef*Es*EB = ") +
                           FormatSignificantFigures(p.samples.sin[i] * env, 4));
    QCOMPARE(lines[3], QStringLiteral("Ef*Es*EB = ") + FormatSignificantFigures(env, 4));
}

void TestExtendedModel::keyFiguresWithTheExtendedModel() {
    LoadedPlot plot = plotFromCtfFile(fixture(QStringLiteral("Default.CTF")), QSize(3840, 2160));
    QVERIFY(plot.error.isEmpty());
    PlotParameters p = plot.p;
    // EB alone falls to 1/e^2 where B k^2 / 4 = 2: k = sqrt(8 / B) = 0.4 for B = 50.
    p.withEf = p.withEs = false;
    p.withEB = true;
    p.bFactor = 50;
    QVERIFY(std::fabs(informationLimit(p, 0, 10) - 0.4) < 1e-9);
    // With Ef and Es as well the limit can only come earlier.
    p.withEf = p.withEs = true;
    QVERIFY(informationLimit(p, 0, 10) < 0.4);
    // The first zero of sin(chi - psi) with W = 0.07.
    p.amplitudeContrast = 0.07;
    const double zero = firstPhaseZero(p, 0, 10);
    PlotParameters s = sampledAt(p, {zero});
    cal_sin(s.samples, 0);
    QVERIFY(std::fabs(s.samples.sin[0]) < 1e-9);
    // At 500 Angstrom chi dips to about -1.3 and climbs back: sin(chi - psi) starts at sin(-psi)
    // and reaches 0 only once chi has climbed past psi, after sin chi's own first zero.
    QVERIFY(zero > firstPhaseZero(plot.p, 0, 10));

    p.phaseShiftDeg = 90;
    p.astigmatism = 100;
    p.astigmatismAzimuthDeg = 30;
    const QStringList lines = plotInfoText(p, plot.in).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.mid(3, 4),
             QStringList({"amplitude contrast W: 0.07", "phase shift: 90 deg",
                          "B-factor: 50 Angstrom^2", "astigmatism: 100 Angstrom at 30 deg"}));
    QVERIFY(lines.last().startsWith(QLatin1String("information limit: 0.")));
    // Without them the text has its four lines.
    QCOMPARE(plotInfoText(plot.p, plot.in).count(QLatin1Char('\n')), 4);
}

QTEST_MAIN(TestExtendedModel)
#include "tst_extendedmodel.moc"
