// The parameter window and graph windows driven as a user would: typing, Draw and Redraw,
// numbering and cascade, closing with the save question, steps, units and saving files.
#include "AppMenu.h"
#include "DialogAnswerer.h"
#include "NumEditField.h"
#include "PlotCanvas.h"
#include "PlotLayout.h"
#include "Printing.h"
#include "TextFormat.h"
#include "frmCTFmain.h"
#include "frmOrigin.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QPrinter>
#include <QSvgRenderer>
#include <QToolButton>
#include <QtTest>

namespace {

QString fixture(const char* name) {
    return QStringLiteral(ABERLY_TEST_DATA "/") + QLatin1String(name);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestGraphWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typingIntoFields();
    void drawAndRedrawEnabling();
    void threeDrawsCascade();
    void closingRenumbersAndHandsOver();
    void saveQuestionAnswers();
    void stepButtonChangesValueAndParameterWindow();
    void stepDownToNegativeDefocusNamesTheWindow();
    void redrawAfterUnitChangeConvertsIntoGraphUnits();
    void activatingAGraphSwitchesTheParameterWindow();
    void sizeChecksCorrectFields();
    void sizeFieldFilter_data();
    void sizeFieldFilter();
    void closingParameterWindowAsksEachGraph();
    void saveAsAndSaveInPlace();
    void saveRefusals();
    void openingAFileTiesTheWindow();
    void cursorReadoutShowsFrequency();
    void valuesBeyondTheNumbersAreNotDrawn();
    void graphSavesDrawingsAndSamples();
    void printingPutsThePictureOnAPage();
    void failedInPlaceSaveKeepsTheOldFile();

private:
    void draw();
    frmOrigin* graph(int n) { return m_main->View().exactly(n); }
    QPoint posOf(int n) { return graph(n)->geometry().topLeft(); }
    void closeWithoutQuestion(frmOrigin* g);

    frmCTFmain* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestGraphWindows::init() {
    m_dir = new QTemporaryDir;
    m_main = new frmCTFmain;
    m_main->setFolders(m_dir->path(), QStringLiteral(ABERLY_SOURCE_DIR "/resources"));
    QVERIFY(m_main->OpenDataFile(m_main->defaultCtfFile()));
    m_main->show();
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
}

void TestGraphWindows::cleanup() {
    for (int n = m_main->View().size() - 1; n > 0; --n) {
        if (frmOrigin* g = graph(n))
            closeWithoutQuestion(g);
    }
    delete m_main;
    delete m_dir;
}

void TestGraphWindows::closeWithoutQuestion(frmOrigin* g) {
    g->SetModified(false);
    g->close();
    QCoreApplication::processEvents();
}

void TestGraphWindows::draw() {
    QTest::mouseClick(m_main->cmdDraw, Qt::LeftButton);
    // The new graph comes to the front; its activation hands it the parameter window.
    if (frmOrigin* g = graph(m_main->frmNumber()))
        QVERIFY(QTest::qWaitForWindowActive(g));
}

void TestGraphWindows::typingIntoFields() {
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Default.CTF-CTF"));
    m_main->txtSph->clear();
    QTest::keyClicks(m_main->txtSph, QStringLiteral("2x.5"));
    QCOMPARE(m_main->txtSph->text(), QStringLiteral("2.5"));
    m_main->txtAcc->selectAll();
    QTest::keyClicks(m_main->txtAcc, QStringLiteral("300"));
    QCOMPARE(m_main->lblWaveLength->text(), QStringLiteral("0.01969"));
    m_main->txtHeight->selectAll();
    QTest::keyClicks(m_main->txtHeight, QStringLiteral("12a"));
    QCOMPARE(m_main->txtHeight->text(), QStringLiteral("12"));
    m_main->txtTitle->clear();
    QTest::keyClicks(m_main->txtTitle, QString(80, QLatin1Char('t')));
    QCOMPARE(m_main->txtTitle->text().size(), 72);
}

void TestGraphWindows::drawAndRedrawEnabling() {
    // Complete inputs, a curve chosen, no graph: Draw only.
    QVERIFY(m_main->cmdDraw->isEnabled());
    QVERIFY(!m_main->cmdRedraw->isEnabled());
    // No curve: neither.
    QTest::mouseClick(m_main->chkSin, Qt::LeftButton);
    QTest::mouseClick(m_main->chkEf, Qt::LeftButton);
    QTest::mouseClick(m_main->chkEs, Qt::LeftButton);
    QVERIFY(!m_main->chkEnv->isEnabled());
    QVERIFY(m_main->chkEnv->isChecked());
    QVERIFY(!m_main->cmdDraw->isEnabled());
    QTest::mouseClick(m_main->chkCos, Qt::LeftButton);
    QVERIFY(m_main->cmdDraw->isEnabled());
    // One graph: both.
    draw();
    QVERIFY(m_main->cmdRedraw->isEnabled());
    // Incomplete inputs: neither, and the wavelength label empties with the voltage.
    m_main->activateWindow();
    m_main->txtAcc->selectAll();
    QTest::keyClick(m_main->txtAcc, Qt::Key_Backspace);
    QVERIFY(!m_main->cmdDraw->isEnabled());
    QVERIFY(!m_main->cmdRedraw->isEnabled());
    QCOMPARE(m_main->lblWaveLength->text(), QString());
}

void TestGraphWindows::threeDrawsCascade() {
    draw();
    draw();
    draw();
    QCOMPARE(m_main->cntfrm(), 3);
    QCOMPARE(posOf(1), QPoint(7, 80));
    QCOMPARE(posOf(2), QPoint(37, 110));
    QCOMPARE(posOf(3), QPoint(67, 140));
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(graph(n)->MeNumber, n);
        QVERIFY(graph(n)->IsModified());
        QCOMPARE(graph(n)->windowTitle(), QStringLiteral("Default_500A"));
    }
    const QSize content = windowContentSize(graph(1)->P);
    QCOMPARE(content, QSize(760, 345));
    QCOMPARE(graph(1)->centralWidget()->size(), content);
    QCOMPARE(m_main->frmNumber(), 3);
}

void TestGraphWindows::closingRenumbersAndHandsOver() {
    draw();
    draw();
    draw();
    frmOrigin* second = graph(2);
    frmOrigin* third = graph(3);
    closeWithoutQuestion(graph(1));
    QCOMPARE(m_main->cntfrm(), 2);
    QCOMPARE(graph(1), second);
    QCOMPARE(graph(2), third);
    QCOMPARE(second->MeNumber, 1);
    QCOMPARE(third->MeNumber, 2);
    QCOMPARE(m_main->View().exactly(3), nullptr);
    draw();
    QCOMPARE(graph(3)->MeNumber, 3);
    QCOMPARE(posOf(3), QPoint(67, 140));
    // Closing every graph leaves no open graph and Redraw disabled.
    for (int n = 3; n >= 1; --n)
        closeWithoutQuestion(graph(n));
    QCOMPARE(m_main->cntfrm(), 0);
    QVERIFY(!m_main->cmdRedraw->isEnabled());
    QVERIFY(m_main->View().at(m_main->frmNumber()) != nullptr); // a freed place reads as place 0
}

void TestGraphWindows::saveQuestionAnswers() {
    draw();
    frmOrigin* g = graph(1);
    QPointer<frmOrigin> guard(g);
    QString asked;
    answerMessage(QStringLiteral("Cancel"), &asked);
    g->close();
    QVERIFY(g->isVisible());
    QCOMPARE(asked,
             QStringLiteral("Do you want to save changes to \"Default_500A\" before closing?"));

    // Save, then cancel the picture dialog: stays open and modified.
    whenDialogAppears([&](QWidget* w) {
        clickButton(w, QStringLiteral("Save"));
        answerFileDialog(QString());
    });
    g->close();
    QVERIFY(g->isVisible());
    QVERIFY(g->IsModified());

    // Save with a file: written, then closed.
    const QString path = m_dir->filePath(QStringLiteral("graph.png"));
    whenDialogAppears([&](QWidget* w) {
        clickButton(w, QStringLiteral("Save"));
        answerFileDialog(path);
    });
    g->close();
    QCoreApplication::processEvents();
    QVERIFY(!guard || !guard->isVisible());
    QCOMPARE(QImage(path).size(), QSize(760, 345));

    // Don't Save closes without writing.
    draw();
    QPointer<frmOrigin> next(graph(1));
    answerMessage(QStringLiteral("Don't Save"));
    next->close();
    QCoreApplication::processEvents();
    QVERIFY(!next || !next->isVisible());
    QCOMPARE(m_main->cntfrm(), 0);
}

void TestGraphWindows::stepButtonChangesValueAndParameterWindow() {
    draw();
    frmOrigin* g = graph(1);
    g->SetModified(false);
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnUpC3")), Qt::LeftButton);
    QCOMPARE(g->P.Sph_aber_coeff, 1.2 + 0.1);
    QCOMPARE(m_main->txtSph->text(), Str(1.2 + 0.1));
    QVERIFY(!g->IsModified());
    QCOMPARE(m_main->frmNumber(), 1);
    // A step field without a number steps by 0.
    auto* field = g->findChild<NumEditField*>(QStringLiteral("txtStepC5"));
    field->clear();
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnUpC5")), Qt::LeftButton);
    QCOMPARE(g->P.Sph_aber_coeff5, 0.0);
}

void TestGraphWindows::stepDownToNegativeDefocusNamesTheWindow() {
    m_main->txtDefocV->setText(QStringLiteral("0"));
    draw();
    frmOrigin* g = graph(1);
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnDownDefocusVal")),
                      Qt::LeftButton);
    QCOMPARE(g->P.Def_value, -1.0);
    QVERIFY(g->windowTitle().endsWith(QLatin1String("_-1A")));
    for (int i = 0; i < 200; ++i) // steps without bounds keep working
        QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnDownBeamConvergence")),
                          Qt::LeftButton);
    QVERIFY(g->P.Beam_conv < 0);
    QVERIFY(!g->picture().isNull());
}

void TestGraphWindows::redrawAfterUnitChangeConvertsIntoGraphUnits() {
    draw();
    ParameterForm f = m_main->form();
    f.setUnitLabels(UnitSetting{false, false});
    f.txtDefocV = QStringLiteral("50");
    f.txtDefocS = QStringLiteral("3");
    f.txtAper = QStringLiteral("5");
    f.lblWaveLength = QStringLiteral("0.002508");
    f.txtBeam = QStringLiteral("0.1");
    m_main->applyForm(f);
    m_main->activateWindow();
    m_main->selectChk();
    QTest::mouseClick(m_main->cmdRedraw, Qt::LeftButton);
    frmOrigin* g = graph(1);
    QCOMPARE(g->P.Def_value, 500.0);
    QVERIFY(g->P.optAng);
    QCOMPARE(g->windowTitle(), QStringLiteral("Default_500A"));
    QCOMPARE(g->P.Cal_range, 0.5);
}

void TestGraphWindows::activatingAGraphSwitchesTheParameterWindow() {
    draw();
    m_main->txtDefocV->setText(QStringLiteral("700"));
    draw();
    QCOMPARE(m_main->frmNumber(), 2);
    graph(1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(graph(1)));
    QCOMPARE(m_main->frmNumber(), 1);
    QCOMPARE(m_main->txtDefocV->text(), QStringLiteral("500"));
    m_main->activateWindow();
    QTest::mouseClick(m_main->cmdRedraw, Qt::LeftButton);
    QCOMPARE(graph(1)->windowTitle(), QStringLiteral("Default_500A"));
    QCOMPARE(graph(2)->windowTitle(), QStringLiteral("Default_700A"));
}

void TestGraphWindows::sizeChecksCorrectFields() {
    const QSize screen = frmCTFmain::screenSize();
    const int hMax = int(std::floor((screen.height() - 85) / 1.15));
    QString said;
    m_main->txtHeight->setText(QStringLiteral("100"));
    answerMessage(QStringLiteral("OK"), &said);
    m_main->wsizechk_height();
    QCOMPARE(said, QStringLiteral("Minimum height is 150 pixel"));
    QCOMPARE(m_main->txtHeight->text(), QStringLiteral("150"));
    m_main->txtHeight->setText(QStringLiteral("9999"));
    answerMessage(QStringLiteral("OK"), &said);
    m_main->wsizechk_height();
    QCOMPARE(said, QStringLiteral("Maximum height is %1 pixel").arg(hMax));
    QCOMPARE(m_main->txtHeight->text(), QString::number(hMax));
    // Draw with a width beyond the screen: corrected first, then drawn at the limit.
    m_main->txtWidth->setText(QStringLiteral("5000"));
    answerMessage(QStringLiteral("OK"), &said);
    draw();
    QCOMPARE(said, QStringLiteral("Maximum width is %1 pixel").arg(screen.width() - 169));
    QCOMPARE(graph(1)->P.plotW, screen.width() - 169);
}

void TestGraphWindows::sizeFieldFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("letter") << "12a"
                            << "12";
    QTest::newRow("signs stay") << "1-2"
                                << "1-2";
    QTest::newRow("only letters") << "ab"
                                  << "";
}

void TestGraphWindows::sizeFieldFilter() {
    QFETCH(QString, typed);
    m_main->txtWidth->clear();
    QTest::keyClicks(m_main->txtWidth, typed);
    QTEST(m_main->txtWidth->text(), "kept");
}

void TestGraphWindows::closingParameterWindowAsksEachGraph() {
    draw();
    draw();
    QPointer<frmOrigin> first(graph(1));
    QPointer<frmOrigin> second(graph(2));
    // Back-most first: graph 1 is asked first; Don't Save, then Cancel at graph 2.
    whenDialogAppears([&](QWidget* w) {
        clickButton(w, QStringLiteral("Don't Save"));
        answerMessage(QStringLiteral("Cancel"));
    });
    QVERIFY(!m_main->close());
    QCoreApplication::processEvents();
    QVERIFY(!first || !first->isVisible());
    QVERIFY(second && second->isVisible());
    QVERIFY(m_main->isVisible());
}

void TestGraphWindows::saveAsAndSaveInPlace() {
    const QString path = m_dir->filePath(QStringLiteral("lens.CTF"));
    answerFileDialog(path);
    m_main->SaveDataFile(false, m_main->frmNumber());
    QCOMPARE(fileBytes(path), fileBytes(fixture("Default.CTF")));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("lens.CTF-CTF"));
    // In place: the new value replaces the file's.
    m_main->txtDefocV->setText(QStringLiteral("-250"));
    m_main->SaveDataFile(true, m_main->frmNumber());
    QVERIFY(fileBytes(path).contains("        -250"));
    // A value too wide for its columns is refused and leaves the file as it was.
    const QByteArray before = fileBytes(path);
    m_main->txtDefocV->setText(QStringLiteral("-250.00000001"));
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    m_main->SaveDataFile(true, m_main->frmNumber());
    QVERIFY(said.contains(QLatin1String("Defocus")));
    QCOMPARE(fileBytes(path), before);
}

void TestGraphWindows::saveRefusals() {
    // Right after opening the default file, Save in place refuses it.
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    m_main->SaveDataFile(true, 0);
    QCOMPARE(said, QStringLiteral("Data can't be saved on the Default file."));
    // Save As onto a file named like the default file, in any case: refused, dialog again.
    int dialogs = 0;
    whenDialogAppears([&](QWidget* w) {
        ++dialogs;
        auto* d = qobject_cast<QFileDialog*>(w);
        d->selectFile(m_dir->filePath(QStringLiteral("DEFAULT.ctf")));
        static_cast<QDialog*>(d)->accept();
        whenDialogAppears([&](QWidget* box) {
            clickButton(box, QStringLiteral("OK"));
            answerFileDialog(QString());
        });
    });
    m_main->SaveDataFile(false, 0);
    QCOMPARE(dialogs, 1);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("DEFAULT.ctf"))));
    // A read-only file is not written.
    const QString path = m_dir->filePath(QStringLiteral("locked.CTF"));
    answerFileDialog(path);
    m_main->SaveDataFile(false, 0);
    QFile::setPermissions(path, QFile::ReadOwner);
    const QByteArray before = fileBytes(path);
    m_main->txtSph->setText(QStringLiteral("9"));
    if (!QFileInfo(path).isWritable()) { // root may write anything
        answerMessage(QStringLiteral("OK"), &said);
        m_main->SaveDataFile(true, 0);
        QCOMPARE(said, QStringLiteral("File was read only."));
        QCOMPARE(fileBytes(path), before);
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // A name without ".CTF" over an existing file asks first; OK writes it unchanged.
    const QString plain = m_dir->filePath(QStringLiteral("sample"));
    QFile existing(plain);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        d->selectFile(plain);
        static_cast<QDialog*>(d)->accept();
        answerMessage(QStringLiteral("OK"), &said);
    });
    m_main->SaveDataFile(false, 0);
    QCOMPARE(said, QStringLiteral("Do you want to replace the data with the old one?"));
    QVERIFY(fileBytes(plain).startsWith(' '));
    QVERIFY(!fileBytes(plain).contains('\r'));
}

void TestGraphWindows::openingAFileTiesTheWindow() {
    draw();
    QVERIFY(m_main->cmdRedraw->isEnabled());
    QVERIFY(m_main->OpenDataFile(fixture("nm_mrad_minus.CTF")));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("nm_mrad_minus.CTF-CTF"));
    QVERIFY(!m_main->cmdRedraw->isEnabled());
    QCOMPARE(m_main->lblDefocVU->text(), QStringLiteral("nm"));
    QCOMPARE(m_main->lblBeamU->text(), QStringLiteral("mrad"));
    QCOMPARE(m_main->GetDefocusSign(), 1);
    QCOMPARE(m_main->View().at(0)->P.styles.sin_line_color, 16777215);
    // A file that can't be read changes nothing.
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    QVERIFY(!m_main->OpenDataFile(m_dir->filePath(QStringLiteral("missing.CTF"))));
    QVERIFY(said.contains(QLatin1String("missing.CTF")));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("nm_mrad_minus.CTF-CTF"));
}

void TestGraphWindows::cursorReadoutShowsFrequency() {
    draw();
    frmOrigin* g = graph(1);
    // Column 280 is the middle grid line: k = 0.25 /Angstrom, d = 4 Angstrom.
    const auto moveTo = [g](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, g->canvas()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->canvas(), &move);
    };
    moveTo(QPoint(280, 100));
    QVERIFY(g->readout()->isVisible());
    QVERIFY(g->readout()->text().contains(QLatin1String("k = 0.25 /A")));
    QVERIFY(g->readout()->text().contains(QLatin1String("d = 4 A")));
    QVERIFY(g->readout()->text().contains(QLatin1String("sin*Ef*Es = ")));
    moveTo(QPoint(700, 100)); // beside the plot area
    QVERIFY(!g->readout()->isVisible());
}

void TestGraphWindows::valuesBeyondTheNumbersAreNotDrawn() {
    // A file may hold values a field would never take; they reach Draw as infinite numbers.
    ParameterForm f = m_main->form();
    f.txtAper = QStringLiteral("1e999");
    m_main->applyForm(f);
    m_main->selectChk();
    QVERIFY(m_main->cmdDraw->isEnabled());
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    draw();
    QCOMPARE(said,
             QStringLiteral("The calculation range is not a finite number. Nothing was drawn."));
    QCOMPARE(m_main->cntfrm(), 0);
    // The same in Redraw leaves the graph as it was drawn.
    f.txtAper = QStringLiteral("0.5");
    m_main->applyForm(f);
    m_main->selectChk();
    draw();
    f = m_main->form();
    f.txtSph = QStringLiteral("-1e400");
    m_main->applyForm(f);
    m_main->activateWindow();
    m_main->selectChk();
    answerMessage(QStringLiteral("OK"), &said);
    QTest::mouseClick(m_main->cmdRedraw, Qt::LeftButton);
    QCOMPARE(said, QStringLiteral("The C3 is not a finite number. Nothing was drawn."));
    QCOMPARE(graph(1)->P.Sph_aber_coeff, 1.2);
}

void TestGraphWindows::graphSavesDrawingsAndSamples() {
    draw();
    frmOrigin* g = graph(1);
    for (const char* name : {"plot.svg", "plot.pdf", "plot.csv", "plot.gif"}) {
        const QString path = m_dir->filePath(QLatin1String(name));
        g->SetModified(true);
        answerFileDialog(path);
        AppMenu::findItem(g, "FileSave")->trigger();
        QVERIFY2(!g->IsModified(), name);
        QVERIFY(QFileInfo(path).size() > 0);
    }
    QSvgRenderer svg(m_dir->filePath(QStringLiteral("plot.svg")));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBox(), QRect(0, 0, 760, 345));
    QVERIFY(fileBytes(m_dir->filePath(QStringLiteral("plot.pdf"))).startsWith("%PDF-"));
    const QList<QByteArray> rows =
        fileBytes(m_dir->filePath(QStringLiteral("plot.csv"))).split('\n');
    QCOMPARE(rows.first(), QByteArray("k,sin,cos,Ef,Es"));
    QCOMPARE(rows.size() - 2, g->P.calofTime + 1); // header, N + 1 samples, final line end
    QCOMPARE(QImage(m_dir->filePath(QStringLiteral("plot.gif"))).size(), QSize(760, 345));
}

void TestGraphWindows::printingPutsThePictureOnAPage() {
    draw();
    frmOrigin* g = graph(1);
    const QString pdf = m_dir->filePath(QStringLiteral("printed.pdf"));
    PrinterSettings().setOutputFormat(QPrinter::PdfFormat);
    PrinterSettings().setOutputFileName(pdf);
    whenDialogAppears([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    AppMenu::findItem(g, "FilePrint")->trigger();
    QVERIFY(fileBytes(pdf).startsWith("%PDF-"));
    // Cancelled: nothing printed.
    QFile::remove(pdf);
    whenDialogAppears([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    AppMenu::findItem(g, "FilePrint")->trigger();
    QVERIFY(!QFileInfo::exists(pdf));
}

void TestGraphWindows::failedInPlaceSaveKeepsTheOldFile() {
    const QString path = m_dir->filePath(QStringLiteral("kept.CTF"));
    answerFileDialog(path);
    m_main->SaveDataFile(false, 0);
    const QByteArray before = fileBytes(path);
    QVERIFY(!before.isEmpty());
    // The file replaced by a folder: said so, nothing written.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
    QVERIFY(QDir().mkdir(path));
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    m_main->SaveDataFile(true, 0);
    QVERIFY(said.contains(QLatin1String("folder")));
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QDir().rmdir(path));
    QVERIFY(QFile::rename(path + QStringLiteral(".moved"), path));
    // Its folder gone: the save fails, says so, and leaves nothing behind.
    const QString lost = m_dir->filePath(QStringLiteral("gone/lens.CTF"));
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        d->selectFile(lost);
        static_cast<QDialog*>(d)->accept();
        answerMessage(QStringLiteral("OK"), &said);
    });
    said.clear();
    m_main->SaveDataFile(false, 0);
    QVERIFY(said.contains(QLatin1String("lens.CTF")) &&
            said.contains(QLatin1String("left as it was")));
    QVERIFY(!QFileInfo::exists(lost));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(m_main->projectFile(), path); // still tied to the file that was saved
}

QTEST_MAIN(TestGraphWindows)
#include "tst_graphwindows.moc"
