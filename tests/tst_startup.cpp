// Start-up and the application shell: folders, the default file, documents handed over or
// dropped, the menu bar and its handlers, Quit through the parameter window, picture windows.
#include "App.h"
#include "DialogAnswerer.h"
#include "ErrorLogWindow.h"
#include "GraphWindow.h"
#include "NumEditField.h"
#include "ParameterWindow.h"
#include "ParameterWindowFixture.h"
#include "PictureWindow.h"
#include "TestData.h"
#include "aboutBox.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace aberly;

namespace {

// Lists a menu's items in order, with "-" for each separator and the item text otherwise, followed
// by "|" and its shortcuts when it has any; for example "Open..." with Ctrl+O gives
// "Open...|Ctrl+O", and "Clear" with no shortcut gives "Clear". listToString uses the portable
// format by default, so the expected strings read "Ctrl+..." on every platform. The menu is found
// by object name, so the name given must match an existing child menu.
QStringList itemsOf(QMenuBar* bar, const char* menu) {
    QStringList out;
    for (QAction* a : bar->findChild<QMenu*>(QLatin1String(menu))->actions())
        out << (a->isSeparator()
                    ? QStringLiteral("-")
                    : a->text() +
                          (a->shortcuts().isEmpty()
                               ? QString()
                               : QLatin1Char('|') + QKeySequence::listToString(a->shortcuts())));
    return out;
}

} // namespace

// QTest::qExec runs each private slot in declaration order, calling init before and cleanup after
// every test function; a slot with a _data companion runs once per row that the companion adds.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void foldersAreFound();
    void defaultFileFillsTheParameterWindow();
    void missingDefaultFileStillShowsTheWindow();
    void noResourcesFolderAsksForAFile();
    void documentsByExtension();
    void droppedFileOpens();
    void menuBarItems();
    void systemInformationFromEveryWindow();
    void menuEnablingPerWindow();
    void saveAsReachesTheParameterWindow();
    void quitAsksAboutModifiedGraphs();
    void shiftClosesEverythingWithoutQuestions();
    void lastGraphClosedReadsDefaultFile();
    void closeShortcutClosesEveryWindow_data();
    void closeShortcutClosesEveryWindow();
    void pictureWindowFitsTheScreen_data();
    void pictureWindowFitsTheScreen();
    // Last: the program then ends its event loops, so no later test could run a dialog.
    void failureNoHandlerCatchesIsReported();

private:
    // The cast holds because main builds an App before running the tests.
    App* app() { return static_cast<App*>(qApp); }
    // Clicks Draw in the parameter window and waits until the graph window it reports as driven
    // becomes active; the wait fails the test on timeout.
    void drawOne();
};

void TestStartup::initTestCase() {
    // Test mode must be on before the first writableLocation call, so that the Documents folder
    // removed and recreated below is the test location rather than the user's real one; it starts
    // empty, so no "Lumora Data" subfolder is left from an earlier run.
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).removeRecursively();
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// Every test starts from fresh globals and a new main window; cleanup destroys that window again.
void TestStartup::init() {
    app()->InitGlobals();
    // Overrides the resources folder that InitGlobals chose, so Default.CTF is read from the
    // source tree without an installed bundle.
    app()->gResourcesFolder = QStringLiteral(ABERLY_SOURCE_DIR "/resources");
    app()->createMainWindow();
}

// Runs even when a test failed, so the pending check comes last and the teardown always completes
// first.
void TestStartup::cleanup() {
    // An answerer left waiting would answer a later test's dialog with this test's variables.
    const int pending = cancelDialogAnswers();
    ParameterWindow* main = app()->mainWindow();
    // Graph windows are visited from the highest number down; a number with no window is skipped.
    for (int n = main->graphCount(); n > 0; --n) {
        if (GraphWindow* g = main->graphWindow(n)) {
            // Cleared first so that closing the graph does not stop on a save question that nobody
            // would answer.
            g->setModified(false);
            g->close();
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<PictureWindow*>(w))
            w->close();
    // Lets the closes queued above finish before the main window they belong to is destroyed.
    QCoreApplication::processEvents();
    app()->destroyMainWindow();
    QVERIFY2(pending == 0, "a dialog the test waited for never came");
}

void TestStartup::drawOne() {
    ParameterWindow* main = app()->mainWindow();
    QTest::mouseClick(control<QPushButton>(main, "cmdDraw"), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(main->graphWindow(main->drivenGraph())));
}

void TestStartup::foldersAreFound() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // InitGlobals is run again after each folder change, because it is what picks the data folder:
    // Documents itself, then the "Lumora Data" subfolder once that exists.
    app()->InitGlobals();
    QCOMPARE(app()->gDataFolder, documents);
    QDir(documents).mkdir(QStringLiteral("Lumora Data"));
    app()->InitGlobals();
    QCOMPARE(app()->gDataFolder, QDir(documents).filePath(QStringLiteral("Lumora Data")));
    // Removed again so that later tests see Documents without the subfolder.
    QDir(documents).rmdir(QStringLiteral("Lumora Data"));
    QDir base(QCoreApplication::applicationDirPath());
    base.cdUp();
    // The expected resources folder is "Resources" beside the executable's parent folder; for an
    // executable in /x/Aberly/MacOS that is /x/Aberly/Resources.
    QCOMPARE(app()->gResourcesFolder, base.filePath(QStringLiteral("Resources")));
}

void TestStartup::defaultFileFillsTheParameterWindow() {
    app()->NewDocument();
    ParameterWindow* main = app()->mainWindow();
    QVERIFY(main->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Default.CTF-CTF"));
    QCOMPARE(control<NumEditField>(main, "txtDefocV")->text(), QStringLiteral("500"));
    QCOMPARE(control<QLabel>(main, "lblWaveLength")->text(), QStringLiteral("0.02508"));
    QVERIFY(main->formSaved());
    drawOne();
    QCOMPARE(main->graphWindow(1)->windowTitle(), QStringLiteral("Default_500A"));
}

void TestStartup::missingDefaultFileStillShowsTheWindow() {
    QTemporaryDir resources; // a resources folder without Default.CTF
    app()->mainWindow()->setFolders(QDir::tempPath(), resources.path());
    QString said;
    const DialogAnswer message = answerMessage(QStringLiteral("OK"), &said);
    // NewDocument still succeeds: the missing default file only produces a message naming it, and
    // the window opens untitled.
    QVERIFY(app()->NewDocument());
    QVERIFY(message.fired());
    QVERIFY(said.contains(QLatin1String("Default.CTF")));
    QVERIFY(app()->mainWindow()->isVisible());
    QCOMPARE(app()->mainWindow()->windowTitle(), QStringLiteral("Untit"));
}

void TestStartup::noResourcesFolderAsksForAFile() {
    bool quit = false;
    // Replaced so that the cancel path records the quit instead of ending the test run; the normal
    // quit is put back at the end.
    app()->quitApplication = [&quit] { quit = true; };
    app()->mainWindow()->setFolders(QDir::tempPath(), QStringLiteral("/no/such/Resources"));
    // Cancelling the open dialog ends the program.
    QString said;
    // The file dialog is rejected here, and only then is the answerer for the message that follows
    // it registered.
    const DialogAnswer dialog = whenDialogAppears([&](QWidget* w) {
        QVERIFY(qobject_cast<QFileDialog*>(w));
        static_cast<QDialog*>(w)->reject();
        answerMessage(QStringLiteral("OK"), &said);
    });
    QVERIFY(!app()->NewDocument());
    QVERIFY(dialog.fired());
    QCOMPARE(said, QStringLiteral("Program was canceled by the user."));
    QVERIFY(quit);
    // Choosing a file opens it instead.
    const DialogAnswer chosen = answerFileDialog(fixture("Default.CTF"));
    QVERIFY(app()->NewDocument());
    QVERIFY(chosen.fired());
    QCOMPARE(app()->mainWindow()->windowTitle(), QStringLiteral("Default.CTF-CTF"));
    app()->quitApplication = [] { QCoreApplication::quit(); };
}

void TestStartup::documentsByExtension() {
    // The extension decides where a file goes: .CTF loads into the parameter window, .bmp and .png
    // each open a picture window, and .txt opens nothing.
    app()->OpenDocument(fixture("nm_mrad_minus.CTF"));
    QCOMPARE(app()->mainWindow()->windowTitle(), QStringLiteral("nm_mrad_minus.CTF-CTF"));
    QTemporaryDir dir;
    QImage a(50, 30, QImage::Format_RGB32);
    a.fill(Qt::red);
    a.save(dir.filePath(QStringLiteral("a.bmp")));
    QImage b(70, 40, QImage::Format_RGB32);
    b.fill(Qt::blue);
    b.save(dir.filePath(QStringLiteral("b.png")));
    app()->OpenDocument(dir.filePath(QStringLiteral("a.bmp")));
    app()->OpenDocument(dir.filePath(QStringLiteral("b.png")));
    app()->OpenDocument(dir.filePath(QStringLiteral("ignored.txt")));
    QList<PictureWindow*> pictures;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PictureWindow*>(w); p && p->isVisible())
            pictures << p;
    QCOMPARE(pictures.size(), 2);
    // Compared as a set, because the order of top-level widgets is not defined.
    QSet<QSize> sizes;
    for (PictureWindow* p : pictures) {
        sizes << p->picture().size();
        QCOMPARE(p->windowTitle(), QStringLiteral("Untitled"));
    }
    QCOMPARE(sizes, QSet<QSize>({QSize(50, 30), QSize(70, 40)}));
    // A file that is not a picture: a message, no window.
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    QString said;
    const DialogAnswer message = answerMessage(QStringLiteral("OK"), &said);
    // A .png name with content that is not an image gives no window, only a message naming the
    // file.
    QCOMPARE(PictureWindow::LoadImage(nullptr, junk.fileName(), dir.path()), nullptr);
    QVERIFY(message.fired());
    QVERIFY(said.contains(QLatin1String("junk.png")));
}

void TestStartup::droppedFileOpens() {
    ParameterWindow* main = app()->mainWindow();
    main->show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fixture("nm_mrad_minus.CTF")),
                  QUrl::fromLocalFile(fixture("Default.CTF"))});
    // The drop is only delivered after the drag-enter event has been accepted, so that acceptance
    // is checked first.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main, &drop);
    QCOMPARE(main->windowTitle(), QStringLiteral("nm_mrad_minus.CTF-CTF")); // only the first
}

void TestStartup::menuBarItems() {
    QMenuBar* bar = app()->mainWindow()->menuBar();
    QCOMPARE(itemsOf(bar, "FileMenu"),
             QStringList({"Open...|Ctrl+O", "Load Image...", "Open Micrograph...", "Fit Folder...",
                          "Open Results...", "Close|Ctrl+W", "-", "Save|Ctrl+S",
                          "Save As...|Ctrl+Shift+S", "-", "Page Setup...|Ctrl+Shift+P",
                          "Print...|Ctrl+P", "-", "Quit|Ctrl+Q"}));
    QCOMPARE(itemsOf(bar, "EditMenu"), QStringList({"Copy|Ctrl+C", "Cut|Ctrl+X", "Paste|Ctrl+V",
                                                    "Clear", "-", "Preferences..."}));
    QCOMPARE(itemsOf(bar, "HelpMenu"), QStringList({"About Aberly...", "System Information..."}));
}

void TestStartup::systemInformationFromEveryWindow() {
    // Alt+click on About is often taken by the window manager; the Help item always works.
    app()->NewDocument();
    // A graph is drawn so that the check covers both the parameter window and a graph window.
    drawOne();
    ParameterWindow* main = app()->mainWindow();
    for (QWidget* window :
         {static_cast<QWidget*>(main), static_cast<QWidget*>(main->graphWindow(1))}) {
        // Counts the visible log windows anew on each call, so the count before the trigger can be
        // compared with the count after it.
        const auto shown = [] {
            QList<ErrorLogWindow*> out;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* log = qobject_cast<ErrorLogWindow*>(w); log && log->isVisible())
                    out << log;
            return out;
        };
        const int before = int(shown().size());
        QAction* item = AppMenu::findItem(window, QStringLiteral("HelpSystemInformation"));
        QVERIFY(item && item->isEnabled());
        item->trigger();
        // Polled, because the new window may appear only after further events.
        QTRY_COMPARE(int(shown().size()), before + 1);
        // Closed so that the next window's count starts from the same base.
        for (ErrorLogWindow* w : shown())
            w->close();
    }
}

void TestStartup::menuEnablingPerWindow() {
    ParameterWindow* main = app()->mainWindow();
    const auto enabled = [](QWidget* w, const char* item) {
        return AppMenu::findItem(w, QLatin1String(item))->isEnabled();
    };
    // With no graph, the parameter window's file and preference items are enabled, but Print and
    // Close are not.
    QVERIFY(enabled(main, "FileOpen") && enabled(main, "FileSave") &&
            enabled(main, "EditPreferences") && enabled(main, "FileOpenMicrograph") &&
            enabled(main, "FileFitFolder") && enabled(main, "FileOpenResults"));
    QVERIFY(!enabled(main, "FilePrint") && !enabled(main, "FileClose"));
    app()->NewDocument();
    drawOne();
    GraphWindow* g = main->graphWindow(1);
    // From a graph window, the items that open documents or preferences are disabled, as are Cut,
    // Paste and Clear, while Copy, Print and Save stay enabled.
    QVERIFY(!enabled(g, "FileOpen") && !enabled(g, "FileLoadImage") &&
            !enabled(g, "FileOpenMicrograph") && !enabled(g, "FileFitFolder") &&
            !enabled(g, "FileOpenResults") && !enabled(g, "EditPreferences"));
    QVERIFY(!enabled(g, "EditCut") && !enabled(g, "EditPaste") && !enabled(g, "EditClear"));
    QVERIFY(enabled(g, "EditCopy") && enabled(g, "FilePrint") && enabled(g, "FileSave"));
    // Copy puts the plot picture on the clipboard at its full size.
    AppMenu::findItem(g, "EditCopy")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(760, 345));
}

void TestStartup::saveAsReachesTheParameterWindow() {
    // Save As from the parameter window's menu runs its handler, which asks for a file.
    app()->NewDocument();
    bool asked = false;
    const DialogAnswer dialog = whenDialogAppears([&](QWidget* w) {
        asked = qobject_cast<QFileDialog*>(w) != nullptr;
        // Closed without choosing a file, so that nothing is saved.
        w->close();
    });
    AppMenu::findItem(app()->mainWindow(), "FileSaveAs")->trigger();
    QVERIFY(dialog.fired());
    QVERIFY(asked);
}

void TestStartup::quitAsksAboutModifiedGraphs() {
    app()->NewDocument();
    drawOne();
    ParameterWindow* main = app()->mainWindow();
    GraphWindow* g = main->graphWindow(1);
    QString asked;
    // Cancel answers the quit question, so both windows must stay open; the question names the
    // modified graph.
    const DialogAnswer question = answerMessage(QStringLiteral("Cancel"), &asked);
    AppMenu::findItem(g, "FileQuit")
        ->trigger(); // from the graph window: still through the parameter window
    QVERIFY(question.fired());
    QVERIFY(asked.contains(QLatin1String("Default_500A")));
    QVERIFY(main->isVisible() && g->isVisible());
    // A graph asked to close while the application itself quits refuses.
    main->setQuitting(true);
    g->close();
    QVERIFY(g->isVisible());
    // Reset, or cleanup's close of this graph would be refused as well.
    main->setQuitting(false);
}

void TestStartup::shiftClosesEverythingWithoutQuestions() {
    app()->NewDocument();
    drawOne();
    drawOne();
    ParameterWindow* main = app()->mainWindow();
    // The second graph is still modified, so an ordinary close would ask about it.
    QVERIFY(main->graphWindow(2)->isModified());
    // The key press makes queryKeyboardModifiers report Shift, and that state is what the close
    // below sees.
    QTest::keyPress(main->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    QVERIFY(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    // Watches for a question that must not come.
    DialogAnswer question =
        whenDialogAppears([](QWidget* w) { clickButton(w, QStringLiteral("Cancel")); });
    QVERIFY(main->close());
    QTest::keyRelease(main->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::processEvents();
    QCOMPARE(main->graphCount(), 0);
    // Gives a question that comes late the time to appear before the check.
    QTest::qWait(50);
    QVERIFY(!question.fired());
    // Cancelled because it never fired; left pending, it would make cleanup's check fail.
    question.cancel();
}

void TestStartup::lastGraphClosedReadsDefaultFile() {
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("default"));
    // QFile::copy fails if a "default" file is already there, for example one left by a run that
    // was stopped early.
    QVERIFY(QFile::copy(fixture("nm_mrad_minus.CTF"), path));
    app()->NewDocument();
    drawOne();
    ParameterWindow* main = app()->mainWindow();
    GraphWindow* g = main->graphWindow(1);
    g->setModified(false);
    g->close();
    // Removed right after the close that reads it, so that a failing comparison below does not
    // leave it for later runs.
    QFile::remove(path);
    // The values come from the copied fixture (defocus -50 nm), not from Default.CTF, which shows
    // that closing the last graph reloaded the parameters.
    QCOMPARE(control<NumEditField>(main, "txtDefocV")->text(), QStringLiteral("-50"));
    QCOMPARE(control<QLabel>(main, "lblDefocVU")->text(), QStringLiteral("nm"));
    QVERIFY(!control<QPushButton>(main, "cmdRedraw")->isEnabled());
}

namespace {
// An object whose event handler fails, as a bug in a handler would.
class Failing : public QObject {
protected:
    // Only QEvent::User throws; every other event goes to the base class as usual.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw RuntimeFailure("the graph went away");
        return QObject::event(e);
    }
};
} // namespace

void TestStartup::failureNoHandlerCatchesIsReported() {
    Failing failing;
    QString report;
    QString title;
    const DialogAnswer dialog = whenDialogAppears([&](QWidget* w) {
        title = w->windowTitle();
        report = static_cast<ErrorLogWindow*>(w)->logText();
        // Accepting ends the dialog's modal loop, so the sendEvent below can return.
        static_cast<QDialog*>(w)->accept();
    });
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&failing, &event); // reaches App::notify, which reports it
    QVERIFY(dialog.fired());
    QCOMPARE(title, QStringLiteral("Error"));
    QVERIFY(report.startsWith(QLatin1String(
        "  Exception: RuntimeFailure\nDescription: the graph went away\n      Stack: \n   0 ")));
}

namespace {
// Presses the Close item's shortcut in window; true when that closed it (else it is closed here,
// so that no test waits on it).
bool closedByShortcut(QWidget* window) {
    // A QPointer becomes null when the window is deleted, so a close that deletes the window still
    // counts as closed.
    QPointer<QWidget> w = window; // closing may delete it
    if (!QTest::qWaitForWindowActive(window))
        return false;
    // The key is sent to the window's native handle, so it goes through the same shortcut handling
    // as a real key press.
    QTest::keyClick(window->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    // Closed means either deleted or hidden.
    const bool closed = !w || !w->isVisible();
    if (!closed)
        w->close();
    return closed;
}
} // namespace

void TestStartup::closeShortcutClosesEveryWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("preferences") << "preferences";
    QTest::newRow("about") << "about";
    QTest::newRow("system information") << "system information";
    QTest::newRow("error report") << "error report";
}

// About and System Information return their window at once; Preferences and the error report block
// until they are closed, so those windows are handled from inside the dialog callback.
void TestStartup::closeShortcutClosesEveryWindow() {
    QFETCH(QString, window);
    app()->NewDocument();
    ParameterWindow* main = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    bool closed = false;
    if (window == QLatin1String("about")) {
        closed = closedByShortcut(aboutBox::showAbout());
    } else if (window == QLatin1String("system information")) {
        closed = closedByShortcut(ErrorLogWindow::showSystemInformation());
    } else {
        // Modal windows: the shortcut is pressed while they run their own event loop.
        const DialogAnswer modal =
            whenDialogAppears([&closed](QWidget* w) { closed = closedByShortcut(w); });
        if (window == QLatin1String("preferences")) {
            AppMenu::findItem(main, "EditPreferences")->trigger();
        } else {
            // A report marked valid with a class name is enough to open the error window.
            ErrorReport report;
            report.valid = true;
            report.className = QStringLiteral("E");
            ErrorLogWindow::report(report);
        }
        QVERIFY(modal.fired());
    }
    QVERIFY(closed);
}

// Added to the available screen size: with a 1920x1040 area, (-400, -300) gives 1520x740 and fits,
// (500, -300) gives 2420x740 and is only too wide, and (600, 400) is too large both ways.
void TestStartup::pictureWindowFitsTheScreen_data() {
    QTest::addColumn<QSize>("beyondScreen"); // how much larger than the available area
    QTest::newRow("small picture") << QSize(-400, -300);
    QTest::newRow("wider than the screen") << QSize(500, -300);
    QTest::newRow("larger than the screen") << QSize(600, 400);
}

void TestStartup::pictureWindowFitsTheScreen() {
    QFETCH(QSize, beyondScreen);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = available.size() + beyondScreen;
    QTemporaryDir dir;
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(picture.save(path));
    PictureWindow* w = PictureWindow::LoadImage(nullptr, path, dir.path());
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->picture().size(), size);
    // Whatever the picture's size, the window with its frame stays inside the available area.
    QVERIFY(available.contains(w->frameGeometry()));
    QScrollArea* area = w->scrollArea();
    const bool wide = beyondScreen.width() > 0;
    const bool tall = beyondScreen.height() > 0;
    // A picture that fits gets a viewport of exactly its size and no scroll range.
    if (!wide && !tall) { // a window of exactly the picture's size
        QCOMPARE(area->viewport()->size(), size);
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
    }
    if (wide)
        QVERIFY(area->horizontalScrollBar()->maximum() > 0);
    if (tall)
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
    // Scrolled to its far corner, the window shows the picture's last pixel.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // Maps the viewport's bottom-right pixel into picture coordinates: with a 2420-wide picture in
    // an 1800-wide viewport the horizontal maximum is 620, so x 1799 maps to 1799 + 620 = 2419.
    const QPoint corner = area->widget()->mapFrom(
        area->viewport(), QPoint(area->viewport()->width() - 1, area->viewport()->height() - 1));
    QCOMPARE(corner, QPoint(size.width() - 1, size.height() - 1));
    w->close();
}

// A custom main instead of QTEST_MAIN, because the application object has to be an App for app()
// and the folder globals to work.
int main(int argc, char** argv) {
    App app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
