// The parameter window as a person meets it: the focus coming back after a dialog, files it
// refuses, the folders its dialogs start in, what its number fields show.
#include "AppMenu.h"
#include "DialogAnswerer.h"
#include "FileDialogs.h"
#include "GraphWindow.h"
#include "NumEditField.h"
#include "ParameterWindow.h"
#include "ParameterWindowFixture.h"
#include "SafeWrite.h"
#include "TestData.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace aberly;

// Each private slot is a test that QtTest runs, and each one named with _data supplies the rows
// for the slot of the same name. Every row gets a fresh parameter window from init, and cleanup
// closes it afterwards.
class TestParameterWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void closingDialogKeepsTheWindowsValues_data();
    void closingDialogKeepsTheWindowsValues();
    void brokenFileChangesNothing_data();
    void brokenFileChangesNothing();
    void dialogsStartInAFolderThatExists_data();
    void dialogsStartInAFolderThatExists();
    void unwritableFileIsNamedWhole();
    void numberFieldsShowTwelveCharacters_data();
    void numberFieldsShowTwelveCharacters();

private:
    void draw();
    // Reads the current text of the QLineEdit child of the parameter window that has the given
    // object name.
    QString field(const char* name) { return control<QLineEdit>(m_main, name)->text(); }

    // Both pointers are set by init and released by cleanup around every row.
    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestParameterWindow::init() {
    // The helper fills m_main and m_dir, and the row fails if it reports that it could not build
    // them.
    QVERIFY(newDefaultParameterWindow(m_main, m_dir));
}

void TestParameterWindow::cleanup() {
    // Answers still queued for dialogs that never appeared are cancelled first, so none of them
    // can fire during the next row.
    const int pending = cancelDialogAnswers();
    // The window is closed before the check because QVERIFY2 returns on failure, and putting the
    // close first means it runs either way.
    closeParameterWindow(m_main, m_dir);
    QVERIFY2(pending == 0, "a dialog the test waited for never came");
}

void TestParameterWindow::draw() {
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    // Waits until the graph window that the click produced is the active one, so the next step
    // sees it open.
    QVERIFY(QTest::qWaitForWindowActive(m_main->graphWindow(m_main->drivenGraph())));
}

void TestParameterWindow::closingDialogKeepsTheWindowsValues_data() {
    QTest::addColumn<bool>("replace"); // Save As over an existing file, else onto Default.CTF
    QTest::newRow("replace: No, then Yes") << true;
    QTest::newRow("refused name, then cancel") << false;
}

void TestParameterWindow::closingDialogKeepsTheWindowsValues() {
    // Two graphs; the user edits the parameter window, then saves. As each dialog closes, the
    // window system may hand the focus to the front graph first: its activation must not
    // bring that graph's values in.
    QFETCH(bool, replace);
    // Drawing twice leaves two graphs, and graph 2 is the front one.
    draw();
    draw();
    GraphWindow* front = m_main->graphWindow(2);
    // The focus goes back to the parameter window so that the edits below belong to it.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    control<QLineEdit>(m_main, "txtTitle")->setText(QStringLiteral("Edited"));
    control<NumEditField>(m_main, "txtDefocV")->setText(QStringLiteral("777"));
    // Sends WindowActivate directly to the front graph, the activation the window system may
    // deliver as a dialog closes, without waiting for it.
    const auto focusPassesToTheGraph = [front] {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(front, &activate);
    };
    const QString path = m_dir->filePath(QStringLiteral("x.CTF"));
    if (replace) {
        // Copying the fixture makes the target exist, so Save As asks whether to replace it.
        QVERIFY(QFile::copy(fixture("Default_300kV.CTF"), path));
        whenDialogAppears([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            d->selectFile(path);
            // The first accept meets a No, which keeps the file dialog open, and the second accept
            // meets a Yes, which saves.
            answerMessage(QStringLiteral("No"));
            static_cast<QDialog*>(d)->accept();
            focusPassesToTheGraph(); // the question closed
            answerMessage(QStringLiteral("Yes"));
            static_cast<QDialog*>(d)->accept();
            focusPassesToTheGraph(); // the question and the dialog closed
        });
    } else {
        whenDialogAppears([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            // Saving onto Default.CTF is refused. The nested handler dismisses the refusal with OK
            // and then answers the reopened file dialog with an empty name.
            d->selectFile(m_dir->filePath(QStringLiteral("Default.CTF")));
            whenDialogAppears([&](QWidget* box) {
                clickButton(box, QStringLiteral("OK"));
                focusPassesToTheGraph(); // the refusal closed
                answerFileDialog(QString());
            });
            static_cast<QDialog*>(d)->accept();
            focusPassesToTheGraph();
        });
    }
    // Each dialog handler queued above runs as its dialog appears during this trigger.
    AppMenu::findItem(m_main, QStringLiteral("FileSaveAs"))->trigger();
    // QTRY_VERIFY polls until the parameter window is active again or the timeout is reached.
    QTRY_VERIFY(m_main->isActiveWindow()); // the focus went back to where Save As was chosen
    QCOMPARE(field("txtTitle"), QStringLiteral("Edited"));
    QCOMPARE(field("txtDefocV"), QStringLiteral("777"));
    // The driven graph stays 2 even though graph 2 was activated several times.
    QCOMPARE(m_main->drivenGraph(), 2);
    if (replace) {
        QCOMPARE(m_main->windowTitle(), QStringLiteral("x.CTF-CTF"));
        // The saved file holds the edited defocus, padded with spaces to a fixed width.
        QVERIFY(fileBytes(path).contains("         777"));
    }
    // Bringing a graph forward still shows its values.
    QTest::qWait(600);
    // Activating graph 1 for real must load its own values, defocus 500, and make it the driven
    // graph.
    m_main->graphWindow(1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main->graphWindow(1)));
    QCOMPARE(field("txtDefocV"), QStringLiteral("500"));
    QCOMPARE(m_main->drivenGraph(), 1);
}

void TestParameterWindow::brokenFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    const QByteArray good = fileBytes(fixture("Default_300kV.CTF"));
    QTest::newRow("blank line first") << QByteArray("\n" + good) << "line 1";
    QTest::newRow("parameter line cut") << good.left(good.indexOf('\n') + 50) << "line 2";
}

void TestParameterWindow::brokenFileChangesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    const QString path = m_dir->filePath(QStringLiteral("broken.CTF"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // This edit must survive the failed open.
    control<NumEditField>(m_main, "txtDefocV")->setText(QStringLiteral("777"));
    QString said;
    // Dismisses the error box with OK and captures its text in said.
    answerMessage(QStringLiteral("OK"), &said);
    // OpenDataFile must return false, and its message must name the native path followed by ": "
    // and the line.
    QVERIFY(!m_main->OpenDataFile(path));
    QVERIFY2(said.contains(QDir::toNativeSeparators(path) + QStringLiteral(": ") + line),
             qPrintable(said));
    QCOMPARE(field("txtDefocV"), QStringLiteral("777"));
    // The accelerating voltage, the units label and the title still hold the values the window had
    // before the open.
    QCOMPARE(field("txtAcc"), QStringLiteral("200"));
    QCOMPARE(control<QLabel>(m_main, "lblDefocVU")->text(), QStringLiteral("Angstrom"));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Default.CTF-CTF"));
}

void TestParameterWindow::dialogsStartInAFolderThatExists_data() {
    QTest::addColumn<bool>("documents"); // a Documents folder in the home folder
    QTest::addColumn<QString>("tied");   // the parameter file the window is tied to
    QTest::addColumn<QString>("start");  // relative to the home folder
    QTest::newRow("no Documents") << false << QString() << "";
    QTest::newRow("Documents") << true << QString() << "Documents";
    QTest::newRow("the tied file's folder") << false << "lens/a.CTF"
                                            << "lens";
}

void TestParameterWindow::dialogsStartInAFolderThatExists() {
    QFETCH(bool, documents);
    QFETCH(QString, tied);
    QFETCH(QString, start);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME and XDG_CONFIG_HOME point into a temporary home folder, so the Documents location that
    // QStandardPaths reports lies inside it.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    if (documents)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    // The data folder as the application finds it: Documents, whether it exists or not.
    m_main->setFolders(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       m_main->resourcesFolder());
    if (!tied.isEmpty()) {
        QVERIFY(QDir(home.path()).mkpath(QFileInfo(tied).path()));
        QVERIFY(QFile::copy(fixture("Default.CTF"), home.filePath(tied)));
        // Opening the copy ties the window to lens/a.CTF, so its folder becomes the start.
        QVERIFY(m_main->OpenDataFile(home.filePath(tied)));
    }
    QString openedIn;
    QString savedIn;
    whenDialogAppears([&](QWidget* w) {
        // Records where the open dialog starts, then rejects it so nothing is opened.
        openedIn = qobject_cast<QFileDialog*>(w)->directory().absolutePath();
        qobject_cast<QFileDialog*>(w)->reject();
    });
    m_main->OpenDataFile();
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        // The save dialog's start is the folder of its preselected file name.
        savedIn = QFileInfo(d->selectedFiles().value(0)).absolutePath();
        d->reject();
    });
    m_main->SaveDataFile(false, 0);
    QString micrographIn;
    QString micrographName;
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        micrographIn = d->directory().absolutePath();
        // "fileNameEdit" is the name of the file-name field inside QFileDialog, and it must not be
        // preset to a folder.
        micrographName = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        d->reject();
    });
    AppMenu::findItem(m_main, QStringLiteral("FileOpenMicrograph"))->trigger();
    // The environment is restored before the comparisons, because a failing QCOMPARE returns at
    // once.
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    // An empty start names the home folder itself. For example, the "no Documents" row expects
    // home.path().
    const QString expected = QDir(home.filePath(start)).absolutePath();
    QCOMPARE(openedIn, expected);
    QCOMPARE(savedIn, expected);
    QCOMPARE(micrographIn, expected);
    QCOMPARE(micrographName, QString()); // no folder offered as a file name
}

void TestParameterWindow::unwritableFileIsNamedWhole() {
    // The folder "gone" does not exist, so writeFileSafely cannot create the file and returns a
    // message.
    const QString path = m_dir->filePath(QStringLiteral("gone/plot.png"));
    const QString said = writeFileSafely(path, "x");
    // The message must name the whole native path, not only the file name.
    QVERIFY2(said.contains(QDir::toNativeSeparators(path)), qPrintable(said));
}

void TestParameterWindow::numberFieldsShowTwelveCharacters_data() {
    QTest::addColumn<QString>("text");
    // Each row is exactly twelve characters long.
    QTest::newRow("digits") << "123456789012";
    QTest::newRow("decimals") << "1234.5678901";
    QTest::newRow("negative") << "-1234.567891";
    QTest::newRow("exponent") << "1.234567e-10";
}

void TestParameterWindow::numberFieldsShowTwelveCharacters() {
    QFETCH(QString, text);
    const QList<NumEditField*> fields = m_main->findChildren<NumEditField*>();
    // The check requires at least twelve number fields in the window.
    QVERIFY(fields.size() >= 12);
    for (NumEditField* f : fields) {
        f->setText(text);
        f->setCursorPosition(text.size()); // the end in view: the start must be in view too
        f->grab();                         // a line edit scrolls its text as it paints
        // Four pixels inside the left edge the cursor position is 0, so the first character is in
        // view while the cursor at the end is also in view, which means the whole text fits.
        QVERIFY2(f->cursorPositionAt(QPoint(f->contentsRect().left() + 4, f->height() / 2)) == 0,
                 qPrintable(f->objectName()));
    }
    // The wider window still fits a small screen.
    QVERIFY(m_main->frameGeometry().width() <= 1024);
}

// QTEST_MAIN creates the application object that these widget tests need and runs every slot in
// order.
QTEST_MAIN(TestParameterWindow)
#include "tst_parameterwindow.moc"
