// The error report's text, the system information gathered in the background, and the about
// window.
#include "ErrorLogWindow.h"
#include "SpinningWheel.h"
#include "SystemInformation.h"
#include "aboutBox.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

using namespace aberly;

// The slots run in the order they are declared, and each window test drives real widgets, so a GUI
// application must exist before any of them runs.
class TestErrorReport : public QObject {
    Q_OBJECT
private slots:
    void reportWithoutMessage();
    void reportWithMessageAndStack();
    void stackIndexColumns();
    void systemInformationArrivesFirst();
    void closingBeforeTheWorkerFinishes();
    void longLinesWrap();
    void queryIsBoundedInTime();
    void aboutTexts();
    void aboutShowsOneWindow();
};

// With no description set, the text has no Description line. Stack frames are numbered from 0, and
// each number is right-aligned in four columns, so frame 0 reads "   0 GraphWindow.step".
void TestErrorReport::reportWithoutMessage() {
    ErrorReport r;
    r.valid = true;
    r.runtime = true;
    r.className = QStringLiteral("NilObjectException");
    r.stack = {QStringLiteral("GraphWindow.step"), QStringLiteral("GraphWindow.drawValues"),
               QStringLiteral("App.notify")};
    QCOMPARE(r.text(), QStringLiteral("  Exception: NilObjectException\n"
                                      "      Stack: \n"
                                      "   0 GraphWindow.step\n"
                                      "   1 GraphWindow.drawValues\n"
                                      "   2 App.notify\n"));
}

void TestErrorReport::reportWithMessageAndStack() {
    try {
        // The exception is thrown and caught through a std::exception reference, so fromException
        // must find the class name from the dynamic type, which here is RuntimeFailure.
        throw RuntimeFailure("the picture went away");
    } catch (const std::exception& e) {
        const ErrorReport r = ErrorReport::fromException(e);
        QVERIFY(r.runtime);
        QCOMPARE(r.className, QStringLiteral("RuntimeFailure"));
        const QStringList lines = r.text().split(QLatin1Char('\n'));
        QCOMPARE(lines[1], QStringLiteral("Description: the picture went away"));
        QCOMPARE(lines[2], QStringLiteral("      Stack: "));
        // Five pieces are one frame plus the empty piece after the final newline, so this asks
        // that at least one stack frame was recorded.
        QVERIFY(lines.size() > 4);
        QVERIFY(lines[3].startsWith(QLatin1String("   0 ")));
    }
    // Other failures report their class only.
    const ErrorReport plain = ErrorReport::fromException(std::logic_error("x"));
    // The what() text "x" is dropped, so only the class name and an empty stack appear.
    QCOMPARE(plain.text(), QStringLiteral("  Exception: std::logic_error\n      Stack: \n"));
}

void TestErrorReport::stackIndexColumns() {
    ErrorReport r;
    r.valid = r.runtime = true;
    r.className = QStringLiteral("E");
    for (int i = 0; i <= 10001; ++i)
        r.stack << QStringLiteral("f");
    // The report has no description, so frame i lands on lines[2 + i].
    const QStringList lines = r.text().split(QLatin1Char('\n'));
    QCOMPARE(lines[2 + 12], QStringLiteral("  12 f"));
    // Index 10001 has five digits, and only its last four show, so it reads "0001".
    QCOMPARE(lines[2 + 10001], QStringLiteral("0001 f"));
}

void TestErrorReport::systemInformationArrivesFirst() {
    auto* w = new ErrorLogWindow;
    // The window must survive being accepted so that logText can still be read after ShowModal
    // returns. It is deleted by hand at the end of this test.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    ErrorReport r;
    r.valid = true;
    r.className = QStringLiteral("E");
    // This zero-delay timer fires inside ShowModal's event loop. It waits up to 10 s for the
    // background information, then accepts the window so that ShowModal returns.
    QTimer::singleShot(0, w, [w] {
        QTRY_VERIFY_WITH_TIMEOUT(w->informationArrived(), 10000);
        w->accept();
    });
    w->ShowModal(r);
    const QString log = w->logText();
    QVERIFY(log.startsWith(QStringLiteral("Aberly ") + QCoreApplication::applicationVersion()));
    // The real system and its kernel, not a fixed name.
    QVERIFY(log.contains(QLatin1Char('\n') + systemLine() + QLatin1Char('\n')));
    QVERIFY(systemLine().contains(QSysInfo::prettyProductName()));
    QVERIFY(systemLine().contains(QSysInfo::kernelVersion()));
    QVERIFY(!log.contains(QLatin1String("Mac OS")));
    QVERIFY(log.contains(QLatin1String("  Exception: E\n")));
    QVERIFY(!w->findChild<SpinningWheel*>()->isVisible());
    QVERIFY(!exec(QStringLiteral("uname"), {QStringLiteral("-s")}).isEmpty());
    // A program that cannot be started yields an empty string rather than an error.
    QVERIFY(exec(QStringLiteral("/no/such/program"), {}).isEmpty());
    delete w;
}

void TestErrorReport::closingBeforeTheWorkerFinishes() {
    // The worker holds only the handover: a window closed at once is never touched again.
    for (int i = 0; i < 5; ++i) {
        auto* w = ErrorLogWindow::showSystemInformation();
        QCOMPARE(w->windowTitle(), QStringLiteral("About Aberly"));
        w->close();
    }
    // The wait lets the background workers of the five closed windows finish while the test is
    // still running, so any worker that touched a closed window would fail here.
    QTest::qWait(1500);
}

void TestErrorReport::aboutTexts() {
    QCOMPARE(aboutBox::longVersionTail(QStringLiteral("1.2.3, build 45")),
             QStringLiteral("build 45"));
    QCOMPARE(aboutBox::longVersionTail(QStringLiteral("x1.0")), QStringLiteral("1.0"));
}

void TestErrorReport::aboutShowsOneWindow() {
    aboutBox* first = aboutBox::showAbout();
    aboutBox* second = aboutBox::showAbout();
    // A second call returns the window that is already open instead of making a new one.
    QCOMPARE(first, second);
    QCOMPARE(first->windowTitle(), QStringLiteral("About Aberly"));
    // The 181 x 40 logo sits centred in its 205 x 60 canvas, at 12, 10.
    QWidget* canvas = first->findChild<QWidget*>(QStringLiteral("Canvas1"));
    const QImage img = canvas->grab().toImage();
    const QImage logo(QStringLiteral(":/aberly/LOGOLumora.bmp"));
    QCOMPARE(logo.size(), QSize(181, 40));
    QRect ink;
    // The bounding box of every dark pixel (gray below 160) must stay inside the logo's rectangle,
    // x 12 to 192 and y 10 to 49.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 160)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(ink.left() >= 12 && ink.top() >= 10);
    QVERIFY(ink.right() < 12 + 181 && ink.bottom() < 10 + 40);
    first->close();
}

void TestErrorReport::longLinesWrap() {
    // A long system line (the kernel's build string) wraps instead of running out of sight.
    ErrorLogWindow* w = ErrorLogWindow::showSystemInformation();
    QTRY_VERIFY_WITH_TIMEOUT(w->informationArrived(), 10000);
    auto* log = w->findChild<QPlainTextEdit*>(QStringLiteral("efLog"));
    // The appended line is "word " repeated 40 times, 200 characters in all. With wrapping on, the
    // horizontal scroll bar keeps a maximum of 0.
    log->appendPlainText(
        QString(40, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("word ")));
    QCoreApplication::processEvents();
    QCOMPARE(log->horizontalScrollBar()->maximum(), 0);
    w->close();
}

void TestErrorReport::queryIsBoundedInTime() {
    // A query that hangs is stopped at its deadline; what it printed until then is kept.
    QElapsedTimer clock;
    clock.start();
    // The sleep would last 120 s, but exec is given a deadline of 300. Ending well under 60 s
    // shows the process was stopped, and the output it printed before the stop is still returned.
    const QString out =
        exec(QStringLiteral("sh"),
             {QStringLiteral("-c"), QStringLiteral("echo started; exec sleep 120")}, 300);
    QVERIFY2(clock.elapsed() < 60000, "the query ran to its end");
    QCOMPARE(out, QStringLiteral("started\n"));
}

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
