// Draw and Redraw enabling from the typed values and chosen curves; the size-field character test.
#include "DefaultSet.h"
#include "InputChecks.h"

#include <QtTest>

using namespace aberly;

namespace {

// The default set with its wavelength, the phase CTF alone chosen.
ParameterForm complete() {
    // Clearing the three envelope boxes means that any row which also clears chkSin leaves no
    // curve chosen at all, which the "no curve" row relies on.
    ParameterForm f = defaultForm();
    f.txtTitle.clear();
    f.lblWaveLength = QStringLiteral("0.02508");
    f.chkEnv = f.chkEf = f.chkEs = false;
    return f;
}

} // namespace

class TestInputChecks : public QObject {
    Q_OBJECT
private slots:
    void selectChkLast_data();
    void selectChkLast();
    void missingVoltageClearsWavelength();
    void orderOfTheChecksMatters();
    void envelopeBoxFollowsEfAndEs();
    void txtCheck_data();
    void txtCheck();
};

// Each row names the member to change in the complete set and the text to type into it, the number
// of open graphs handed to both checks, and the Draw and Redraw states expected afterwards;
// comparing the first two rows shows that Redraw needs at least one open graph.
void TestInputChecks::selectChkLast_data() {
    QTest::addColumn<QString>("field"); // the field changed from the complete set
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("graphs");
    QTest::addColumn<bool>("draw");
    QTest::addColumn<bool>("redraw");
    QTest::newRow("complete, no graph") << ""
                                        << "" << 0 << true << false;
    QTest::newRow("complete, a graph open") << ""
                                            << "" << 1 << true << true;
    // Only the field column matters here; chkSin is simply cleared and the value text is ignored.
    QTest::newRow("no curve") << "chkSin"
                              << "0" << 1 << false << false;
    QTest::newRow("voltage 0") << "txtAcc"
                               << "0" << 1 << false << false;
    QTest::newRow("voltage below 0 gives no wavelength") << "txtAcc"
                                                         << "-200" << 1 << false << false;
    // A positive but tiny voltage still disables Draw, as the row name says it yields no
    // wavelength, while a voltage of 0 or below is refused too.
    QTest::newRow("voltage too small for a wavelength") << "txtAcc"
                                                        << "1e-323" << 0 << false << false;
    // The text "nan" passes these checks and keeps Draw enabled, so any refusal of it has to come
    // from Draw itself.
    QTest::newRow("voltage beyond the numbers is left to Draw") << "txtAcc"
                                                                << "nan" << 0 << true << false;
    // A comma as the decimal separator is accepted here.
    QTest::newRow("a decimal comma voltage") << "txtAcc"
                                             << "0,5" << 0 << true << false;
    QTest::newRow("C3 0 is fine") << "txtSph"
                                  << "0" << 0 << true << false;
    QTest::newRow("defocus 0 is fine") << "txtDefocV"
                                       << "0" << 0 << true << false;
    // A C3 of a single blank counts as missing, unlike a C3 of "0".
    QTest::newRow("C3 blank") << "txtSph"
                              << " " << 0 << false << false;
    // An empty C5, unlike a blank C3, is not treated as missing, so both buttons stay enabled with
    // one graph open.
    QTest::newRow("C5 empty changes nothing") << "txtFifthSphAbe"
                                              << "" << 1 << true << true;
    QTest::newRow("width only blanks") << "txtWidth"
                                       << "   " << 0 << false << false;
    QTest::newRow("range only a sign") << "txtAper"
                                       << "-" << 0 << false << false;
    // The envelope box with Ef ticked counts as a curve on its own, without the phase CTF.
    QTest::newRow("envelope alone") << "envelopeOnly"
                                    << "" << 0 << true << false;
}

// The change is applied, then checkRequiredValues runs before checkCurveChoice, the order a text
// change uses according to orderOfTheChecksMatters; the "no curve" row depends on that order.
void TestInputChecks::selectChkLast() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, graphs);
    ParameterForm f = complete();
    if (field == QLatin1String("chkSin"))
        f.chkSin = false;
    else if (field == QLatin1String("txtAcc"))
        f.txtAcc = FormValue::typed(value);
    else if (field == QLatin1String("txtSph"))
        f.txtSph = FormValue::typed(value);
    else if (field == QLatin1String("txtDefocV"))
        f.txtDefocV = FormValue::typed(value);
    else if (field == QLatin1String("txtFifthSphAbe"))
        f.txtFifthSphAbe = FormValue::typed(value);
    else if (field == QLatin1String("txtWidth"))
        f.txtWidth = FormValue::typed(value);
    else if (field == QLatin1String("txtAper"))
        f.txtAper = FormValue::typed(value);
    else if (field == QLatin1String("envelopeOnly")) {
        f.chkSin = false;
        f.chkEnv = f.chkEf = true;
    }
    ButtonStates b;
    checkRequiredValues(f, b, graphs);
    checkCurveChoice(f, b, graphs);
    QTEST(b.draw, "draw");
    QTEST(b.redraw, "redraw");
}

// Voltage 0 has to make checkRequiredValues empty the wavelength label that complete() filled, not
// just disable Draw.
void TestInputChecks::missingVoltageClearsWavelength() {
    ParameterForm f = complete();
    f.txtAcc = FormValue::typed(QStringLiteral("0"));
    ButtonStates b;
    checkRequiredValues(f, b, 0);
    QCOMPARE(f.lblWaveLength, QString());
}

void TestInputChecks::orderOfTheChecksMatters() {
    // Every input complete but no curve: checkCurveChoice then checkRequiredValues (activation)
    // leaves Draw enabled; checkRequiredValues then checkCurveChoice (a text change) leaves it
    // disabled.
    ParameterForm f = complete();
    f.chkSin = false;
    ButtonStates activation;
    checkCurveChoice(f, activation, 0);
    checkRequiredValues(f, activation, 0);
    QVERIFY(activation.draw);
    ButtonStates change;
    checkRequiredValues(f, change, 0);
    checkCurveChoice(f, change, 0);
    QVERIFY(!change.draw);
}

// The envelope box is enabled only while Ef or Es is ticked; the same ButtonStates is reused, so
// the second checkCurveChoice must itself turn Draw off.
void TestInputChecks::envelopeBoxFollowsEfAndEs() {
    ParameterForm f = complete();
    f.chkSin = false;
    f.chkEnv = f.chkEf = true;
    ButtonStates b;
    checkCurveChoice(f, b, 0);
    QVERIFY(f.chkEnvEnabled && b.draw);
    // Es is already false from complete(), so clearing Ef leaves neither ticked, and the
    // still-ticked envelope box no longer counts as a curve.
    f.chkEf = false; // Ef and Es cleared: the box is disabled but keeps its tick
    checkCurveChoice(f, b, 0);
    QVERIFY(!f.chkEnvEnabled);
    QVERIFY(f.chkEnv);
    QVERIFY(!b.draw);
}

// Positions are counted from 1: in "12a", position 1 is "1" and position 3 is "a". Letters and
// positions past the end give an empty string, while digits, signs and the point are returned as
// the kept character.
void TestInputChecks::txtCheck_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("kept");
    QTest::newRow("letter") << "12a" << 3 << "";
    QTest::newRow("digit") << "12a" << 1 << "1";
    QTest::newRow("beyond") << "12a" << 4 << "";
    QTest::newRow("sign") << "1-2" << 2 << "-";
    QTest::newRow("plus") << "+" << 1 << "+";
    QTest::newRow("point") << "1." << 2 << ".";
}

void TestInputChecks::txtCheck() {
    QFETCH(QString, text);
    QFETCH(int, position);
    // The global scope is named because, inside this member, a plain txtCheck would find the slot
    // of the same name.
    QTEST(::txtCheck(text, position), "kept");
}

QTEST_GUILESS_MAIN(TestInputChecks)
#include "tst_inputchecks.moc"
