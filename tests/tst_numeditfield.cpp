// The numeric field: which keys it takes, and falling back to the last number on key release.
#include "NumEditField.h"

#include <QtTest>

class TestNumEditField : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void minusOnlyAtTheStart();
    void wholeTextSelectedStillCounts();
    void controlKeysAlwaysPass();
    void emptiedFieldForgetsLastText();
    void systemTextFallsBackToLastTyped();
    void holderCanRejectKeys();
    void characterTests();
};

void TestNumEditField::typing_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("signed decimal") << "-1.5"
                                    << "-1.5";
    QTest::newRow("letters swallowed") << "1a2"
                                       << "12";
    QTest::newRow("plus and blank swallowed") << "+1 2"
                                              << "12";
    QTest::newRow("second point swallowed") << "1.2.3"
                                            << "1.23";
    QTest::newRow("point first") << ".5"
                                 << ".5";
    QTest::newRow("exponent letter swallowed") << "1e5"
                                               << "15";
}

void TestNumEditField::typing() {
    QFETCH(QString, keys);
    NumEditField f;
    QTest::keyClicks(&f, keys);
    QTEST(f.text(), "text");
}

void TestNumEditField::minusOnlyAtTheStart() {
    NumEditField f;
    QTest::keyClicks(&f, QStringLiteral("12"));
    f.setCursorPosition(1);
    QTest::keyClick(&f, '-');
    QCOMPARE(f.text(), QStringLiteral("12"));
    f.setCursorPosition(0);
    QTest::keyClick(&f, '-');
    QCOMPARE(f.text(), QStringLiteral("-12"));
    f.setCursorPosition(0);
    QTest::keyClick(&f, '-');
    QCOMPARE(f.text(), QStringLiteral("-12"));
}

void TestNumEditField::wholeTextSelectedStillCounts() {
    NumEditField f;
    QTest::keyClicks(&f, QStringLiteral("-5"));
    f.selectAll();
    QTest::keyClick(&f, '-');
    QCOMPARE(f.text(), QStringLiteral("-5"));
    f.clear();
    QTest::keyClicks(&f, QStringLiteral("1.5"));
    f.selectAll();
    QTest::keyClick(&f, '.');
    QCOMPARE(f.text(), QStringLiteral("1.5"));
}

void TestNumEditField::controlKeysAlwaysPass() {
    NumEditField f;
    QTest::keyClicks(&f, QStringLiteral("123"));
    QTest::keyClick(&f, Qt::Key_Left);
    QTest::keyClick(&f, Qt::Key_Backspace);
    QCOMPARE(f.text(), QStringLiteral("13"));
    QTest::keyClick(&f, Qt::Key_Home);
    QTest::keyClick(&f, Qt::Key_Delete);
    QCOMPARE(f.text(), QStringLiteral("3"));
}

void TestNumEditField::emptiedFieldForgetsLastText() {
    NumEditField f;
    QTest::keyClicks(&f, QStringLiteral("42"));
    QCOMPARE(f.lastText(), QStringLiteral("42"));
    f.selectAll();
    QTest::keyClick(&f, Qt::Key_Backspace);
    QCOMPARE(f.text(), QString());
    QCOMPARE(f.lastText(), QString());
}

void TestNumEditField::systemTextFallsBackToLastTyped() {
    NumEditField f;
    QTest::keyClicks(&f, QStringLiteral("7"));
    f.setText(QStringLiteral("abc")); // pasted or written by the program, no key released yet
    QCOMPARE(f.text(), QStringLiteral("abc"));
    QTest::keyClick(&f, Qt::Key_End);
    QCOMPARE(f.text(), QStringLiteral("7"));
}

void TestNumEditField::holderCanRejectKeys() {
    NumEditField f;
    f.keyDownHandler = [](const QString& key) { return key == QLatin1String("9"); };
    QTest::keyClicks(&f, QStringLiteral("1929"));
    QCOMPARE(f.text(), QStringLiteral("12"));
}

void TestNumEditField::characterTests() {
    QVERIFY(isDigit(QStringLiteral("7x")));
    QVERIFY(!isDigit(QStringLiteral("x7")));
    QVERIFY(!isDigit(QString()));
    QVERIFY(isCntrl(QStringLiteral("\tabc")));
    QVERIFY(isCntrl(QString(QChar(127))));
    QVERIFY(!isCntrl(QStringLiteral("a\t")));
}

QTEST_MAIN(TestNumEditField)
#include "tst_numeditfield.moc"
