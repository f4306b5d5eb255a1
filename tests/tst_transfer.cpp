// Capturing the parameter window into a graph's record and writing it back, across units.
#include "ParameterTransfer.h"

#include <QtTest>

namespace {

ParameterForm angstromForm() {
    ParameterForm f;
    f.windowTitle = QStringLiteral("sample.CTF-CTF");
    f.txtTitle = QStringLiteral("CTF");
    f.txtSph = QStringLiteral("1.2");
    f.txtFifthSphAbe = QString();
    f.txtDefocV = QStringLiteral("500");
    f.txtDefocS = QStringLiteral("30");
    f.txtBeam = QStringLiteral("0.01");
    f.txtAper = QStringLiteral("0.5");
    f.txtAcc = QStringLiteral("200");
    f.lblWaveLength = QStringLiteral("0.02508");
    f.txtHeight = QStringLiteral("300");
    f.txtWidth = QStringLiteral("500.4");
    f.chkSin = f.chkEnv = f.chkEf = true;
    f.chkEnvEnabled = true;
    return f;
}

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT
private slots:
    void firstCaptureTakesTheWindowsSetting();
    void firstCaptureClearsADisabledEnvelopeBox();
    void laterCaptureConvertsIntoThePlotsUnits();
    void beamConvergencePassesThroughMrad();
    void restoreConvertsIntoTheWindowsUnits();
    void sizesBecomeWholePixels_data();
    void sizesBecomeWholePixels();
};

void TestTransfer::firstCaptureTakesTheWindowsSetting() {
    ParameterForm f = angstromForm();
    PlotParameters rec;
    tmpSave(f, rec);
    QVERIFY(rec.isReDraw && rec.optAng && !rec.chkmrad);
    QCOMPARE(rec.frmCaption, QStringLiteral("sample.CTF"));
    QCOMPARE(rec.Def_value, 500.0);
    QCOMPARE(rec.Sph_aber_coeff5, 0.0); // an empty C5 enters as 0
    QCOMPARE(rec.WaveLength, 0.02508);
    QVERIFY(rec.chkEnv);
    f.windowTitle = QStringLiteral("other.CTF-CTF"); // the caption is set once
    tmpSave(f, rec);
    QCOMPARE(rec.frmCaption, QStringLiteral("sample.CTF"));
}

void TestTransfer::firstCaptureClearsADisabledEnvelopeBox() {
    ParameterForm f = angstromForm();
    f.chkEnvEnabled = false;
    PlotParameters rec;
    tmpSave(f, rec);
    QVERIFY(!rec.chkEnv);
    QVERIFY(!f.chkEnv);
}

void TestTransfer::laterCaptureConvertsIntoThePlotsUnits() {
    ParameterForm f = angstromForm();
    PlotParameters rec;
    tmpSave(f, rec);
    // The window switched to nm: 50 nm is stored as 500 Angstrom in the plot.
    f.setUnitLabels(UnitSetting{false, false});
    f.txtDefocV = QStringLiteral("50");
    f.txtDefocS = QStringLiteral("3");
    f.txtAper = QStringLiteral("5");
    f.lblWaveLength = QStringLiteral("0.002508");
    tmpSave(f, rec);
    QVERIFY(rec.optAng);
    QCOMPARE(rec.Def_value, 500.0);
    QCOMPARE(rec.Def_spread, 30.0);
    QCOMPARE(rec.Cal_range, 0.5);
    QCOMPARE(rec.WaveLength, 0.02508);
}

void TestTransfer::beamConvergencePassesThroughMrad() {
    ParameterForm f = angstromForm();
    PlotParameters rec;
    tmpSave(f, rec);
    QCOMPARE(rec.Beam_conv, 0.01);
    tmpSave(f, rec); // a Redraw with unchanged units
    QCOMPARE(rec.Beam_conv, 0.010007974481658691);
}

void TestTransfer::restoreConvertsIntoTheWindowsUnits() {
    ParameterForm f = angstromForm();
    PlotParameters rec;
    tmpSave(f, rec);
    rec.Def_value = 1234.56789;
    ParameterForm shown = angstromForm();
    shown.setUnitLabels(UnitSetting{false, false});
    tmpLoad(rec, shown);
    QCOMPARE(shown.txtDefocV, QStringLiteral("123.45679")); // eight significant figures
    QCOMPARE(shown.txtDefocS, QStringLiteral("3"));
    QCOMPARE(shown.txtAper, QStringLiteral("5"));
    QCOMPARE(shown.lblWaveLength, QStringLiteral("0.0025080000000000002")); // 0.02508 / 10
    QCOMPARE(shown.txtBeam, QStringLiteral("0.10007974481658691"));
    QCOMPARE(shown.txtFifthSphAbe, QStringLiteral("0"));
    QCOMPARE(shown.txtWidth, QStringLiteral("500"));
    QCOMPARE(shown.windowTitle, QStringLiteral("sample.CTF-CTF"));
    QCOMPARE(shown.lblDefocVU, QStringLiteral("nm")); // the labels are not written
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
    f.txtWidth = text;
    PlotParameters rec;
    tmpSave(f, rec);
    QTEST(int(rec.WWidth), "pixels");
}

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
