// Converting the parameter window between Angstrom, nm and mrad, and the preference model.
#include "FieldNumbers.h"
#include "PreferenceModel.h"
#include "TextFormat.h"
#include "UnitForms.h"
#include "UnitSwitching.h"
#include "Wavelength.h"

#include <QtTest>

using namespace aberly;

namespace {

// The unit setting as text, so that a failed comparison names it.
QString labels(const ParameterForm& f) {
    return QLatin1String(unitName(f.units()));
}

// The five converted texts: defocus, defocus spread, calculation range, wavelength, beam
// convergence.
QStringList values(const ParameterForm& f) {
    return {f.txtDefocV.text(), f.txtDefocS.text(), f.txtAper.text(), f.lblWaveLength,
            f.txtBeam.text()};
}

// One physical parameter set as the parameter window shows it in each unit setting: 500
// Angstrom, 30 Angstrom, 0.5 /Angstrom at 200 kV, with a beam convergence of 0.01 /Angstrom,
// which is 0.2507934045054801 mrad at the wavelength of 200 kV (0.025079340450548007 Angstrom),
// written in the twelve columns of a field.
ParameterForm shownIn(UnitSetting units) {
    ParameterForm f;
    const bool nm = !units.angstrom;
    const bool mrad = units.mrad;
    f.setUnits(units);
    f.txtAcc = FormValue::typed(QStringLiteral("200"));
    f.txtDefocV = FormValue::typed(nm ? QStringLiteral("50") : QStringLiteral("500"));
    f.txtDefocS = FormValue::typed(nm ? QStringLiteral("3") : QStringLiteral("30"));
    f.txtAper = FormValue::typed(nm ? QStringLiteral("5") : QStringLiteral("0.5"));
    f.lblWaveLength = nm ? QStringLiteral("0.002508") : QStringLiteral("0.02508");
    f.txtBeam = FormValue::typed(mrad ? QStringLiteral("0.2507934045")
                                 : nm ? QStringLiteral("0.1")
                                      : QStringLiteral("0.01"));
    return f;
}

} // namespace

class TestUnitSwitching : public QObject {
    Q_OBJECT
private slots:
    void everyTransition_data();
    void everyTransition();
    void thereAndBackGivesEveryField_data();
    void thereAndBackGivesEveryField();
    void anEditedFieldIsTheUsersNumber();
    void withoutWavelengthTheChangeIsRefused_data();
    void withoutWavelengthTheChangeIsRefused();
    void emptyFieldsBecomeZero();
    void unchangedChoiceChangesNothing();
    void unitsFromTheControls_data();
    void unitsFromTheControls();
    void unknownUnitsChangeNothing();
    void colourNumber();
    void signMemory();
};

void TestUnitSwitching::everyTransition_data() {
    QTest::addColumn<UnitSetting>("from");
    QTest::addColumn<UnitSetting>("to");
    QTest::addColumn<QString>("beam"); // the beam convergence after the change
    // Every value is written with as many figures as a field's twelve columns hold: into mrad
    // 0.2507934045054801 shows as 0.2507934045; out of mrad, 0.2507934045 mrad is
    // 0.009999999999781491 /Angstrom, which shows as 0.01. A change of length unit alone
    // multiplies or divides by 10.
    QTest::newRow("A -> A mrad, into mrad") << kAngstrom << kAngstromMrad << "0.2507934045";
    QTest::newRow("A mrad -> A, out of mrad") << kAngstromMrad << kAngstrom << "0.01";
    QTest::newRow("nm -> nm mrad, into mrad") << kNm << kNmMrad << "0.2507934045";
    QTest::newRow("nm mrad -> nm, out of mrad") << kNmMrad << kNm << "0.1";
    QTest::newRow("A -> nm, Angstrom to nm") << kAngstrom << kNm << "0.1";
    QTest::newRow("nm -> A, nm to Angstrom") << kNm << kAngstrom << "0.01";
    QTest::newRow("A mrad -> nm mrad, mrad stays") << kAngstromMrad << kNmMrad << "0.2507934045";
    QTest::newRow("nm mrad -> A mrad, mrad stays") << kNmMrad << kAngstromMrad << "0.2507934045";
    QTest::newRow("A -> nm mrad, to nm and mrad") << kAngstrom << kNmMrad << "0.2507934045";
    QTest::newRow("nm mrad -> A, from nm and mrad") << kNmMrad << kAngstrom << "0.01";
    QTest::newRow("A mrad -> nm, from mrad to nm") << kAngstromMrad << kNm << "0.1";
    QTest::newRow("nm -> A mrad, to Angstrom and mrad") << kNm << kAngstromMrad << "0.2507934045";
}

void TestUnitSwitching::everyTransition() {
    QFETCH(UnitSetting, from);
    QFETCH(UnitSetting, to);
    QFETCH(QString, beam);
    ParameterForm f = shownIn(from);
    QCOMPARE(applyUnit(f, from, to), QString());
    ParameterForm expected = shownIn(to);
    expected.txtBeam = FormValue::typed(beam);
    QCOMPARE(values(f), values(expected));
    QCOMPARE(labels(f), labels(expected));
}

void TestUnitSwitching::thereAndBackGivesEveryField_data() {
    addEveryTransition();
}

// A change and its reverse give back every field to the last digit, and the number behind it,
// though the other unit's texts hold the numbers only rounded to twelve columns.
void TestUnitSwitching::thereAndBackGivesEveryField() {
    QFETCH(UnitSetting, from);
    QFETCH(UnitSetting, to);
    ParameterForm f = awkwardIn(from);
    const ParameterForm typed = f;
    QCOMPARE(applyUnit(f, from, to), QString());
    QCOMPARE(labels(f), labels(shownIn(to)));
    for (UnitField field : kUnitFields) {
        const QString shown = f.value(field).text();
        QVERIFY2(shown.size() <= kNumberColumns, qPrintable(shown));
        // The text is the number converted, to as many figures as the columns hold.
        const double converted = convertField(field, typed.value(field).value(), from, to,
                                              electronWavelength(300, true));
        QVERIFY(qAbs(Val(shown) - converted) <= qAbs(converted) * 1e-9);
    }
    QCOMPARE(f.lblWaveLength, WaveLength(300, to.angstrom));
    QCOMPARE(applyUnit(f, to, from), QString());
    for (UnitField field : kUnitFields) {
        QCOMPARE(f.value(field).text(), typed.value(field).text());
        QCOMPARE(Str(fieldNumber(f, field, from)), Str(typed.value(field).value()));
    }
    QCOMPARE(f.lblWaveLength, typed.lblWaveLength);
    QCOMPARE(labels(f), labels(typed));
}

// A number typed over a converted one is what the field stands for from then on.
void TestUnitSwitching::anEditedFieldIsTheUsersNumber() {
    ParameterForm f = awkwardIn(kAngstrom);
    applyUnit(f, kAngstrom, kNmMrad);
    f.txtDefocV = FormValue::typed(QStringLiteral("60"));
    f.txtBeam = FormValue::typed(QStringLiteral("0.5"));
    applyUnit(f, kNmMrad, kAngstrom);
    QCOMPARE(f.txtDefocV.text(), QStringLiteral("600"));
    QCOMPARE(f.txtBeam.text(), NumberText(0.5 / (electronWavelength(300, true) * 1e3)));
    QCOMPARE(f.txtDefocS.text(), QStringLiteral("13.6"));
}

void TestUnitSwitching::withoutWavelengthTheChangeIsRefused_data() {
    QTest::addColumn<UnitSetting>("from");
    QTest::addColumn<UnitSetting>("to");
    QTest::addColumn<QString>("voltage"); // the wavelength follows it
    QTest::addColumn<bool>("refused");
    const auto name = [](UnitSetting u) {
        return u.angstrom ? (u.mrad ? "A mrad" : "A") : (u.mrad ? "nm mrad" : "nm");
    };
    const struct {
        UnitSetting from, to;
        bool needsWavelength;
    } changes[] = {{kAngstrom, kAngstromMrad, true},
                   {kAngstromMrad, kAngstrom, true},
                   {kNm, kNmMrad, true},
                   {kNmMrad, kNm, true},
                   {kAngstrom, kNmMrad, true},
                   {kNmMrad, kAngstrom, true},
                   {kAngstromMrad, kNm, true},
                   {kNm, kAngstromMrad, true},
                   {kAngstrom, kNm, false},
                   {kNm, kAngstrom, false},
                   {kAngstromMrad, kNmMrad, false},
                   {kNmMrad, kAngstromMrad, false}};
    for (const auto& c : changes) {
        for (const char* voltage : {"", "0", "-100"})
            QTest::addRow("%s -> %s, voltage \"%s\"", name(c.from), name(c.to), voltage)
                << c.from << c.to << QString::fromLatin1(voltage) << c.needsWavelength;
    }
}

void TestUnitSwitching::withoutWavelengthTheChangeIsRefused() {
    QFETCH(UnitSetting, from);
    QFETCH(UnitSetting, to);
    QFETCH(QString, voltage);
    QFETCH(bool, refused);
    ParameterForm f = shownIn(from);
    f.txtAcc = FormValue::typed(voltage);
    f.lblWaveLength.clear();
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
        QCOMPARE(f.txtBeam.text(), shownIn(to).txtBeam.text());
    }
    // Without a beam convergence there is nothing to convert: the change is made.
    ParameterForm empty = shownIn(from);
    empty.txtAcc = FormValue::typed(voltage);
    empty.txtBeam = FormValue();
    QCOMPARE(applyUnit(empty, from, to), QString());
    QCOMPARE(labels(empty), labels(shownIn(to)));
}

void TestUnitSwitching::emptyFieldsBecomeZero() {
    ParameterForm f = shownIn(kAngstrom);
    f.txtDefocS = FormValue();
    f.txtDefocV = FormValue();
    applyUnit(f, kAngstrom, kNm);
    QCOMPARE(f.txtDefocS.text(), QStringLiteral("0"));
    QCOMPARE(f.txtDefocV.text(), QStringLiteral("0"));
}

void TestUnitSwitching::unchangedChoiceChangesNothing() {
    ParameterForm f = shownIn(kAngstrom);
    const ParameterForm before = f;
    for (UnitSetting units : {kAngstrom, kAngstromMrad, kNm, kNmMrad})
        applyUnit(f, units, units);
    QCOMPARE(f.txtDefocV.text(), before.txtDefocV.text());
    QCOMPARE(f.txtBeam.text(), before.txtBeam.text());
    QCOMPARE(labels(f), labels(before));
}

void TestUnitSwitching::unitsFromTheControls_data() {
    QTest::addColumn<bool>("ang");
    QTest::addColumn<bool>("nm");
    QTest::addColumn<bool>("mrad");
    QTest::addColumn<bool>("known");
    QTest::addColumn<UnitSetting>("units");
    QTest::newRow("Angstrom") << true << false << false << true << kAngstrom;
    QTest::newRow("Angstrom mrad") << true << false << true << true << kAngstromMrad;
    QTest::newRow("nm") << false << true << false << true << kNm;
    QTest::newRow("nm mrad") << false << true << true << true << kNmMrad;
    QTest::newRow("neither") << false << false << true << false << UnitSetting{};
    QTest::newRow("both") << true << true << false << false << UnitSetting{};
}

void TestUnitSwitching::unitsFromTheControls() {
    QFETCH(bool, ang);
    QFETCH(bool, nm);
    QFETCH(bool, mrad);
    QFETCH(bool, known);
    QFETCH(UnitSetting, units);
    PreferenceModel m;
    m.optAng = ang;
    m.optNm = nm;
    m.chkmrad = mrad;
    QCOMPARE(m.units().has_value(), known);
    if (known)
        QVERIFY(*m.units() == units);
}

// A length choice with neither or both units checked converts nothing and refuses nothing,
// whichever side of the change it is on.
void TestUnitSwitching::unknownUnitsChangeNothing() {
    PreferenceModel unknown;
    unknown.optAng = false;
    unknown.optNm = false;
    for (UnitSetting units : {kAngstrom, kAngstromMrad, kNm, kNmMrad}) {
        ParameterForm f = shownIn(units);
        f.txtAcc = FormValue(); // a change into or out of mrad would be refused
        const ParameterForm before = f;
        QCOMPARE(applyUnit(f, unknown.units(), std::optional<UnitSetting>(units)), QString());
        QCOMPARE(applyUnit(f, std::optional<UnitSetting>(units), unknown.units()), QString());
        QCOMPARE(unitChangeRefusal(f, unknown.units(), std::optional<UnitSetting>(units)),
                 QString());
        QCOMPARE(values(f), values(before));
        QCOMPARE(labels(f), labels(before));
    }
}

void TestUnitSwitching::colourNumber() {
    QCOMPARE(PreferenceModel::ColorToInt(QColor(0x12, 0x34, 0x56)), 5649426);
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
