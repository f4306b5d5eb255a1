// Converting the parameter window between Angstrom, nm and mrad, and the preference model.
#include "PreferenceModel.h"
#include "TextFormat.h"
#include "UnitSwitching.h"

#include <QtTest>

namespace {

ParameterForm angstrom() {
    ParameterForm f;
    f.txtDefocV = QStringLiteral("500");
    f.txtDefocS = QStringLiteral("30");
    f.txtAper = QStringLiteral("0.5");
    f.lblWaveLength = QStringLiteral("0.02508");
    f.txtBeam = QStringLiteral("0.01");
    return f;
}

QStringList labels(const ParameterForm& f) {
    return {f.lblDefocVU, f.lblDefocSU, f.lblAperU, f.lblWaveLengthU, f.lblBeamU};
}

} // namespace

class TestUnitSwitching : public QObject {
    Q_OBJECT
private slots:
    void angstromToNmAndBack();
    void intoAndOutOfMrad();
    void mradStaysWhileLengthsChange();
    void fromMradWithLengthChange();
    void emptyFieldsBecomeZero();
    void withoutWavelengthMradIsKept();
    void unchangedChoiceChangesNothing();
    void stateCodes_data();
    void stateCodes();
    void colourAndWidthHelpers();
    void signMemory();
};

void TestUnitSwitching::angstromToNmAndBack() {
    ParameterForm f = angstrom();
    applyUnit(f, 1, 4);
    QCOMPARE(f.txtDefocV, QStringLiteral("50"));
    QCOMPARE(f.txtDefocS, QStringLiteral("3"));
    QCOMPARE(f.txtAper, QStringLiteral("5"));
    QCOMPARE(f.lblWaveLength, QStringLiteral("0.002508"));
    QCOMPARE(f.txtBeam, QStringLiteral("0.1"));
    QCOMPARE(labels(f), QStringList({"nm", "nm", "/nm", "nm", "/nm"}));
    applyUnit(f, 4, 1);
    QCOMPARE(f.txtDefocV, QStringLiteral("500"));
    QCOMPARE(f.txtDefocS, QStringLiteral("30"));
    QCOMPARE(f.txtAper, QStringLiteral("0.5"));
    QCOMPARE(f.lblWaveLength, QStringLiteral("0.02508"));
    QCOMPARE(f.txtBeam, QStringLiteral("0.01"));
    QCOMPARE(labels(f),
             QStringList({"Angstrom", "Angstrom", "/Angstrom", "Angstrom", "/Angstrom"}));
}

void TestUnitSwitching::intoAndOutOfMrad() {
    ParameterForm f = angstrom();
    applyUnit(f, 1, 2);
    QCOMPARE(f.txtBeam, QStringLiteral("0.251"));
    QCOMPARE(f.lblBeamU, QStringLiteral("mrad"));
    applyUnit(f, 2, 1);
    QCOMPARE(f.txtBeam, Str(0.010007974481658691));
    QCOMPARE(f.lblBeamU, QStringLiteral("/Angstrom"));
}

void TestUnitSwitching::mradStaysWhileLengthsChange() {
    ParameterForm f = angstrom();
    f.txtBeam = QStringLiteral("0.251");
    f.lblBeamU = QStringLiteral("mrad");
    applyUnit(f, 2, 8);
    QCOMPARE(f.txtBeam, QStringLiteral("0.251"));
    QCOMPARE(f.lblBeamU, QStringLiteral("mrad"));
    QCOMPARE(f.txtDefocS, QStringLiteral("3"));
    QCOMPARE(f.lblDefocVU, QStringLiteral("nm"));
}

void TestUnitSwitching::fromMradWithLengthChange() {
    ParameterForm f = angstrom();
    f.txtBeam = QStringLiteral("0.251");
    f.lblBeamU = QStringLiteral("mrad");
    applyUnit(f, 2, 4);
    QCOMPARE(f.lblBeamU, QStringLiteral("/nm"));
    QVERIFY(std::fabs(Val(f.txtBeam) - 0.10008) < 1e-5);
    QCOMPARE(f.txtBeam, Str(float(Val(Str(0.251 / 25.08)) * 10)));
    // And 4 -> 2 goes back to mrad through the converted wavelength.
    applyUnit(f, 4, 2);
    QCOMPARE(f.lblBeamU, QStringLiteral("mrad"));
    QCOMPARE(f.txtBeam, QStringLiteral("0.251"));
}

void TestUnitSwitching::emptyFieldsBecomeZero() {
    ParameterForm f = angstrom();
    f.txtDefocS.clear();
    f.txtDefocV.clear();
    applyUnit(f, 1, 4);
    QCOMPARE(f.txtDefocS, QStringLiteral("0"));
    QCOMPARE(f.txtDefocV, QStringLiteral("0"));
}

void TestUnitSwitching::withoutWavelengthMradIsKept() {
    ParameterForm f = angstrom();
    f.lblWaveLength.clear();
    f.txtBeam = QStringLiteral("0.3");
    f.lblBeamU = QStringLiteral("mrad");
    applyUnit(f, 2, 1);
    QCOMPARE(f.txtBeam, QStringLiteral("0.3"));
    QCOMPARE(f.lblBeamU, QStringLiteral("mrad"));
    ParameterForm g = angstrom();
    g.lblWaveLength = QStringLiteral("0");
    applyUnit(g, 1, 2); // a wavelength of 0 gives a beam convergence of 0
    QCOMPARE(g.txtBeam, QStringLiteral("0"));
    QCOMPARE(g.lblBeamU, QStringLiteral("mrad"));
}

void TestUnitSwitching::unchangedChoiceChangesNothing() {
    ParameterForm f = angstrom();
    const ParameterForm before = f;
    for (int state : {1, 2, 4, 8})
        applyUnit(f, state, state);
    QCOMPARE(f.txtDefocV, before.txtDefocV);
    QCOMPARE(f.txtBeam, before.txtBeam);
    QCOMPARE(labels(f), labels(before));
}

void TestUnitSwitching::stateCodes_data() {
    QTest::addColumn<bool>("ang");
    QTest::addColumn<bool>("nm");
    QTest::addColumn<bool>("mrad");
    QTest::addColumn<int>("state");
    QTest::newRow("Angstrom") << true << false << false << 1;
    QTest::newRow("Angstrom mrad") << true << false << true << 2;
    QTest::newRow("nm") << false << true << false << 4;
    QTest::newRow("nm mrad") << false << true << true << 8;
    QTest::newRow("neither") << false << false << true << 0;
}

void TestUnitSwitching::stateCodes() {
    QFETCH(bool, ang);
    QFETCH(bool, nm);
    QFETCH(bool, mrad);
    PreferenceModel m;
    m.optAng = ang;
    m.optNm = nm;
    m.chkmrad = mrad;
    QTEST(m.GetState(), "state");
}

void TestUnitSwitching::colourAndWidthHelpers() {
    QCOMPARE(PreferenceModel::ColorToInt(QColor(0x12, 0x34, 0x56)), 5649426);
    QCOMPARE(PreferenceModel::widthNumber(QStringLiteral("1 point")), 0);
    QCOMPARE(PreferenceModel::widthNumber(QStringLiteral("2 point")), 1);
    QCOMPARE(PreferenceModel::widthNumber(QStringLiteral("3 point")), 2);
    QCOMPARE(PreferenceModel::widthNumber(QStringLiteral("other")), 0);
}

void TestUnitSwitching::signMemory() {
    PreferenceModel m;
    m.InitDefocusSign(1);
    QCOMPARE(m.GetDefocusSign(), 1);
    m.SetDefocusSign(0);
    QCOMPARE(m.GetDefocusSign(), 0);
    QCOMPARE(m.m_iDefocusSignOld, 1);
}

QTEST_GUILESS_MAIN(TestUnitSwitching)
#include "tst_unitswitching.moc"
