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

// The five converted texts: defocus, defocus spread, calculation range, wavelength, beam
// convergence.
QStringList values(const ParameterForm& f) {
    return {f.txtDefocV, f.txtDefocS, f.txtAper, f.lblWaveLength, f.txtBeam};
}

// One physical parameter set as the parameter window shows it in each unit state: 500
// Angstrom, 30 Angstrom, 0.5 /Angstrom at 200 kV, with a beam convergence of 0.01 /Angstrom,
// which is 0.251 mrad.
ParameterForm shownIn(int state) {
    ParameterForm f;
    const bool nm = state == 4 || state == 8;
    const bool mrad = state == 2 || state == 8;
    f.setUnitLabels(UnitSetting{!nm, mrad});
    f.txtDefocV = nm ? QStringLiteral("50") : QStringLiteral("500");
    f.txtDefocS = nm ? QStringLiteral("3") : QStringLiteral("30");
    f.txtAper = nm ? QStringLiteral("5") : QStringLiteral("0.5");
    f.lblWaveLength = nm ? QStringLiteral("0.002508") : QStringLiteral("0.02508");
    f.txtBeam = mrad ? QStringLiteral("0.251")
                : nm ? QStringLiteral("0.1")
                     : QStringLiteral("0.01");
    return f;
}

} // namespace

class TestUnitSwitching : public QObject {
    Q_OBJECT
private slots:
    void everyTransition_data();
    void everyTransition();
    void withoutWavelengthTheChangeIsRefused_data();
    void withoutWavelengthTheChangeIsRefused();
    void emptyFieldsBecomeZero();
    void unchangedChoiceChangesNothing();
    void stateCodes_data();
    void stateCodes();
    void colourAndWidthHelpers();
    void signMemory();
};

void TestUnitSwitching::everyTransition_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("beam"); // the beam convergence after the change
    // Into mrad the value is rounded to three figures; out of it, it is written in the twelve
    // characters a field holds. A change of length unit alone multiplies or divides by 10.
    QTest::newRow("1 -> 2, into mrad") << 1 << 2 << "0.251";
    QTest::newRow("2 -> 1, out of mrad") << 2 << 1 << "0.0100079745";
    QTest::newRow("4 -> 8, into mrad") << 4 << 8 << "0.251";
    QTest::newRow("8 -> 4, out of mrad") << 8 << 4 << "0.1000797448";
    QTest::newRow("1 -> 4, Angstrom to nm") << 1 << 4 << "0.1";
    QTest::newRow("4 -> 1, nm to Angstrom") << 4 << 1 << "0.01";
    QTest::newRow("2 -> 8, mrad stays") << 2 << 8 << "0.251";
    QTest::newRow("8 -> 2, mrad stays") << 8 << 2 << "0.251";
    QTest::newRow("1 -> 8, to nm and mrad") << 1 << 8 << "0.251";
    QTest::newRow("8 -> 1, from nm and mrad") << 8 << 1 << "0.0100079745";
    // Out of mrad first, with the Angstrom wavelength, then times 10.
    QTest::newRow("2 -> 4, from mrad to nm") << 2 << 4 << "0.100079745";
    QTest::newRow("4 -> 2, to Angstrom and mrad") << 4 << 2 << "0.251";
}

void TestUnitSwitching::everyTransition() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, beam);
    ParameterForm f = shownIn(from);
    QCOMPARE(applyUnit(f, from, to), QString());
    ParameterForm expected = shownIn(to);
    expected.txtBeam = beam;
    QCOMPARE(values(f), values(expected));
    QCOMPARE(labels(f), labels(expected));
}

void TestUnitSwitching::withoutWavelengthTheChangeIsRefused_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("wavelength");
    QTest::addColumn<bool>("refused");
    const struct {
        int from, to;
        bool needsWavelength;
    } changes[] = {{1, 2, true},  {2, 1, true},  {4, 8, true},  {8, 4, true},
                   {1, 8, true},  {8, 1, true},  {2, 4, true},  {4, 2, true},
                   {1, 4, false}, {4, 1, false}, {2, 8, false}, {8, 2, false}};
    for (const auto& c : changes) {
        for (const char* wavelength : {"", "0", "undefined"})
            QTest::addRow("%d -> %d, wavelength \"%s\"", c.from, c.to, wavelength)
                << c.from << c.to << QString::fromLatin1(wavelength) << c.needsWavelength;
    }
}

void TestUnitSwitching::withoutWavelengthTheChangeIsRefused() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, wavelength);
    QFETCH(bool, refused);
    ParameterForm f = shownIn(from);
    f.lblWaveLength = wavelength;
    const ParameterForm before = f;
    const QString said = applyUnit(f, from, to);
    QCOMPARE(unitChangeRefusal(before, from, to), said);
    if (refused) {
        QVERIFY(said.contains(QLatin1String("accelerating voltage")));
        QCOMPARE(values(f), values(before));
        QCOMPARE(labels(f), labels(before));
    } else {
        // A change of length unit alone needs no wavelength.
        QCOMPARE(said, QString());
        QCOMPARE(labels(f), labels(shownIn(to)));
        QCOMPARE(f.txtBeam, shownIn(to).txtBeam);
    }
    // Without a beam convergence there is nothing to convert: the change is made.
    ParameterForm empty = shownIn(from);
    empty.lblWaveLength = wavelength;
    empty.txtBeam.clear();
    QCOMPARE(applyUnit(empty, from, to), QString());
    QCOMPARE(labels(empty), labels(shownIn(to)));
}

void TestUnitSwitching::emptyFieldsBecomeZero() {
    ParameterForm f = angstrom();
    f.txtDefocS.clear();
    f.txtDefocV.clear();
    applyUnit(f, 1, 4);
    QCOMPARE(f.txtDefocS, QStringLiteral("0"));
    QCOMPARE(f.txtDefocV, QStringLiteral("0"));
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
