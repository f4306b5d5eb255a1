// The micrograph window as a user meets it: a file that can't be read gives a message naming it;
// a micrograph opens with its pixel size from the header and the parameter window's values; Fit
// runs off the interface thread to a result; Cancel stops it; "Use these values" fills the
// parameter window's defocus, astigmatism and angle in its own units.
#include "MicrographFile.h"
#include "MrcFile.h"
#include "ParameterWindowFixture.h"
#include "SimulatedMicrograph.h"
#include "frmMicrograph.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace aberly;

class TestMicrographWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_file;

private slots:
    void initTestCase();
    void unreadableFileIsNamed();
    void fitsAndHandsTheValuesOver();
    void cancelStopsTheFit();
};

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

void TestMicrographWindow::unreadableFileIsNamed() {
    QString error;
    const QString missing = m_dir.filePath(QStringLiteral("none.mrc"));
    QVERIFY(!frmMicrograph::open(missing, FitSettings(), &error));
    QCOMPARE(error, missing + QStringLiteral(": not found"));
}

void TestMicrographWindow::fitsAndHandsTheValuesOver() {
    frmCTFmain main;
    QVERIFY(openDefaultParameterWindow(&main, m_dir.path()));
    FitSettings prefill;
    prefill.voltage = 300;
    prefill.cs = 2.7;
    QString error;
    frmMicrograph* w = frmMicrograph::open(m_file, prefill, &error);
    QVERIFY2(w, qPrintable(error));
    QVERIFY(std::fabs(w->settings().pixelSize - 1.1) < 1e-6); // from the header
    w->setUseValues([&main](const CtfPhase& fit) { main.useFittedValues(fit); });
    w->show();
    QSignalSpy finished(w, &frmMicrograph::fitFinished);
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
    const double scale = f.lblDefocVU == QLatin1String("nm") ? 10 : 1;
    QVERIFY2(std::fabs(f.txtDefocV.toDouble() * scale - 17500) < 90, qPrintable(f.txtDefocV));
    QVERIFY2(std::fabs(f.txtAstigAmp.toDouble() * scale - 1000) < 60, qPrintable(f.txtAstigAmp));
    QVERIFY2(std::fabs(f.txtAstigAngle.toDouble() - 40) < 2, qPrintable(f.txtAstigAngle));
    w->close();
}

void TestMicrographWindow::cancelStopsTheFit() {
    QString error;
    FitSettings prefill;
    frmMicrograph* w = frmMicrograph::open(m_file, prefill, &error);
    QVERIFY(w);
    QSignalSpy finished(w, &frmMicrograph::fitFinished);
    w->startFit();
    w->cancelFit();
    QVERIFY(finished.wait(60000));
    QVERIFY(!w->isFitting());
    QCOMPARE(w->result().error, QStringLiteral("cancelled"));
    w->close();
}

QTEST_MAIN(TestMicrographWindow)
#include "tst_micrographwindow.moc"
