// The micrograph window as a user meets it: a file that can't be read gives a message naming it;
// a micrograph opens with its pixel size from the header and the parameter window's values; Fit
// runs off the interface thread to a result; Cancel stops it; "Use these values" fills the
// parameter window's defocus, astigmatism and angle in its own units; Graph draws the fit with its
// averages as measured-data overlays; the astigmatism restraint reaches the fit's settings;
// micrographs dropped on the parameter window open; a micrograph starts from the last fit's
// settings, not the parameter window's plotting values; microscope presets fill, save and delete;
// the window has the shared menus and Ctrl+W closes it.
#include "DialogAnswerer.h"
#include "FitReport.h"
#include "FitSettingsForm.h"
#include "FitSettingsMemory.h"
#include "GraphOverlays.h"
#include "GraphWindow.h"
#include "MicrographFile.h"
#include "MicrographWindow.h"
#include "MrcFile.h"
#include "ParameterWindowFixture.h"
#include "SimulatedMicrograph.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <optional>

using namespace aberly;

class TestMicrographWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_file;

private slots:
    void initTestCase();
    void unreadableFileIsNamed_data();
    void unreadableFileIsNamed();
    void fitsAndHandsTheValuesOver();
    void cancelStopsTheFit();
    void restraintReachesTheSettings();
    void droppedFilesOpen_data();
    void droppedFilesOpen();
    void newWindowsCascade();
    void startsFromTheLastFit_data();
    void startsFromTheLastFit();
    void presetsFillTheMicroscope();
    void menuAndCtrlWClose();
    void modelHalfStopsAtTheFitResolution();
    void cleanup();
};

namespace {

QPushButton* button(QWidget* w, const char* text) {
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String(text))
            return b;
    }
    return nullptr;
}

QList<MicrographWindow*> micrographWindows() {
    QList<MicrographWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<MicrographWindow*>(w); m && m->isVisible())
            found << m;
    }
    return found;
}

} // namespace

void TestMicrographWindow::initTestCase() {
    // The settings remembered between runs go to a test location, emptied first.
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
    Simulation s;
    s.size = 1024;
    s.pixelSize = 1.1;
    s.defocus1 = 18000;
    s.defocus2 = 17000;
    s.azimuthDeg = 40;
    s.signal = 3;
    m_file = m_dir.filePath(QStringLiteral("m.mrc"));
    QCOMPARE(writeMicrographBytes(m_file, mrcBytes(simulatedMicrograph(s), 2)), QString());
}

void TestMicrographWindow::cleanup() {
    QCOMPARE(cancelDialogAnswers(), 0);
}

void TestMicrographWindow::unreadableFileIsNamed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "none.mrc" << QByteArray() << "not found";
    Micrograph tiny;
    tiny.width = tiny.height = 1;
    tiny.pixels = {1.f};
    QByteArray header = mrcBytes(tiny, 2).left(1024);
    qint32 big = 40000; // 40000 × 40000 floats claimed by a header alone
    std::memcpy(header.data(), &big, 4);
    std::memcpy(header.data() + 4, &big, 4);
    qint32 one = 1, mode = 2;
    std::memcpy(header.data() + 8, &one, 4);
    std::memcpy(header.data() + 12, &mode, 4);
    QTest::newRow("truncated") << "short.mrc" << header << "";
    QTest::newRow("text") << "notes.tif" << QByteArray("just some words, no image\n") << "";
    QTest::newRow("1 x 1") << "tiny.mrc" << mrcBytes(tiny, 2) << "too small";
}

void TestMicrographWindow::unreadableFileIsNamed() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(name);
    if (!bytes.isEmpty())
        QCOMPARE(writeMicrographBytes(path, bytes), QString());
    QString error;
    QVERIFY(!MicrographWindow::open(path, FitSettings(), &error));
    // The whole path, then a reason after it.
    QVERIFY2(error.startsWith(path + QStringLiteral(": ")), qPrintable(error));
    QVERIFY2(error.size() > path.size() + 4, qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestMicrographWindow::fitsAndHandsTheValuesOver() {
    ParameterWindow main;
    QVERIFY(openDefaultParameterWindow(&main, m_dir.path()));
    FitSettings prefill;
    prefill.voltage = 300;
    prefill.cs = 2.7;
    QString error;
    MicrographWindow* w = MicrographWindow::open(m_file, prefill, &error);
    QVERIFY2(w, qPrintable(error));
    QVERIFY(std::fabs(w->settings().pixelSize - 1.1) < 1e-6); // from the header
    w->setUseValues([&main](const CtfPhase& fit) { main.useFittedValues(fit); });
    w->show();
    QSignalSpy finished(w, &MicrographWindow::fitFinished);
    w->startFit();
    QVERIFY(w->isFitting());
    QVERIFY(finished.wait(60000));
    QCOMPARE(w->result().error, QString());
    // The settings the fit used are named beside its result and remembered for the next one.
    bool named = false;
    for (QLabel* l : w->findChildren<QLabel*>())
        named = named || l->text().contains(QStringLiteral("Fitted with: 300 kV, C3 2.7 mm"));
    QVERIFY(named);
    const std::optional<FitSettings> last = FitSettingsMemory::lastFit();
    QVERIFY(last && last->voltage == 300 && last->cs == 2.7);
    QVERIFY(std::fabs(last->pixelSize - 1.1) < 1e-6);
    QVERIFY(std::fabs(w->result().ctf.defocus1 - 18000) < 90);
    QVERIFY(std::fabs(w->result().ctf.defocus2 - 17000) < 90);
    QPushButton* use = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("Use these values"))
            use = b;
    }
    QVERIFY(use && use->isEnabled());
    use->click();
    const ParameterForm f = main.form();
    {
        // Graph: a new graph window of the fit, its averages and correlation overlaid.
        w->setShowGraph([&main](const FitResult& fit, const FitSettings& settings) {
            main.drawFit(fit, settings, QStringLiteral("m.mrc"));
        });
        QPushButton* graph = button(w, "Graph");
        QVERIFY(graph && graph->isEnabled());
        // The plotting envelope would damp the theory where the fitted rings still show.
        main.setEnvelopeChecked(true);
        QVERIFY(main.form().chkEnv);
        const int before = main.graphCount();
        graph->click();
        QCOMPARE(main.graphCount(), before + 1);
        // Drawn for the microscope of the fit, not the parameter window's 200 kV and 1.2 mm.
        QCOMPARE(main.form().txtAcc.text(), QStringLiteral("300"));
        QCOMPARE(main.form().txtSph.text(), QStringLiteral("2.7"));
        QCOMPARE(main.form().txtAmpContrast.text(), QStringLiteral("0.07"));
        QVERIFY(!main.form().chkEnv && !main.form().chkEB);
        GraphWindow* g = main.graphWindow(main.drivenGraph());
        QVERIFY(g);
        const std::vector<PlotOverlay> drawn = g->overlays()->forDrawing();
        QStringList labels;
        for (const PlotOverlay& o : drawn) {
            QCOMPARE(o.kind, PlotOverlay::Kind::Data);
            QVERIFY(o.data && o.data->unit == MeasuredSeries::KUnit::PerAngstrom);
            QVERIFY(!o.data->k.empty() && o.data->k.front() > 0);
            labels << o.label;
        }
        QCOMPARE(labels, QStringList({"m.mrc: average along the fitted rings",
                                      "m.mrc: fitted CTF\u00b2", "m.mrc: fit correlation"}));
        // The fitted CTF² peaks at 1 between its zeros; the correlation stays within ±1.
        QVERIFY(*std::max_element(drawn[1].data->v.begin(), drawn[1].data->v.end()) > 0.9);
        for (double c : drawn[2].data->v)
            QVERIFY(std::fabs(c) <= 1 + 1e-9);
        // View > Overlay Data... of the fit's rotational-average file: its average and its fit.
        const QString averages = m_dir.filePath(QStringLiteral("m_avrot.txt"));
        QCOMPARE(writeMicrographBytes(
                     averages, fitProfilesText({FittedMicrograph{m_file, 1, w->result(), {}, {}}},
                                               w->settings())
                                   .toUtf8()),
                 QString());
        QCOMPARE(g->overlays()->addDataFile(averages), QString());
        const std::vector<PlotOverlay> withFile = g->overlays()->forDrawing();
        QCOMPARE(withFile.size(), size_t(5));
        QCOMPARE(withFile[3].label, QStringLiteral("m_avrot.txt"));
        QCOMPARE(withFile[4].label, QStringLiteral("m_avrot.txt (CTF fit)"));
        // The file's rows start at k = 0, the Graph's series one bin later.
        const std::vector<double>& fileFit = withFile[4].data->v;
        QCOMPARE(fileFit.size(), drawn[1].data->v.size() + 1);
        for (size_t i = 0; i < drawn[1].data->v.size(); ++i)
            QVERIFY(std::fabs(fileFit[i + 1] - drawn[1].data->v[i]) < 1e-5);
        g->setModified(false); // nothing to save
        g->close();
    }
    const double scale = f.units().angstrom ? 1 : 10;
    QVERIFY2(std::fabs(f.txtDefocV.text().toDouble() * scale - 17500) < 90,
             qPrintable(f.txtDefocV.text()));
    QVERIFY2(std::fabs(f.txtAstigAmp.text().toDouble() * scale - 1000) < 60,
             qPrintable(f.txtAstigAmp.text()));
    QVERIFY2(std::fabs(f.txtAstigAngle.text().toDouble() - 40) < 2,
             qPrintable(f.txtAstigAngle.text()));
    w->close();
}

void TestMicrographWindow::cancelStopsTheFit() {
    QString error;
    FitSettings prefill;
    MicrographWindow* w = MicrographWindow::open(m_file, prefill, &error);
    QVERIFY(w);
    QSignalSpy finished(w, &MicrographWindow::fitFinished);
    w->startFit();
    w->cancelFit();
    QVERIFY(finished.wait(60000));
    QVERIFY(!w->isFitting());
    QCOMPARE(w->result().error, QStringLiteral("cancelled"));
    w->close();
}

void TestMicrographWindow::restraintReachesTheSettings() {
    QString error;
    FitSettings prefill;
    MicrographWindow* w = MicrographWindow::open(m_file, prefill, &error);
    QVERIFY(w);
    QCheckBox* restrained = nullptr;
    for (QCheckBox* c : w->findChildren<QCheckBox*>()) {
        if (c->text() == QLatin1String("Astigmatism is restrained"))
            restrained = c;
    }
    QVERIFY(restrained && !restrained->isChecked());
    QCOMPARE(w->settings().expectedAstigmatism, 0.0); // free
    restrained->setChecked(true);
    QVERIFY(w->settings().expectedAstigmatism > 0);
    prefill.expectedAstigmatism = 300;
    w->setSettings(prefill);
    QVERIFY(restrained->isChecked());
    QCOMPARE(w->settings().expectedAstigmatism, 300.0);
    restrained->setChecked(false);
    QCOMPARE(w->settings().expectedAstigmatism, 0.0);
    w->close();
}

void TestMicrographWindow::droppedFilesOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readable");
    QTest::newRow("MRC") << "drop.mrc" << true;
    QTest::newRow("TIFF name, MRC bytes") << "drop.tif" << true; // told apart by content
    QTest::newRow("unreadable") << "broken.mrcs" << false;
}

void TestMicrographWindow::droppedFilesOpen() {
    QFETCH(QString, name);
    QFETCH(bool, readable);
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    if (readable)
        QVERIFY(QFile::copy(m_file, path));
    else
        QCOMPARE(writeMicrographBytes(path, QByteArray(100, 'x')), QString());
    ParameterWindow main;
    QVERIFY(openDefaultParameterWindow(&main, m_dir.path()));
    main.show();
    for (MicrographWindow* m : micrographWindows())
        m->close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    QVERIFY(enter.isAccepted());
    QString said;
    std::optional<DialogAnswer> message;
    if (!readable)
        message = answerMessage(QStringLiteral("OK"), &said);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &drop);
    const QList<MicrographWindow*> opened = micrographWindows();
    if (readable) {
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first()->windowTitle(), name);
        opened.first()->close();
    } else {
        QVERIFY(opened.isEmpty());
        QVERIFY(message->fired());
        QVERIFY2(said.contains(path), qPrintable(said));
    }
}

void TestMicrographWindow::newWindowsCascade() {
    // Three micrographs opened one after another: three places, none on top of another, each on
    // the screen; closing the middle one frees its place for the next.
    ParameterWindow main;
    QVERIFY(openDefaultParameterWindow(&main, m_dir.path()));
    main.show();
    for (MicrographWindow* m : micrographWindows())
        m->close();
    QList<QPointer<MicrographWindow>> opened;
    for (int i = 0; i < 3; ++i) {
        main.openMicrograph(m_file);
        const QList<MicrographWindow*> now = micrographWindows();
        QCOMPARE(now.size(), i + 1);
        for (MicrographWindow* m : now) {
            if (!opened.contains(m))
                opened << m;
        }
    }
    QList<QPoint> places;
    for (const auto& m : opened) {
        QVERIFY(!places.contains(m->geometry().topLeft()));
        places << m->geometry().topLeft();
        QVERIFY(m->screen()->availableGeometry().contains(m->geometry()));
    }
    const QPoint freed = opened[1]->geometry().topLeft();
    opened[1]->close();
    main.openMicrograph(m_file);
    MicrographWindow* fourth = nullptr;
    for (MicrographWindow* m : micrographWindows()) {
        if (!opened.contains(m))
            fourth = m;
    }
    QVERIFY(fourth);
    QCOMPARE(fourth->geometry().topLeft(), freed);
    for (MicrographWindow* m : micrographWindows())
        m->close();
}

void TestMicrographWindow::startsFromTheLastFit_data() {
    QTest::addColumn<bool>("remembered"); // a fit was made before
    QTest::addColumn<double>("voltage");
    QTest::addColumn<double>("cs");
    QTest::addColumn<double>("low");
    // The parameter window's Default.CTF plots 200 kV and 1.2 mm: neither may reach the fit.
    QTest::newRow("no fit yet: the fitter's own") << false << 300.0 << 2.7 << 30.0;
    QTest::newRow("the last fit's") << true << 120.0 << 1.3 << 40.0;
}

void TestMicrographWindow::startsFromTheLastFit() {
    QFETCH(bool, remembered);
    QFETCH(double, voltage);
    QFETCH(double, cs);
    QFETCH(double, low);
    QSettings().clear();
    if (remembered) {
        FitSettings last;
        last.voltage = voltage;
        last.cs = cs;
        last.lowResolution = low;
        last.pixelSize = 3.3; // another micrograph's: the file's own comes first
        FitSettingsMemory::setLastFit(last);
    }
    ParameterWindow main;
    QVERIFY(openDefaultParameterWindow(&main, m_dir.path()));
    QCOMPARE(main.form().txtAcc.text(), QStringLiteral("200"));
    for (MicrographWindow* m : micrographWindows())
        m->close();
    main.openMicrograph(m_file);
    const QList<MicrographWindow*> opened = micrographWindows();
    QCOMPARE(opened.size(), 1);
    const FitSettings s = opened.first()->settings();
    QCOMPARE(s.voltage, voltage);
    QCOMPARE(s.cs, cs);
    QCOMPARE(s.lowResolution, low);
    QVERIFY(std::fabs(s.pixelSize - 1.1) < 1e-6);
    opened.first()->close();
    QSettings().clear();
}

void TestMicrographWindow::presetsFillTheMicroscope() {
    QSettings().clear();
    auto* form = new FitSettingsForm;
    FitSettings krios;
    krios.voltage = 300;
    krios.cs = 2.7;
    krios.amplitudeContrast = 0.1;
    krios.pixelSize = 0.83;
    krios.lowResolution = 25;
    form->setSettings(krios);
    QComboBox* presets = form->presets();
    const auto itemIndex = [&presets](const QString& text) { return presets->findText(text); };
    // Save Preset...: the name asked, the microscope fields kept under it.
    whenDialogAppears([](QWidget* w) {
        auto* ask = qobject_cast<QInputDialog*>(w);
        QVERIFY(ask);
        ask->setTextValue(QStringLiteral("Krios"));
        ask->accept();
    });
    presets->setCurrentIndex(itemIndex(QStringLiteral("Save Preset...")));
    emit presets->activated(presets->currentIndex());
    QCOMPARE(form->presetName(), QStringLiteral("Krios"));
    QCOMPARE(presets->currentText(), QStringLiteral("Krios"));
    // Another microscope typed: the fields are as typed, and the preset fills them back in; the
    // fields that are not the microscope's keep their values.
    FitSettings other = krios;
    other.voltage = 200;
    other.cs = 1.2;
    other.amplitudeContrast = 0.07;
    other.pixelSize = 1.5;
    other.lowResolution = 40;
    form->setSettings(other);
    QCOMPARE(form->presetName(), QString());
    delete form;
    form = new FitSettingsForm; // a new window: the preset is still there
    form->setSettings(other);
    presets = form->presets();
    QVERIFY(itemIndex(QStringLiteral("Krios")) > 0);
    presets->setCurrentIndex(itemIndex(QStringLiteral("Krios")));
    emit presets->activated(presets->currentIndex());
    FitSettings s = form->settings();
    QCOMPARE(s.voltage, 300.0);
    QCOMPARE(s.cs, 2.7);
    QCOMPARE(s.amplitudeContrast, 0.1);
    QCOMPARE(s.pixelSize, 0.83);
    QCOMPARE(s.lowResolution, 40.0);
    // Typing into a microscope field leaves the preset.
    QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("txtFitVoltage")), Qt::Key_0);
    QCOMPARE(form->presetName(), QString());
    // Delete Preset deletes the preset shown.
    presets->setCurrentIndex(itemIndex(QStringLiteral("Krios")));
    emit presets->activated(presets->currentIndex());
    presets->setCurrentIndex(itemIndex(QStringLiteral("Delete Preset")));
    emit presets->activated(presets->currentIndex());
    QCOMPARE(itemIndex(QStringLiteral("Krios")), -1);
    QCOMPARE(FitSettingsMemory::presetNames(), QStringList());
    delete form;
    QSettings().clear();
}

void TestMicrographWindow::menuAndCtrlWClose() {
    QString error;
    QPointer<MicrographWindow> w = MicrographWindow::open(m_file, FitSettings(), &error);
    QVERIFY(w);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QAction* close = AppMenu::findItem(w, MenuItem::Close);
    QVERIFY(close && close->isEnabled());
    QVERIFY(w->menuBar()->actions().size() >= 3); // File, Edit, Help
    QVERIFY(!AppMenu::findItem(w, MenuItem::Save)->isEnabled());
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!w);
}

// The model half: the fitted CTF² out to the fit resolution and the data beyond it; where the
// model's rings come closer than two of the spectrum's pixels, a flat grey instead of moiré.
void TestMicrographWindow::modelHalfStopsAtTheFitResolution() {
    QString error;
    MicrographWindow* w = MicrographWindow::open(m_file, FitSettings(), &error);
    QVERIFY2(w, qPrintable(error));
    const QImage data = w->spectrumPicture();
    QVERIFY(!data.isNull());
    const int box = data.width();
    FitSettings used;
    used.pixelSize = 1.1;
    FitResult fit;
    fit.ctf = CtfPhase::forMicroscope(300, 2.7, 0.07);
    // Rings 1.5 pixels apart at 0.19 /Å, 5.7 pixels apart at 0.05 /Å.
    fit.ctf.defocus1 = fit.ctf.defocus2 = 50000;
    fit.box = box;
    fit.pixelSize = 1.1;
    fit.fitResolution = 4;
    w->showFit(fit, used);
    const QImage shown = w->spectrumPicture();
    QCOMPARE(shown.size(), data.size());
    const double step = 1 / (box * fit.pixelSize);
    int beyond = 0, aliased = 0, lowest = 255, highest = 0;
    for (int y = 0; y < box; ++y)
        for (int x = box / 2; x < box; ++x) {
            const double k = std::hypot(x - box / 2, y - box / 2) * step;
            const int v = qGray(shown.pixel(x, y));
            if (k > 1 / fit.fitResolution + 2 * step) {
                QCOMPARE(v, qGray(data.pixel(x, y)));
                ++beyond;
            } else if (k > 0.19 && k < 0.24) {
                QVERIFY2(std::abs(v - 128) <= 8, qPrintable(QString::number(v)));
                ++aliased;
            } else if (k > 0.03 && k < 0.08) {
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
        }
    QVERIFY(beyond > 1000 && aliased > 1000);
    QVERIFY2(highest - lowest > 200,
             qPrintable(QStringLiteral("%1 to %2").arg(lowest).arg(highest)));
    // The settings the fit was made with are named beside it.
    bool named = false;
    for (QLabel* l : w->findChildren<QLabel*>())
        named = named || l->text().contains(QStringLiteral("1.1 Å/pixel"));
    QVERIFY(named);
    w->close();
}

QTEST_MAIN(TestMicrographWindow)
#include "tst_micrographwindow.moc"
