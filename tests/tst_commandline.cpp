// The command-line modes run as a user would run them: pictures, drawings, samples, key
// figures, and the exit codes and messages of failures.
#include "CtfCurves.h"
#include "PlotFromFile.h"
#include "PlotOverlay.h"
#include "TextFormat.h"

#include <QSvgRenderer>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run aberly(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ABERLY_BINARY), args);
    p.waitForFinished(60000);
    return Run{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QString fixture(const char* name) {
    return QStringLiteral(ABERLY_TEST_DATA "/") + QLatin1String(name);
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void renderPictureHasTheWindowsSize();
    void renderVectorDrawings();
    void csvMatchesTheOpticsCore();
    void infoLines();
    void overlaysAndMeasuredData();
    void failures_data();
    void failures();

private:
    QTemporaryDir m_dir;
};

void TestCommandLine::renderPictureHasTheWindowsSize() {
    for (const char* ext : {"png", "jpg", "tif", "bmp", "gif"}) {
        const QString out = m_dir.filePath(QStringLiteral("plot.") + QLatin1String(ext));
        const Run r = aberly({QStringLiteral("--render"), out, fixture("Default.CTF")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(QImage(out).size(), QSize(760, 345));
    }
}

void TestCommandLine::renderVectorDrawings() {
    const QString svg = m_dir.filePath(QStringLiteral("plot.svg"));
    QCOMPARE(aberly({QStringLiteral("--render"), svg, fixture("Default.CTF")}).code, 0);
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBox(), QRect(0, 0, 760, 345));
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray drawing = svgFile.readAll();
    QVERIFY(drawing.contains("stroke=\"#ff0000\"")); // the file's red envelope style
    const QString pdf = m_dir.filePath(QStringLiteral("plot.pdf"));
    QCOMPARE(aberly({QStringLiteral("--render"), pdf, fixture("Default.CTF")}).code, 0);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
}

void TestCommandLine::csvMatchesTheOpticsCore() {
    const Run r =
        aberly({QStringLiteral("--csv"), QStringLiteral("-"), fixture("nm_mrad_minus.CTF")});
    QCOMPARE(r.code, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("k,sin,cos,Ef,Es"));

    // The same plot computed here: same k values, N + 1 rows, sign convention minus applied.
    LoadedPlot plot = plotFromCtfFile(fixture("nm_mrad_minus.CTF"), QSize(3840, 2160));
    QVERIFY(plot.error.isEmpty());
    QCOMPARE(plot.in.defocusSign, 1);
    PlotParameters p = plot.p;
    Resizeform(p, plot.in.screen);
    QVERIFY(dataHandle(p, windowContentSize(p).width()));
    cal_sin(p, 1);
    cal_cos(p, 1);
    cal_ef(p);
    cal_es(p, 1);
    QCOMPARE(lines.size(), p.calofTime + 2);
    for (int i : {0, 1, 137, p.calofTime}) {
        const QStringList v = lines[i + 1].split(QLatin1Char(','));
        QCOMPARE(v.size(), 5);
        QCOMPARE(v[0].toDouble(), p.kval[size_t(i)]);
        QCOMPARE(v[1].toDouble(), p.sinval[size_t(i)]);
        QCOMPARE(v[2].toDouble(), p.cosval[size_t(i)]);
        QCOMPARE(v[3].toDouble(), p.efval[size_t(i)]);
        QCOMPARE(v[4].toDouble(), p.esval[size_t(i)]);
    }
    const QString out = m_dir.filePath(QStringLiteral("samples.csv"));
    QCOMPARE(aberly({QStringLiteral("--csv"), out, fixture("nm_mrad_minus.CTF")}).code, 0);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), r.out);
}

void TestCommandLine::infoLines() {
    const Run r = aberly({QStringLiteral("--info"), fixture("Default.CTF")});
    QCOMPARE(r.code, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("wavelength: 0.025079 Angstrom"));
    // 1.2 sqrt(1.2e7 Angstrom x 0.02508 Angstrom), underfocus positive with the sign plus.
    QCOMPARE(lines[1], QStringLiteral("Scherzer defocus: %1 Angstrom")
                           .arg(FormatSignificantFigures(1.2 * std::sqrt(1.2e7 * 0.02508), 5)));
    QVERIFY(lines[2].startsWith(QLatin1String("first zero: 0.")));
    QVERIFY(lines[2].endsWith(QLatin1String(" /Angstrom")));
    // Ef alone falls to 1/e^2 at k = sqrt(2 sqrt 2 / (pi x 30 x 0.02508)); Es lowers it further.
    const double efLimit = std::sqrt(2 * std::sqrt(2.0) / (M_PI * 30 * 0.02508));
    const double limit = Val(lines[3].mid(QStringLiteral("information limit: ").size()));
    QVERIFY(limit > 0.3 && limit <= efLimit * 1.0001);
}

void TestCommandLine::overlaysAndMeasuredData() {
    const QStringList overlaid{QStringLiteral("--overlay"), fixture("Default_300kV.CTF"),
                               QStringLiteral("--data"), fixture("measured_200kV.txt")};
    // The drawing: the overlaid graph and the data, each in its palette colour.
    const QString svg = m_dir.filePath(QStringLiteral("overlaid.svg"));
    Run r = aberly(QStringList{QStringLiteral("--render"), svg} + overlaid +
                   QStringList{fixture("Default.CTF")});
    QCOMPARE(r.code, 0);
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray drawing = svgFile.readAll();
    QVERIFY(drawing.contains("stroke=\"" + overlayStyle(0).color.name().toLatin1() + "\""));
    QVERIFY(drawing.contains("stroke=\"" + overlayStyle(1).color.name().toLatin1() + "\""));
    QVERIFY(drawing.contains("#2 Default_300kV_700A"));
    QVERIFY(drawing.contains("measured_200kV.txt"));
    const QString png = m_dir.filePath(QStringLiteral("overlaid.png"));
    r = aberly(QStringList{QStringLiteral("--render"), png} + overlaid +
               QStringList{QStringLiteral("--normalise"), fixture("Default.CTF")});
    QCOMPARE(r.code, 0);
    QCOMPARE(QImage(png).size(), QSize(760, 345));

    // CSV: one more column, the overlaid file's phase CTF at this plot's k; no data column.
    r = aberly(QStringList{QStringLiteral("--csv"), QStringLiteral("-")} + overlaid +
               QStringList{fixture("Default.CTF")});
    QCOMPARE(r.code, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("k,sin,cos,Ef,Es,#2 Default_300kV_700A"));
    const LoadedPlot plot = plotFromCtfFile(fixture("Default.CTF"), QSize(3840, 2160));
    LoadedPlot other = plotFromCtfFile(fixture("Default_300kV.CTF"), QSize(3840, 2160));
    convValue(other.p);
    PlotParameters p = plot.p;
    Resizeform(p, plot.in.screen);
    QVERIFY(dataHandle(p, windowContentSize(p).width()));
    const std::vector<double> expected =
        overlayGraphSamples(other.p, other.in.defocusSign, p.kval, p.optAng);
    QCOMPARE(lines.size(), p.calofTime + 2);
    for (int i : {0, 1, 300, p.calofTime})
        QCOMPARE(lines[i + 1].split(QLatin1Char(',')).at(5).toDouble(), expected[size_t(i)]);
    // Two overlays number on; data alone leaves the CSV as it was.
    r = aberly({QStringLiteral("--csv"), QStringLiteral("-"), QStringLiteral("--overlay"),
                fixture("Default_300kV.CTF"), QStringLiteral("--overlay"),
                fixture("nm_mrad_minus.CTF"), fixture("Default.CTF")});
    QVERIFY(r.out.startsWith("k,sin,cos,Ef,Es,#2 Default_300kV_700A,#3 nm_mrad_minus_-50nm\n"));
    r = aberly({QStringLiteral("--csv"), QStringLiteral("-"), QStringLiteral("--data"),
                fixture("measured_200kV.txt"), fixture("Default.CTF")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out,
             aberly({QStringLiteral("--csv"), QStringLiteral("-"), fixture("Default.CTF")}).out);
}

void TestCommandLine::failures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("missing file") << QStringList{"--info", "/no/such/file.CTF"} << 1
                                  << "/no/such/file.CTF";
    QTest::newRow("zero voltage") << QStringList{"--render", "x.png", fixture("zero_voltage.CTF")}
                                  << 1 << "accelerating voltage";
    QTest::newRow("no file") << QStringList{"--info"} << 2 << "parameter file";
    QTest::newRow("two modes") << QStringList{"--info", "--csv", "-", fixture("Default.CTF")} << 2
                               << "--render";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "bogus";
    QTest::newRow("unwritable output")
        << QStringList{"--render", "/no/such/dir/x.png", fixture("Default.CTF")} << 1 << "x.png";
    QTest::newRow("unknown picture type")
        << QStringList{"--render", "x.pct", fixture("Default.CTF")} << 1 << "x.pct";
    QTest::newRow("missing overlay")
        << QStringList{"--render", "x.png", "--overlay", "/no/such.CTF", fixture("Default.CTF")}
        << 1 << "/no/such.CTF";
    QTest::newRow("bad data") << QStringList{"--csv", "-", "--data", fixture("two_lines.CTF"),
                                             fixture("Default.CTF")}
                              << 1 << "two_lines.CTF, line 1: no number in the first column";
    QTest::newRow("overlay with info")
        << QStringList{"--info", "--overlay", fixture("Default.CTF"), fixture("Default.CTF")} << 2
        << "--render or --csv";
}

void TestCommandLine::failures() {
    QFETCH(QStringList, args);
    QFETCH(QString, mentions);
    QDir::setCurrent(m_dir.path());
    const Run r = aberly(args);
    QTEST(r.code, "code");
    const QString err = QString::fromUtf8(r.err);
    QCOMPARE(err.count(QLatin1Char('\n')), 1); // one line
    QVERIFY2(err.contains(mentions), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
