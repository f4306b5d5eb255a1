// The command line with the extended model: the EB column of the samples, the key figures that
// name the new values, the drawing, and files whose values are out of their range.
#include "CsvExport.h"
#include "CtfCurves.h"
#include "PlotFromFile.h"
#include "PlotInfo.h"
#include "RunAberly.h"
#include "TextFormat.h"

#include <QtTest>

using namespace aberly;

namespace {

QStringList linesOf(const QByteArray& out) {
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestExtendedCommandLine : public QObject {
    Q_OBJECT
private slots:
    void csvHasTheEBColumn();
    void infoNamesTheNewValues();
    void renderDrawsTheCaptionRows();
    void outOfRangeFilesAreRefused_data();
    void outOfRangeFilesAreRefused();

private:
    QTemporaryDir m_dir;
};

void TestExtendedCommandLine::csvHasTheEBColumn() {
    const Run r =
        runAberly({QStringLiteral("--csv"), QStringLiteral("-"), fixture("extended.CTF")});
    QCOMPARE(r.code, 0);
    const QStringList lines = linesOf(r.out);
    QCOMPARE(lines.first(), QStringLiteral("k,sin,cos,Ef,Es,EB"));
    // The same samples computed here: sin(chi - psi), cos(chi - psi), EB with B = 50.
    LoadedPlot plot = plotFromCtfFile(fixture("extended.CTF"), QSize(3840, 2160));
    QVERIFY(plot.error.isEmpty());
    PlotParameters p = plot.p;
    Resizeform(p, plot.in.screen);
    QVERIFY(dataHandle(p, windowContentSize(p).width()));
    cal_sin(p, 0);
    cal_cos(p, 0);
    cal_eb(p);
    QCOMPARE(lines.size(), p.calofTime + 2);
    for (int i : {0, 1, 250, p.calofTime}) {
        const QStringList v = lines[i + 1].split(QLatin1Char(','));
        QCOMPARE(v.size(), 6);
        QCOMPARE(v[1].toDouble(), p.sinval[size_t(i)]);
        QCOMPARE(v[2].toDouble(), p.cosval[size_t(i)]);
        QCOMPARE(v[5].toDouble(), p.ebval[size_t(i)]);
        const double k = v[0].toDouble();
        QCOMPARE(v[5].toDouble(), std::exp(-(50 * k * k) / 4));
    }
    // A file that does not use the extended model keeps the five columns.
    const Run plain =
        runAberly({QStringLiteral("--csv"), QStringLiteral("-"), fixture("Default.CTF")});
    QCOMPARE(linesOf(plain.out).first(), QStringLiteral("k,sin,cos,Ef,Es"));
}

void TestExtendedCommandLine::infoNamesTheNewValues() {
    const Run r = runAberly({QStringLiteral("--info"), fixture("extended.CTF")});
    QCOMPARE(r.code, 0);
    const QStringList lines = linesOf(r.out);
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.mid(3, 4),
             QStringList({"amplitude contrast W: 0.07", "phase shift: 90 deg",
                          "B-factor: 50 Angstrom^2", "astigmatism: 100 Angstrom at 30 deg"}));
    // EB (selected in the file) brings the information limit below that of Ef and Es alone.
    const QString prefix = QStringLiteral("information limit: ");
    const double withEB = Val(lines.last().mid(prefix.size()));
    const Run plain = runAberly({QStringLiteral("--info"), fixture("Default.CTF")});
    const double without = Val(linesOf(plain.out).last().mid(prefix.size()));
    QVERIFY2(withEB > 0 && withEB < without, qPrintable(lines.last()));
    QCOMPARE(linesOf(plain.out).size(), 4);
}

void TestExtendedCommandLine::renderDrawsTheCaptionRows() {
    const QString out = m_dir.filePath(QStringLiteral("extended.png"));
    const Run r = runAberly({QStringLiteral("--render"), out, fixture("extended.CTF")});
    QCOMPARE(r.code, 0);
    // The picture is the one Draw makes: four caption rows more, so taller, same width.
    LoadedPlot plot = plotFromCtfFile(fixture("extended.CTF"), QSize(3840, 2160));
    PlotParameters p = plot.p;
    QVERIFY(!drawGraph(p, Drawing::First, plot.in).outOfMemory);
    const QImage written(out);
    QCOMPARE(written.size(), p.buffer.size());
    QCOMPARE(written.width(), 760);
    QVERIFY(written.height() > 345);
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), p.buffer);
}

void TestExtendedCommandLine::outOfRangeFilesAreRefused_data() {
    QTest::addColumn<QString>("line5");
    QTest::addColumn<QString>("reason");
    QTest::newRow("W") << "         1.2"
                       << "the amplitude contrast W is 1.2; it must lie between 0 and 1";
    QTest::newRow("phase shift")
        << "           0        -0.5"
        << "the phase shift is -0.5 deg; it must lie between 0 and 180 deg";
    QTest::newRow("B-factor") << "           0           0         -50"
                              << "the B-factor is -50 Angstrom^2; it must be 0 or more";
    QTest::newRow("astigmatism") << "           0           0           0        -100"
                                 << "the astigmatism is -100 Angstrom; it must be 0 or more";
    QTest::newRow("infinite azimuth")
        << "           0           0           0           0       1e999"
        << "the astigmatism azimuth is not a finite number";
}

void TestExtendedCommandLine::outOfRangeFilesAreRefused() {
    QFETCH(QString, line5);
    QFETCH(QString, reason);
    QFile base(fixture("Default.CTF"));
    QVERIFY(base.open(QIODevice::ReadOnly));
    const QString path = m_dir.filePath(QStringLiteral("bad.CTF"));
    QFile bad(path);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(base.readAll() + line5.toUtf8() + "\n");
    bad.close();
    for (const QStringList& args :
         {QStringList{"--info", path}, QStringList{"--csv", "-", path},
          QStringList{"--render", m_dir.filePath(QStringLiteral("bad.png")), path}}) {
        const Run r = runAberly(args);
        QCOMPARE(r.code, 1);
        QCOMPARE(QString::fromUtf8(r.err),
                 QStringLiteral("aberly: %1: can't be drawn: %2\n").arg(path, reason));
        QCOMPARE(r.out, QByteArray());
    }
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bad.png"))));
}

QTEST_MAIN(TestExtendedCommandLine)
#include "tst_extendedcommandline.moc"
