// The micrograph window as a user meets it: a file that can't be read gives a message naming it;
// a micrograph opens with its pixel size from the header and the parameter window's values; Fit
// runs off the interface thread to a result; Cancel stops it; "Use these values" fills the
// parameter window's defocus, astigmatism and angle in its own units; Graph draws the fit with its
// averages as measured-data overlays; the astigmatism restraint reaches the fit's settings; and
// micrographs dropped on the parameter window open.
#include "DialogAnswerer.h"
#include "FitReport.h"
#include "GraphOverlays.h"
#include "GraphWindow.h"
#include "MicrographFile.h"
#include "MicrographWindow.h"
#include "MrcFile.h"
#include "ParameterWindowFixture.h"
#include "SimulatedMicrograph.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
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
        const int before = main.graphCount();
        graph->click();
        QCOMPARE(main.graphCount(), before + 1);
        // Drawn for the microscope of the fit, not the parameter window's 200 kV and 1.2 mm.
        QCOMPARE(main.form().txtAcc.text(), QStringLiteral("300"));
        QCOMPARE(main.form().txtSph.text(), QStringLiteral("2.7"));
        QCOMPARE(main.form().txtAmpContrast.text(), QStringLiteral("0.07"));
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
        QCOMPARE(
            writeMicrographBytes(
                averages, fitProfilesText({FittedMicrograph{m_file, 1, w->result(), {}}}, w->settings())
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

QTEST_MAIN(TestMicrographWindow)
#include "tst_micrographwindow.moc"
