// The numeric field: which keys it takes, and falling back to the last number on key release.
#include "NumEditField.h"

#include <QtTest>

using namespace aberly;

class TestNumEditField : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void minusOnlyAtTheStart();
    void typingOverASelection_data();
    void typingOverASelection();
    void textIsShownFromItsStart();
    void controlKeysAlwaysPass();
    void emptiedFieldForgetsLastText();
    void systemTextFallsBackToLastTyped();
    void holderCanRejectKeys();
    void characterTests();
};

// Each row gives the keys typed and the text that stays. Digits always pass, and one '-' passes at
// the start. One decimal separator passes, either '.' or ','; once either is present, the other
// and any repeat are swallowed. Letters, '+' and blanks are swallowed.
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
    // 'e' is swallowed like any letter, so no exponent form can be typed: "1e5" becomes "15".
    QTest::newRow("exponent letter swallowed") << "1e5"
                                               << "15";
    QTest::newRow("decimal comma") << "1,5"
                                   << "1,5";
    QTest::newRow("comma first") << ",5"
                                 << ",5";
    // A comma already counts as the separator, so the later point is dropped: "1,2.3" becomes
    // "1,23".
    QTest::newRow("point after a comma swallowed") << "1,2.3"
                                                   << "1,23";
    QTest::newRow("comma after a point swallowed") << "1.2,3"
                                                   << "1.23";
    QTest::newRow("signed decimal comma") << "-0,25"
                                          << "-0,25";
}

void TestNumEditField::typing() {
    QFETCH(QString, keys);
    NumEditField f;
    QTest::keyClicks(&f, keys);
    QTEST(f.text(), "text");
}

// '-' is taken only with the cursor at 0 and only when the text has no sign yet. At position 1 it
// is refused, and at 0 before "-12" it is refused again.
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

void TestNumEditField::typingOverASelection_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");
    // A key replaces the selection, so it is judged against the text that stays.
    QTest::newRow("point over a whole decimal") << "0.5" << 0 << 3 << ".3"
                                                << ".3";
    QTest::newRow("minus over a whole negative") << "-500" << 0 << 4 << "-300"
                                                 << "-300";
    QTest::newRow("comma over a whole decimal") << "1.5" << 0 << 3 << ",5"
                                                << ",5";
    // With the point selected, typing ',' removes the only separator first, so the comma is
    // allowed and "1.5" becomes "1,5".
    QTest::newRow("comma over the selected point") << "1.5" << 1 << 1 << ","
                                                   << "1,5";
    QTest::newRow("minus over the selected sign") << "-12" << 0 << 1 << "-"
                                                  << "-12";
    // Only "5" is selected, so the point stays in the text and a second '.' is refused, which
    // leaves "1.5".
    QTest::newRow("point kept outside the selection") << "1.5" << 2 << 1 << "."
                                                      << "1.5";
    QTest::newRow("minus kept outside the selection") << "-12" << 1 << 2 << "-"
                                                      << "-12";
    // A selection starting at 1 does not put '-' at the start, so the sign is refused.
    QTest::newRow("minus only where the selection starts at 0") << "12" << 1 << 1 << "-"
                                                                << "12";
}

void TestNumEditField::typingOverASelection() {
    QFETCH(QString, before);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, keys);
    NumEditField f;
    QTest::keyClicks(&f, before);
    QCOMPARE(f.text(), before);
    f.setSelection(selStart, selLength);
    QTest::keyClicks(&f, keys);
    QTEST(f.text(), "after");
}

void TestNumEditField::textIsShownFromItsStart() {
    // A narrow field shows part of a long number; it must be the start, or 99999999 would read
    // as a smaller number.
    QWidget window;
    auto* f = new NumEditField(&window);
    f->setGeometry(0, 0, 40, 20);
    auto* other = new NumEditField(&window);
    other->setGeometry(0, 30, 40, 20);
    window.show();
    window.activateWindow();
    // The test waits until the window is active, so setFocus takes effect and the hasFocus checks
    // below can hold.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString longNumber = QStringLiteral("99999999.123456");
    // Text the program puts in, with and without the focus.
    f->setText(longNumber);
    QCOMPARE(f->cursorPosition(), 0);
    f->setFocus(Qt::TabFocusReason);
    QVERIFY(f->hasFocus());
    f->setText(longNumber + QLatin1Char('7'));
    QCOMPARE(f->cursorPosition(), 0);
    // While typing, the insertion point follows the keys.
    f->clear();
    QTest::keyClicks(f, longNumber);
    QCOMPARE(f->text(), longNumber);
    QCOMPARE(f->cursorPosition(), longNumber.size());
    // Leaving the field goes back to the start.
    other->setFocus(Qt::TabFocusReason);
    QVERIFY(!f->hasFocus());
    QCOMPARE(f->cursorPosition(), 0);
}

// Editing keys are never filtered. In "123", Left puts the cursor before "3" and Backspace removes
// "2", giving "13". Home then Delete removes "1", giving "3".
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

// lastText follows each typed change, so emptying the field empties it too. A later fallback then
// has no old "42" to bring back.
void TestNumEditField::emptiedFieldForgetsLastText() {
    NumEditField f;
    QTest::keyClicks(&f, QStringLiteral("42"));
    QCOMPARE(f.lastText(), QStringLiteral("42"));
    f.selectAll();
    QTest::keyClick(&f, Qt::Key_Backspace);
    QCOMPARE(f.text(), QString());
    QCOMPARE(f.lastText(), QString());
}

// setText does not update lastText, so the release of the next key, even End, puts back "7" in
// place of "abc".
void TestNumEditField::systemTextFallsBackToLastTyped() {
    NumEditField f;
    QTest::keyClicks(&f, QStringLiteral("7"));
    f.setText(QStringLiteral("abc")); // pasted or written by the program, no key released yet
    QCOMPARE(f.text(), QStringLiteral("abc"));
    QTest::keyClick(&f, Qt::Key_End);
    QCOMPARE(f.text(), QStringLiteral("7"));
}

// The holder's keyDownHandler returns true for "9" and those keys are dropped, so "1929" leaves
// "12".
void TestNumEditField::holderCanRejectKeys() {
    NumEditField f;
    f.keyDownHandler = [](const QString& key) { return key == QLatin1String("9"); };
    QTest::keyClicks(&f, QStringLiteral("1929"));
    QCOMPARE(f.text(), QStringLiteral("12"));
}

// Both tests look only at the first character. "7x" is a digit, "x7" is not, and an empty string
// is neither. Tab and character 127 count as control characters, while "a\t" does not.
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
