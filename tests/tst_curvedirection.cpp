// A graph window's curves along one direction (View > Direction...) against the round curves of
// the defocus there, and back to the azimuthal mean, through the real windows.
#include "CsvExport.h"
#include "CtfCurves.h"
#include "DialogAnswerer.h"
#include "OpenGraphs.h"
#include "ParameterWindowFixture.h"
#include "PlotRenderer.h"
#include "TextFormat.h"
#include "VectorExport.h"

#include <QAction>
#include <QInputDialog>
#include <QtTest>

#include <cmath>

using namespace aberly;

namespace {

// The curves of a graph's record as the round (mean) curves of another record, at its samples.
PlotParameters roundCurves(PlotParameters p) {
    p.curvesAlongAzimuth = false;
    p.samples.inputs = curveInputs(p);
    computeAllCurves(p.samples, 0);
    return p;
}

// The first line of a graph's CSV export.
QString csvHeader(const GraphWindow* g) {
    return samplesCsv(g->record(), g->drawnOverlays()).section(QLatin1Char('\n'), 0, 0);
}

// The text of a graph's SVG export.
QString svgText(const GraphWindow* g, const QString& path) {
    if (!writeSvg(g->record(), g->drawnOverlays(), path).isEmpty())
        return QString();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestCurveDirection : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void directionWithAstigmatismIsTheRoundCurveOfItsDefocus_data();
    void directionWithAstigmatismIsTheRoundCurveOfItsDefocus();

private:
    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestCurveDirection::init() {
    QVERIFY(newDefaultParameterWindow(m_main, m_dir));
}

void TestCurveDirection::cleanup() {
    QCOMPARE(cancelDialogAnswers(), 0);
    closeParameterWindow(m_main, m_dir);
}

void TestCurveDirection::directionWithAstigmatismIsTheRoundCurveOfItsDefocus_data() {
    QTest::addColumn<double>("theta");
    QTest::addColumn<bool>("extremum"); // theta - thetaA a multiple of 90: Es too is round there
    QTest::newRow("along thetaA") << 30.0 << true;
    QTest::newRow("across thetaA") << 120.0 << true;
    QTest::newRow("between") << 60.0 << false;
    QTest::newRow("negative azimuth") << -40.0 << false;
}

void TestCurveDirection::directionWithAstigmatismIsTheRoundCurveOfItsDefocus() {
    QFETCH(double, theta);
    QFETCH(bool, extremum);
    control<NumEditField>(m_main, "txtAstigAmp")->setText(QStringLiteral("400"));
    control<NumEditField>(m_main, "txtAstigAngle")->setText(QStringLiteral("30"));
    control<QCheckBox>(m_main, "chkEs")->setChecked(true);
    control<QCheckBox>(m_main, "chkEnv")->setChecked(true);
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    GraphWindow* g = m_main->graphWindow(m_main->drivenGraph());
    QVERIFY(g);
    QCOMPARE(m_main->graphs().defocusSign(g->number()), 0);
    QAction* mean = AppMenu::findItem(g, QStringLiteral("ViewAzimuthalMean"));
    QAction* direction = AppMenu::findItem(g, QStringLiteral("ViewDirection"));
    QVERIFY(mean && direction);
    QVERIFY(mean->isChecked() && !direction->isChecked());
    const PlotParameters meanCurves = g->record();
    const QImage meanPicture = g->picture();
    const QStringList meanCaption = captionRows(g->record());
    const QString meanSvg = svgText(g, m_dir->filePath(QStringLiteral("mean.svg")));
    const QString meanHeader = csvHeader(g);
    QVERIFY(meanHeader.startsWith(QLatin1String("k,sin,cos,Ef,Es")));

    const DialogAnswer asked = whenDialogAppears([theta](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        QVERIFY(dialog);
        dialog->setDoubleValue(theta);
        dialog->accept();
    });
    direction->trigger();
    QVERIFY(asked.fired());
    QVERIFY(direction->isChecked() && !mean->isChecked());
    QVERIFY(g->record().curvesAlongAzimuth);
    QCOMPARE(g->record().curveAzimuthDeg, theta);
    QVERIFY(g->picture() != meanPicture);
    // The caption, and so the picture and the vector files, and the CSV say the direction.
    const QString said = QStringLiteral("along %1 deg").arg(Str(theta));
    QCOMPARE(captionRows(g->record()), meanCaption + QStringList{said});
    QCOMPARE(csvHeader(g), QStringLiteral("k ") + said + meanHeader.mid(1));
    QVERIFY(svgText(g, m_dir->filePath(QStringLiteral("along.svg"))).contains(said));
    QVERIFY(!meanSvg.isEmpty() && !meanSvg.contains(QStringLiteral("along")));

    // The same lens without astigmatism, at the defocus of that direction.
    PlotParameters round = g->record();
    round.defocus = defocusAt(g->record().samples.inputs, theta * M_PI / 180, 0);
    round.astigmatism = 0;
    round = roundCurves(round);
    QCOMPARE(g->record().samples.sin.size(), round.samples.sin.size());
    QVERIFY(round.defocus != g->record().defocus);
    for (size_t i = 0; i < round.samples.sin.size(); ++i) {
        QVERIFY2(std::fabs(g->record().samples.sin[i] - round.samples.sin[i]) < 1e-9,
                 qPrintable(QStringLiteral("sin at k = %1").arg(round.samples.k[i])));
        if (extremum)
            QVERIFY2(std::fabs(g->record().samples.es[i] - round.samples.es[i]) < 1e-9,
                     qPrintable(QStringLiteral("Es at k = %1").arg(round.samples.k[i])));
    }

    // Back to the mean: today's curves, bit for bit.
    mean->trigger();
    QVERIFY(!g->record().curvesAlongAzimuth);
    QVERIFY(g->record().samples.sin == meanCurves.samples.sin);
    QVERIFY(g->record().samples.es == meanCurves.samples.es);
    QCOMPARE(g->picture(), meanPicture);
    QCOMPARE(captionRows(g->record()), meanCaption);
    QCOMPARE(csvHeader(g), meanHeader);
}

QTEST_MAIN(TestCurveDirection)
#include "tst_curvedirection.moc"
