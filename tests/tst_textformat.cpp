// Number reading, the default number text, masks, fixed-width fields and significant figures.
#include "TextFormat.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace aberly;

// Qt Test runs each private slot as a test, and each xxx_data slot fills a table whose rows the
// slot of the same name runs once apiece, reading the columns with QFETCH.
class TestTextFormat : public QObject {
    Q_OBJECT
private slots:
    void val_data();
    void val();
    void str_data();
    void str();
    void strSinglePrecision();
    void format_data();
    void format();
    void formatEx_data();
    void formatEx();
    void significantFiguresMask_data();
    void significantFiguresMask();
    void formatSignificantFigures_data();
    void formatSignificantFigures();
    void log10ExactOnPowersOfTen();
    void numberText_data();
    void numberText();
    void numberTextFitsAndReadsBack();
    void fourFigureText_data();
    void fourFigureText();
    void addDecimal_data();
    void addDecimal();
};

// The rows fix how Val reads text. Leading blanks are skipped, and reading stops at the first
// character that cannot continue a number ("12a" gives 12, "1-2" gives 1). An "e" with no digits
// after it is ignored. Unreadable text gives 0. A comma acts as the decimal point only when no
// point came before it ("1,5" gives 1.5, "1.5,3" gives 1.5). Overflow gives a signed infinity and
// underflow gives 0.
void TestTextFormat::val_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << "500" << 500.0;
    QTest::newRow("decimal") << "0.02508" << 0.02508;
    QTest::newRow("leading blanks") << "   1.2" << 1.2;
    QTest::newRow("trailing text") << "12a" << 12.0;
    QTest::newRow("sign inside") << "1-2" << 1.0;
    QTest::newRow("negative") << "-2.5" << -2.5;
    QTest::newRow("plus") << "+3" << 3.0;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("dangling exponent") << "2e" << 2.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("lone minus") << "-" << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("decimal comma") << "1,5" << 1.5;
    QTest::newRow("decimal comma first") << ",5" << 0.5;
    QTest::newRow("only the first comma") << "1,2,3" << 1.2;
    QTest::newRow("comma after the point stops") << "1.5,3" << 1.5;
    QTest::newRow("comma with exponent") << "1,5e2" << 150.0;
    QTest::newRow("inf") << "inf" << qInf();
    QTest::newRow("signed infinity") << "-Infinity" << -qInf();
    QTest::newRow("nan") << " NaN" << qQNaN();
    QTest::newRow("beyond the doubles") << "1e999" << qInf();
    QTest::newRow("beyond the doubles, negative") << "-1e999" << -qInf();
    // 400 nines times 1e-50 is still about 1e350, above the largest double, so the text must read
    // as infinity even though its exponent is negative.
    QTest::newRow("many digits beyond") << (QString(400, QLatin1Char('9')) + "e-50") << qInf();
    QTest::newRow("below the doubles") << "1e-999" << 0.0;
    // 0.0001e-400 is 1e-404, below the smallest subnormal double (about 4.9e-324), so it reads as
    // 0 rather than as a denormal.
    QTest::newRow("leading zeros below") << "0.0001e-400" << 0.0;
}

void TestTextFormat::val() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // The "nan" row passes only because QCOMPARE on doubles counts a NaN as equal to a NaN.
    QCOMPARE(Val(text), expected);
}

// Str gives the shortest text that reads back to the same double. Plain notation is used from 1e-6
// up to at least 11 integer digits, with "e-20" and "e+300" beyond that range. Negative zero
// prints as "0".
void TestTextFormat::str_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << 500.0 << "500";
    QTest::newRow("negative") << -1.0 << "-1";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("tenth") << 0.1 << "0.1";
    QTest::newRow("sum") << 1.2 + 0.1 << "1.3";
    QTest::newRow("shortest round trip") << 0.010007974481658691 << "0.010007974481658691";
    QTest::newRow("small plain") << 0.000001 << "0.000001";
    QTest::newRow("large plain") << 12345678901.0 << "12345678901";
    QTest::newRow("tiny exponent") << 1e-20 << "1e-20";
    QTest::newRow("huge exponent") << 1e300 << "1e+300";
}

void TestTextFormat::str() {
    QFETCH(double, x);
    QFETCH(QString, expected);
    QCOMPARE(Str(x), expected);
    // The round trip through Val must hold for every row. For -0.0, the text "0" reads back as +0,
    // which QCOMPARE accepts because -0.0 == 0.0.
    QCOMPARE(Val(Str(x)), x);
}

// The float overload must give the float's own shortest text. Widened to double, float(0.1) is
// 0.100000001490116..., yet the expected text is "0.1".
void TestTextFormat::strSinglePrecision() {
    QCOMPARE(Str(0.1f), QStringLiteral("0.1"));
    QCOMPARE(Str(float(0.02508 / 10)), QStringLiteral("0.002508"));
    QCOMPARE(Str(float(30.0 / 10)), QStringLiteral("3"));
    QCOMPARE(Str(float(0.5 * 10)), QStringLiteral("5"));
}

// Mask rows pin the rounding and the digit rules. Halves round away from zero: 0.125 is exactly
// representable, so "-#.##" gives 0.13, and -0.125 gives -0.13. "0" places are kept and trailing
// "#" places are dropped, along with a point left bare. The integer part may outgrow the mask
// (12345 through "#"). A value that rounds to zero loses its sign, and a carry may add a digit
// (9.9999 to 10.00).
void TestTextFormat::format_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("six decimals") << 0.02507928229963468 << "#0.000000"
                                  << "0.025079";
    QTest::newRow("five decimals") << 0.025079 << "0.00000"
                                   << "0.02508";
    QTest::newRow("fixed zeros kept") << 0.5 << "0.0000"
                                      << "0.5000";
    QTest::newRow("hash drops trailing zeros") << 0.25 << "-#.##"
                                               << "0.25";
    QTest::newRow("hash rounds half away") << 0.125 << "-#.##"
                                           << "0.13";
    QTest::newRow("negative half away") << -0.125 << "-#.##"
                                        << "-0.13";
    QTest::newRow("no point without digits") << 2.0 << "-#.#"
                                             << "2";
    QTest::newRow("integer mask rounds") << 12.5 << "-##"
                                         << "13";
    QTest::newRow("wider than mask") << 12345.0 << "#"
                                     << "12345";
    QTest::newRow("zero through hash") << 0.0 << "#"
                                       << "0";
    QTest::newRow("rounds to zero, no sign") << -0.001 << "-#.##"
                                             << "0";
    QTest::newRow("carry") << 9.9999 << "0.00"
                           << "10.00";
    QTest::newRow("eight hashes") << 16777215.0 << "########"
                                  << "16777215";
    // 0.010007974481658691 has 17 significant digits starting at the second decimal, so 18
    // decimals must reproduce Str's round-trip digits exactly, with no binary tail.
    QTest::newRow("eighteen decimals") << 0.010007974481658691 << "0.000000000000000000"
                                       << "0.010007974481658691";
}

void TestTextFormat::format() {
    QFETCH(double, x);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(Format(x, mask), expected);
}

// A mask of width "@" characters right-aligns the text in that many columns and never cuts longer
// text. For example, "1.2" in 12 columns gets 9 leading spaces. With replaceComma set, only the
// first comma becomes a point.
void TestTextFormat::formatEx_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("replaceComma");
    QTest::addColumn<QString>("expected");
    QTest::newRow("right aligned") << "1.2" << 12 << true << "         1.2";
    QTest::newRow("decimal comma") << "1,5" << 12 << true << "         1.5";
    QTest::newRow("only first comma") << "1,2,3" << 12 << true << "       1.2,3";
    QTest::newRow("commas kept") << "a,b" << 5 << false << "  a,b";
    QTest::newRow("longer never cut") << "1234567890123" << 12 << true << "1234567890123";
    QTest::newRow("exact width") << "12345678" << 8 << true << "12345678";
}

void TestTextFormat::formatEx() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, replaceComma);
    QFETCH(QString, expected);
    QCOMPARE(FormatEx(text, QString(width, QLatin1Char('@')), replaceComma), expected);
    // Calling without the flag checks that replacing the comma is the default, so this call runs
    // only for rows that set the flag.
    if (replaceComma)
        QCOMPARE(FormatEx(text, QString(width, QLatin1Char('@'))), expected);
}

// The mask carries the value's integer digits plus enough decimals for n significant figures. For
// 0.0625 with n = 2, the first figure sits in the second decimal, so the mask has three decimals:
// "-#.###". For 500 with n = 8, it has 3 integer and 5 decimal places. Integers longer than n keep
// every digit ("-####" for 1000), and zero gets "-0".
void TestTextFormat::significantFiguresMask_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("mask");
    QTest::newRow("zero") << 0.0 << 2 << "-0";
    QTest::newRow("0.125") << 0.125 << 2 << "-#.##";
    QTest::newRow("0.0625") << 0.0625 << 2 << "-#.###";
    QTest::newRow("2.5") << 2.5 << 2 << "-#.#";
    QTest::newRow("12.5") << 12.5 << 2 << "-##";
    QTest::newRow("1000") << 1000.0 << 2 << "-####";
    QTest::newRow("500 eight figures") << 500.0 << 8 << "-###.#####";
    QTest::newRow("negative") << -0.5 << 2 << "-#.##";
}

void TestTextFormat::significantFiguresMask() {
    QFETCH(double, x);
    QFETCH(int, n);
    QFETCH(QString, mask);
    QCOMPARE(SignificantFiguresMask(x, n), mask);
}

// Rounding follows Format through the significant-figure mask. For 1234.56789 with 8 figures there
// are 4 integer and 4 decimal places, so the result is 1234.5679. Trailing zeros are dropped (500
// gives "500"), and 12.5 at 2 figures rounds half away to "13".
void TestTextFormat::formatSignificantFigures_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << 2 << "0";
    QTest::newRow("1000") << 1000.0 << 2 << "1000";
    QTest::newRow("minus half") << -0.5 << 2 << "-0.5";
    QTest::newRow("12.5 no point") << 12.5 << 2 << "13";
    QTest::newRow("quarter") << 0.25 << 2 << "0.25";
    QTest::newRow("3/8") << 0.375 << 2 << "0.38";
    QTest::newRow("defocus") << 500.0 << 8 << "500";
    QTest::newRow("defocus digits") << 1234.56789 << 8 << "1234.5679";
    QTest::newRow("nm defocus") << double(50.0f) << 8 << "50";
    QTest::newRow("single precision noise") << double(float(500.0 / 10)) << 8 << "50";
    // 1000 has to count as four integer digits. That depends on Log10(1000) being exactly 3, which
    // log10ExactOnPowersOfTen checks.
    QTest::newRow("exact power of ten") << 1000.0 << 8 << "1000";
}

void TestTextFormat::formatSignificantFigures() {
    QFETCH(double, x);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(FormatSignificantFigures(x, n), expected);
}

void TestTextFormat::log10ExactOnPowersOfTen() {
    QCOMPARE(Log10(1000), 3.0);
    QCOMPARE(Log10(1e308), 308.0);
    QCOMPARE(Log10(1), 0.0);
    // For a value that is not a power of ten at or above 1, the test accepts the plain ratio of
    // natural logarithms.
    QCOMPARE(Log10(0.001), std::log(0.001) / std::log(10.0));
    QCOMPARE(std::floor(Log10(1000)), 3.0); // ln(1000)/ln(10) alone floors to 2
}

// NumberText trims binary noise (0.1 + 0.2 gives "0.3") and keeps texts to twelve characters at
// most. The expected texts show this: "0.0100079745", "123456789012", "1.2345679e12" and
// "-1.234568e11". A minus sign costs one figure, and exponents carry no "+".
void TestTextFormat::numberText_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << 500.0 << "500";
    QTest::newRow("negative") << -1.0 << "-1";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("step noise") << 500.30000000000007 << "500.3";
    QTest::newRow("tenth of a wavelength") << 0.02508 / 10 << "0.002508";
    QTest::newRow("333 A in nm") << 333.0 / 10 << "33.3";
    QTest::newRow("twelve characters") << 0.0100079745 << "0.0100079745";
    // 0.010007974481658691 rounded at ten decimals gives ...974481 to ...9745, which fills the
    // twelve characters.
    QTest::newRow("back from mrad") << 0.010007974481658691 << "0.0100079745";
    QTest::newRow("long fraction") << 1234567.8901234 << "1234567.8901";
    // The rounding carry reaches the units digit, so the text shrinks to "1" instead of keeping
    // nines.
    QTest::newRow("rounds up to fewer digits") << 0.99999999999999 << "1";
    QTest::newRow("twelve digits") << 123456789012.0 << "123456789012";
    QTest::newRow("thirteen digits") << 1234567890123.0 << "1.2345679e12";
    QTest::newRow("negative, too wide") << -123456789012.0 << "-1.234568e11";
    QTest::newRow("small plain") << 0.000001 << "0.000001";
    QTest::newRow("small with exponent") << 1.5e-13 << "1.5e-13";
    QTest::newRow("tiny") << 1e-20 << "1e-20";
    QTest::newRow("huge") << 1e300 << "1e300";
    QTest::newRow("smallest double") << 4.9406564584124654e-324 << "4.94066e-324";
}

void TestTextFormat::numberText() {
    QFETCH(double, x);
    QFETCH(QString, expected);
    QCOMPARE(NumberText(x), expected);
}

// FourFigureText keeps four significant figures and drops trailing zeros. It never cuts integer
// digits (123456.7 gives "123457"). Below one it still keeps four figures (0.000123456 gives
// "0.0001235"). Values too small for the columns fall back to NumberText's form, and NaN gives
// "nan".
void TestTextFormat::fourFigureText_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the worked spread, A") << 53.170188425 << "53.17";
    QTest::newRow("the worked spread, nm") << 5.3170188425 << "5.317";
    QTest::newRow("rounds up") << 125.20622549961696 << "125.2";
    QTest::newRow("trailing zeros dropped") << 40.00001 << "40";
    QTest::newRow("more integer digits than four") << 123456.7 << "123457";
    QTest::newRow("below one") << 0.000123456 << "0.0001235";
    QTest::newRow("negative") << -53.170188425 << "-53.17";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("too small for the columns: as NumberText") << 1.23456e-20 << "1.23456e-20";
    QTest::newRow("not a number") << std::nan("") << "nan";
}

void TestTextFormat::fourFigureText() {
    QFETCH(double, x);
    QFETCH(QString, expected);
    QCOMPARE(FourFigureText(x), expected);
}

void TestTextFormat::numberTextFitsAndReadsBack() {
    // Across the magnitudes a value takes in a field: the text fits the file's columns, and
    // reads back as the value to the figures it keeps (exactly where it keeps 15).
    QRandomGenerator random(11);
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = random.generateDouble() * 10;
        const int exponent = random.bounded(-30, 31);
        // The magnitudes span about 1e-30 to 1e31, and the sign alternates so that every other
        // value costs the minus column. A mantissa of exactly 0 gives x = 0, which the checks
        // below still accept.
        const double x = (i % 2 ? -1 : 1) * mantissa * std::pow(10.0, exponent);
        const QString text = NumberText(x);
        QVERIFY2(text.size() <= kNumberColumns, qPrintable(text));
        // Figures are counted in the mantissa only, before any "e", with leading zeros skipped.
        // For example, "0.002508" counts 4.
        int figures = 0;
        for (QChar c :
             text.left(text.indexOf(QLatin1Char('e')) < 0 ? text.size()
                                                          : text.indexOf(QLatin1Char('e')))) {
            if (c.isDigit() && (figures > 0 || c != QLatin1Char('0')))
                ++figures;
        }
        const double back = Val(text);
        // Half a unit in the last kept figure is at most 5 * 10^-figures of |x|, the worst case
        // being a leading digit of 1. The factor 5.5 leaves a margin over that bound. qMax keeps a
        // text with no nonzero figure from getting a bound of exactly |x|.
        const double allowed = std::fabs(x) * 5.5 * std::pow(10.0, -qMax(figures, 1));
        QVERIFY2(std::fabs(back - x) <= allowed, qPrintable(text + " for " + Str(x)));
        // An exponent form always has room for six figures.
        QVERIFY2(std::fabs(back - x) <= std::fabs(x) * 5e-6, qPrintable(text));
    }
}

void TestTextFormat::addDecimal_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("presses");
    QTest::addColumn<double>("expected");
    QTest::newRow("C3 down") << 1.2 << -0.1 << 1 << 1.1;
    QTest::newRow("three defocus steps") << 500.0 << 0.1 << 3 << 500.3;
    QTest::newRow("down to zero") << 0.3 << -0.1 << 3 << 0.0;
    QTest::newRow("through zero") << 0.1 << -0.3 << 1 << -0.2;
    QTest::newRow("more decimals in the value") << 1.25 << 0.1 << 1 << 1.35;
    QTest::newRow("more decimals in the step") << 2.0 << 0.005 << 7 << 2.035;
    QTest::newRow("whole steps") << 0.0 << 10.0 << 4 << 40.0;
    QTest::newRow("no step") << 1.2 << 0.0 << 1 << 1.2;
    QTest::newRow("a value from mrad") << 0.0100079745 << 0.1 << 1 << 0.1100079745;
    QTest::newRow("tiny values") << 1e-20 << 1e-20 << 2 << 3e-20;
    QTest::newRow("step lost in a huge value") << 1e300 << 1.0 << 1 << 1e300;
}

void TestTextFormat::addDecimal() {
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(int, presses);
    QFETCH(double, expected);
    double v = value;
    // Each result feeds the next call, so any rounding error would build up over the presses and
    // show in the compared text.
    for (int i = 0; i < presses; ++i)
        v = AddDecimal(v, step);
    QCOMPARE(Str(v), Str(expected));     // exactly: QCOMPARE on doubles forgives the last bits
    QVERIFY(!std::signbit(v) || v != 0); // never "-0"
}

// This main runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestTextFormat)
#include "tst_textformat.moc"
