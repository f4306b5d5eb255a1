// The command-line modes run as a user would run them: pictures, drawings, samples, key
// figures, and the exit codes and messages of failures.
#include "CommandLine.h"
#include "CtfCurves.h"
#include "ImageCompare.h"
#include "PlotFromFile.h"
#include "PlotOverlay.h"
#include "RunAberly.h"
#include "TextFormat.h"
#include "ThonPicture.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

using namespace aberly;

// Registers ThonMode as a metatype, which QTest::addColumn<ThonMode> in render2dPictures_data
// needs before it can carry the value in a data row.
Q_DECLARE_METATYPE(ThonMode)

namespace {

// The default file with the 12-column value at column (from 1) replaced by text, written into
// folder as name.
QString defaultWith(const QTemporaryDir& folder, const char* name, int column, const char* text) {
    QFile in(fixture("Default.CTF"));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    // Splitting on '\n' and joining on '\n' below gives back the same bytes apart from the one
    // replaced field, so only the chosen column differs from the default file.
    QList<QByteArray> lines = in.readAll().split('\n');
    // Example: column 61 with "-200" replaces bytes 60 to 71 with eight spaces followed by "-200".
    // The failure rows use columns 1, 13, 25, 49 and 61, and their messages name C3, the defocus,
    // the calculation range and the accelerating voltage.
    lines[1].replace(column - 1, 12, QByteArray(text).rightJustified(12));
    const QString path = folder.filePath(QLatin1String(name));
    QFile out(path);
    // A negative write count means the write failed, so the helper returns an empty path instead
    // of the name of a partial file.
    if (!out.open(QIODevice::WriteOnly) || out.write(lines.join('\n')) < 0)
        return QString();
    return path;
}

} // namespace

// Each slot runs the program through runAberly and checks the exit code, standard output and
// standard error. Where an output can be predicted, it is rebuilt in this process from the same
// library calls the program uses and compared value for value.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void renderPictureHasTheWindowsSize();
    void renderVectorDrawings();
    void csvMatchesTheOpticsCore();
    void infoLines();
    void render2dPictures_data();
    void render2dPictures();
    void overlaysAndMeasuredData();
    void failures_data();
    void failures();
    void qtOptionsAreLeftToQt_data();
    void qtOptionsAreLeftToQt();
    void qtOptionsWithACommandLineMode();
    void withoutADisplay_data();
    void withoutADisplay();

private:
    // One temporary folder lasts as long as the test object. The rendered files go into it,
    // defaultWith writes its edited copies there while the failure table is built, and failures()
    // makes it the current directory so relative names such as x.png resolve inside it.
    QTemporaryDir m_dir;
};

// Each raster type must exit with 0, print nothing on standard error and give a 760 by 345
// picture.
void TestCommandLine::renderPictureHasTheWindowsSize() {
    for (const char* ext : {"png", "jpg", "tif", "bmp", "gif"}) {
        const QString out = m_dir.filePath(QStringLiteral("plot.") + QLatin1String(ext));
        const Run r = runAberly({QStringLiteral("--render"), out, fixture("Default.CTF")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(QImage(out).size(), QSize(760, 345));
    }
}

void TestCommandLine::renderVectorDrawings() {
    // Each drawing shows what the picture of the same call shows.
    const QString png = m_dir.filePath(QStringLiteral("same.png"));
    // The PNG of the same file is the reference that both the SVG and the PDF are compared
    // against.
    QCOMPARE(runAberly({QStringLiteral("--render"), png, fixture("nm_mrad_minus.CTF")}).code, 0);
    const QImage picture(png);
    // These are the colours handed to sameDrawing for comparing the reference with each drawing.
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 255, 0), qRgb(0x12, 0x34, 0x56)};
    const QString svg = m_dir.filePath(QStringLiteral("plot.svg"));
    QCOMPARE(runAberly({QStringLiteral("--render"), svg, fixture("nm_mrad_minus.CTF")}).code, 0);
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    // The SVG's viewBox must match the PNG's pixel size, so rendering into a rectangle of that
    // size maps the drawing onto the picture one to one.
    QCOMPARE(renderer.viewBox(), QRect(QPoint(0, 0), picture.size()));
    QImage drawn(picture.size(), QImage::Format_RGB32);
    // A QImage starts with undefined pixel data, so filling it with white gives the parts the SVG
    // doesn't paint a set background.
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(drawn.rect()));
    // The painter is ended before sameDrawing reads the image, so all painting has reached it.
    painter.end();
    QString diff = ImageCompare::sameDrawing(picture, drawn, colours);
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("SVG: ") + diff));
    const QString pdf = m_dir.filePath(QStringLiteral("plot.pdf"));
    QCOMPARE(runAberly({QStringLiteral("--render"), pdf, fixture("nm_mrad_minus.CTF")}).code, 0);
    QString error;
    // A null image signals failure, and error then holds the reason, which QVERIFY2 prints.
    const QImage page = ImageCompare::renderPdf(pdf, &error);
    QVERIFY2(!page.isNull(), qPrintable(error));
    diff = ImageCompare::sameDrawing(picture, page, colours);
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("PDF: ") + diff));
}

void TestCommandLine::csvMatchesTheOpticsCore() {
    const Run r =
        runAberly({QStringLiteral("--csv"), QStringLiteral("-"), fixture("nm_mrad_minus.CTF")});
    QCOMPARE(r.code, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("k,sin,cos,Ef,Es"));

    // The same plot computed here: same k values, N + 1 rows, sign convention minus applied.
    LoadedPlot plot = plotFromCtfFile(fixture("nm_mrad_minus.CTF"), QSize(3840, 2160));
    QVERIFY(plot.error.isEmpty());
    // The loaded sign is 1, and the same 1 is passed to cal_sin, cal_cos and cal_es below.
    QCOMPARE(plot.in.defocusSign, 1);
    PlotParameters p = plot.p;
    p.frame = layOutPlot(p, plot.in.screen);
    // The sample count follows from the content width of the laid-out frame, so layOutPlot must
    // run before sampleCurves.
    QVERIFY(sampleCurves(p, windowContentSize(p, p.frame).width(), 0, p.samples));
    cal_sin(p.samples, 1);
    cal_cos(p.samples, 1);
    cal_ef(p.samples);
    cal_es(p.samples, 1);
    // The samples run from index 0 to count, which is count + 1 rows, plus the header. For
    // example, a count of 500 gives 502 lines.
    QCOMPARE(lines.size(), p.samples.count + 2);
    // The check covers the first two rows, an inner row and the last row. Row 137 exists only
    // while the sample count is at least 137.
    for (int i : {0, 1, 137, p.samples.count}) {
        const QStringList v = lines[i + 1].split(QLatin1Char(','));
        QCOMPARE(v.size(), 5);
        QCOMPARE(v[0].toDouble(), p.samples.k[size_t(i)]);
        QCOMPARE(v[1].toDouble(), p.samples.sin[size_t(i)]);
        QCOMPARE(v[2].toDouble(), p.samples.cos[size_t(i)]);
        QCOMPARE(v[3].toDouble(), p.samples.ef[size_t(i)]);
        QCOMPARE(v[4].toDouble(), p.samples.es[size_t(i)]);
    }
    const QString out = m_dir.filePath(QStringLiteral("samples.csv"));
    QCOMPARE(runAberly({QStringLiteral("--csv"), out, fixture("nm_mrad_minus.CTF")}).code, 0);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Writing to a file must give exactly the bytes that "-" printed, so the two output paths
    // can't drift apart.
    QCOMPARE(f.readAll(), r.out);
}

void TestCommandLine::infoLines() {
    const Run r = runAberly({QStringLiteral("--info"), fixture("Default.CTF")});
    QCOMPARE(r.code, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // --info prints exactly four non-empty lines: wavelength, Scherzer defocus, first zero and
    // information limit.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("wavelength: 0.025079 Angstrom"));
    // 1.2 sqrt(1.2e7 Angstrom x 0.0250793 Angstrom), underfocus positive with the sign plus:
    // the exact wavelength, not the label's 0.02508 (which gives 658.32).
    QCOMPARE(lines[1], QStringLiteral("Scherzer defocus: 658.31 Angstrom"));
    // Only the form of the first zero is checked: a value starting with "0." and the unit at the
    // end.
    QVERIFY(lines[2].startsWith(QLatin1String("first zero: 0.")));
    QVERIFY(lines[2].endsWith(QLatin1String(" /Angstrom")));
    // Ef alone falls to 1/e^2 at k = sqrt(2 sqrt 2 / (pi x 30 x lambda)); Es lowers it further.
    const double efLimit = std::sqrt(2 * std::sqrt(2.0) / (M_PI * 30 * 0.025079340450548007));
    // The value is read with Val from the text after the "information limit: " label.
    const double limit = Val(lines[3].mid(QStringLiteral("information limit: ").size()));
    // The factor 1.0001 leaves room for rounding in the printed value. The lower bound of 0.3
    // rejects a limit that has collapsed.
    QVERIFY(limit > 0.3 && limit <= efLimit * 1.0001);
}

// Each row gives the options placed before --render2d, the output name, the expected side in
// pixels and the mode the picture must match.
void TestCommandLine::render2dPictures_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    QTest::addColumn<ThonMode>("mode");
    QTest::newRow("default: 512, power spectrum")
        << QStringList() << "v.png" << 512 << ThonMode::Power;
    QTest::newRow("signed CTF") << QStringList{"--signed"} << "v.png" << 512 << ThonMode::Ctf;
    // The options are prepended to --render2d in render2dPictures, so here --size comes before the
    // mode that uses it.
    QTest::newRow("size, option first")
        << QStringList{"--size", "100"} << "v.bmp" << 100 << ThonMode::Power;
    // Side 16 is accepted here, while failures_data refuses 15.
    QTest::newRow("smallest, TIFF")
        << QStringList{"--size", "16", "--signed"} << "v.tif" << 16 << ThonMode::Ctf;
    QTest::newRow("GIF") << QStringList{"--size", "64"} << "v.gif" << 64 << ThonMode::Power;
}

void TestCommandLine::render2dPictures() {
    QFETCH(QStringList, options);
    QFETCH(QString, name);
    QFETCH(int, side);
    QFETCH(ThonMode, mode);
    const QString out = m_dir.filePath(name);
    const Run r = runAberly(
        options + QStringList{QStringLiteral("--render2d"), out, fixture("nm_mrad_minus.CTF")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    const QImage written(out);
    QCOMPARE(written.size(), QSize(side, side));
    // The file's plot, its units and its sign convention, as the 2D view computes it.
    const LoadedPlot plot = plotFromCtfFile(fixture("nm_mrad_minus.CTF"), QSize(3840, 2160));
    // thonPicture is given the file's own defocus sign, so a picture drawn with the wrong sign
    // convention would differ in grey levels.
    const QImage expected = thonPicture(thonInputs(plot.p, plot.in.defocusSign), side, mode);
    // Every pixel is compared on its grey level alone. At side 512 that is 262,144 comparisons.
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i)
            QCOMPARE(qGray(written.pixel(i, j)), qGray(expected.pixel(i, j)));
    }
}

void TestCommandLine::overlaysAndMeasuredData() {
    // The same overlay and data arguments are reused for the SVG, the PNG and the CSV runs below.
    const QStringList overlaid{QStringLiteral("--overlay"), fixture("Default_300kV.CTF"),
                               QStringLiteral("--data"), fixture("measured_200kV.txt")};
    // The drawing: the overlaid graph and the data, each in its palette colour.
    const QString svg = m_dir.filePath(QStringLiteral("overlaid.svg"));
    Run r = runAberly(QStringList{QStringLiteral("--render"), svg} + overlaid +
                      QStringList{fixture("Default.CTF")});
    QCOMPARE(r.code, 0);
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray drawing = svgFile.readAll();
    // QColor::name() gives "#rrggbb", so the SVG must stroke with each of the first two overlay
    // palette colours.
    QVERIFY(drawing.contains("stroke=\"" + overlayStyle(0).color.name().toLatin1() + "\""));
    QVERIFY(drawing.contains("stroke=\"" + overlayStyle(1).color.name().toLatin1() + "\""));
    // The overlaid file's label must appear numbered 2, and the data file must appear by its file
    // name.
    QVERIFY(drawing.contains("#2 Default_300kV_700A"));
    QVERIFY(drawing.contains("measured_200kV.txt"));
    const QString png = m_dir.filePath(QStringLiteral("overlaid.png"));
    // --normalise is accepted together with overlays and data. For the PNG, only the window size
    // is checked.
    r = runAberly(QStringList{QStringLiteral("--render"), png} + overlaid +
                  QStringList{QStringLiteral("--normalise"), fixture("Default.CTF")});
    QCOMPARE(r.code, 0);
    QCOMPARE(QImage(png).size(), QSize(760, 345));

    // CSV: one more column, the overlaid file's phase CTF at this plot's k; no data column.
    r = runAberly(QStringList{QStringLiteral("--csv"), QStringLiteral("-")} + overlaid +
                  QStringList{fixture("Default.CTF")});
    QCOMPARE(r.code, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("k,sin,cos,Ef,Es,graph2 Default_300kV_700A"));
    const LoadedPlot plot = plotFromCtfFile(fixture("Default.CTF"), QSize(3840, 2160));
    // The overlay is sampled at the main plot's k values and in the main plot's Angstrom setting,
    // using the overlay's own curve inputs and defocus sign.
    LoadedPlot other = plotFromCtfFile(fixture("Default_300kV.CTF"), QSize(3840, 2160));
    PlotParameters p = plot.p;
    p.frame = layOutPlot(p, plot.in.screen);
    QVERIFY(sampleCurves(p, windowContentSize(p, p.frame).width(), 0, p.samples));
    const std::vector<double> expected = overlayGraphSamples(
        curveInputs(other.p), other.in.defocusSign, p.samples.k, p.units.angstrom);
    // The same count + 2 line rule holds with the extra column.
    QCOMPARE(lines.size(), p.samples.count + 2);
    // Field 5, the sixth, is the overlay column. Row 300 needs at least 300 samples.
    for (int i : {0, 1, 300, p.samples.count})
        QCOMPARE(lines[i + 1].split(QLatin1Char(',')).at(5).toDouble(), expected[size_t(i)]);
    // Two overlays number on; data alone leaves the CSV as it was.
    r = runAberly({QStringLiteral("--csv"), QStringLiteral("-"), QStringLiteral("--overlay"),
                   fixture("Default_300kV.CTF"), QStringLiteral("--overlay"),
                   fixture("nm_mrad_minus.CTF"), fixture("Default.CTF")});
    QVERIFY(
        r.out.startsWith("k,sin,cos,Ef,Es,graph2 Default_300kV_700A,graph3 nm_mrad_minus_-50nm\n"));
    r = runAberly({QStringLiteral("--csv"), QStringLiteral("-"), QStringLiteral("--data"),
                   fixture("measured_200kV.txt"), fixture("Default.CTF")});
    QCOMPARE(r.code, 0);
    // A --data file adds nothing to the CSV, so the output must equal, byte for byte, that of a
    // run without it.
    QCOMPARE(r.out,
             runAberly({QStringLiteral("--csv"), QStringLiteral("-"), fixture("Default.CTF")}).out);
}

// In these rows, exit code 2 goes with a wrong call (an option, a mode or an output name) and 1
// with a file or value that can't be read or written. The third column is text that the one error
// line must contain.
void TestCommandLine::failures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("missing file") << QStringList{"--info", "/no/such/file.CTF"} << 1
                                  << "/no/such/file.CTF";
    QTest::newRow("zero voltage") << QStringList{"--render", "x.png", fixture("zero_voltage.CTF")}
                                  << 1 << "accelerating voltage";
    QTest::newRow("no file") << QStringList{"--info"} << 2 << "parameter file";
    // Asking for two modes is a wrong call, and its message must mention --render.
    QTest::newRow("two modes") << QStringList{"--info", "--csv", "-", fixture("Default.CTF")} << 2
                               << "--render";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "bogus";
    QTest::newRow("unwritable output")
        << QStringList{"--render", "/no/such/dir/x.png", fixture("Default.CTF")} << 1 << "x.png";
    // A name no writer takes is a wrong call, named with every type that saves, before any
    // file is read.
    QTest::newRow("unknown picture type")
        << QStringList{"--render", "x.pct", fixture("Default.CTF")} << 2 << "x.pct";
    // For --render, the refusal lists all seven types that save, raster and vector.
    QTest::newRow("unknown extension")
        << QStringList{"--render", "x.xyz", fixture("Default.CTF")} << 2
        << "x.xyz: Aberly can't write this kind of picture. Choose a name ending in .png, .jpg, "
           ".tif, .bmp, .gif, .svg or .pdf.";
    // The code is 2, not the 1 of a missing file, because the name is checked before the parameter
    // file is opened.
    QTest::newRow("unknown extension, missing file")
        << QStringList{"--render", "x.xyz", "/no/such/file.CTF"} << 2 << ".svg or .pdf";
    // Every set that Draw refuses: values beyond the numbers, a voltage without a wavelength.
    QTest::newRow("inf C3") << QStringList{"--info", defaultWith(m_dir, "inf.CTF", 1, "inf")} << 1
                            << "the C3 is not a finite number";
    QTest::newRow("nan defocus") << QStringList{"--render", "x.png",
                                                defaultWith(m_dir, "nan.CTF", 13, "nan")}
                                 << 1 << "the defocus is not a finite number";
    QTest::newRow("-inf range") << QStringList{"--csv", "-",
                                               defaultWith(m_dir, "ninf.CTF", 49, "-inf")}
                                << 1 << "the calculation range is not a finite number";
    // 1e999 is beyond the range of a double, so it is read as infinity and refused as not finite.
    QTest::newRow("1e999 voltage")
        << QStringList{"--info", defaultWith(m_dir, "huge.CTF", 61, "1e999")} << 1
        << "the accelerating voltage is not a finite number";
    // A negative voltage is refused with the same message by --info and by --render.
    QTest::newRow("negative voltage, info")
        << QStringList{"--info", defaultWith(m_dir, "negative.CTF", 61, "-200")} << 1
        << "the accelerating voltage is below 0";
    QTest::newRow("negative voltage, render")
        << QStringList{"--render", "x.png", defaultWith(m_dir, "negative2.CTF", 61, "-200")} << 1
        << "the accelerating voltage is below 0";
    QTest::newRow("unknown type names all that save")
        << QStringList{"--render", "x.5A", fixture("Default.CTF")} << 2 << ".gif, .svg or .pdf";
    // --render2d takes only the five raster types, so its list has no .svg or .pdf.
    QTest::newRow("2D view as a drawing")
        << QStringList{"--render2d", "x.svg", fixture("Default.CTF")} << 2
        << "x.svg: Aberly can't write this kind of picture. Choose a name ending in .png, .jpg, "
           ".tif, .bmp or .gif.";
    // The side must lie between 16 and 4096. The messages for 15 and 4097 name the bound that was
    // crossed.
    QTest::newRow("2D view too small")
        << QStringList{"--render2d", "x.png", "--size", "15", fixture("Default.CTF")} << 2 << "16";
    QTest::newRow("2D view too large")
        << QStringList{"--render2d", "x.png", "--size", "4097", fixture("Default.CTF")} << 2
        << "4096";
    QTest::newRow("2D view size not a number")
        << QStringList{"--render2d", "x.png", "--size", "2k", fixture("Default.CTF")} << 2 << "2k";
    // --size, like --signed below, is only allowed with --render2d, and the message says so.
    QTest::newRow("size without the 2D view")
        << QStringList{"--render", "x.png", "--size", "64", fixture("Default.CTF")} << 2
        << "--render2d";
    QTest::newRow("signed without the 2D view")
        << QStringList{"--info", "--signed", fixture("Default.CTF")} << 2 << "--render2d";
    QTest::newRow("2D view and plot at once")
        << QStringList{"--render2d", "x.png", "--render", "y.png", fixture("Default.CTF")} << 2
        << "--render2d";
    QTest::newRow("missing overlay")
        << QStringList{"--render", "x.png", "--overlay", "/no/such.CTF", fixture("Default.CTF")}
        << 1 << "/no/such.CTF";
    // An empty string given as an option's value is a wrong call (code 2), not a missing file.
    QTest::newRow("empty data name")
        << QStringList{"--render", "x.png", "--data", "", fixture("Default.CTF")} << 2
        << "--data takes a file name";
    QTest::newRow("empty output name")
        << QStringList{"--csv", "", fixture("Default.CTF")} << 2 << "--csv takes a file name";
    QTest::newRow("empty parameter file name") << QStringList{"--info", ""} << 2 << "empty";
    // The relative name resolves against the current directory, which failures() sets to m_dir.
    // The message gives the full path, then ": not found".
    QTest::newRow("missing data") << QStringList{"--render", "x.png", "--data", "nope.txt",
                                                 fixture("Default.CTF")}
                                  << 1 << QDir(m_dir.path()).filePath("nope.txt") + ": not found";
    // As a data file, two_lines.CTF fails on its first line, because that line does not start with
    // a number.
    QTest::newRow("bad data") << QStringList{"--csv", "-", "--data", fixture("two_lines.CTF"),
                                             fixture("Default.CTF")}
                              << 1 << "two_lines.CTF, line 1: no number in the first column";
    // --overlay is allowed only with the two modes that draw or sample curves.
    QTest::newRow("overlay with info")
        << QStringList{"--info", "--overlay", fixture("Default.CTF"), fixture("Default.CTF")} << 2
        << "--render or --csv";
}

void TestCommandLine::failures() {
    QFETCH(QStringList, args);
    QFETCH(QString, mentions);
    // The current directory is set before the run so relative outputs such as x.png are written
    // into the temporary folder. The "missing data" row expects its path under that folder.
    QDir::setCurrent(m_dir.path());
    const Run r = runAberly(args);
    QTEST(r.code, "code");
    const QString err = QString::fromUtf8(r.err);
    // Every failure must print exactly one line on standard error.
    QCOMPARE(err.count(QLatin1Char('\n')), 1); // one line
    QVERIFY2(err.contains(mentions), qPrintable(err));
}

// Each row gives the arguments after the program name, whether isHeadlessCall should see a call
// without windows, and what withoutQtOptions should leave.
void TestCommandLine::qtOptionsAreLeftToQt_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("headless");
    QTest::addColumn<QStringList>("left"); // the arguments that are not Qt's
    QTest::newRow("platform") << QStringList{"-platform", "offscreen", "a.CTF"} << false
                              << QStringList{"a.CTF"};
    // A Qt option written with two dashes is still taken as Qt's, unlike --bogus below.
    QTest::newRow("two dashes") << QStringList{"--platform", "xcb", "a.CTF"} << false
                                << QStringList{"a.CTF"};
    QTest::newRow("style") << QStringList{"-style", "Fusion", "a.CTF", "b.bmp"} << false
                           << QStringList{"a.CTF", "b.bmp"};
    // The "=" form is one argument, and it is removed whole.
    QTest::newRow("style with =") << QStringList{"-style=Fusion", "a.CTF"} << false
                                  << QStringList{"a.CTF"};
    QTest::newRow("display") << QStringList{"-display", ":1", "a.CTF"} << false
                             << QStringList{"a.CTF"};
    QTest::newRow("flag") << QStringList{"-reverse", "a.CTF"} << false << QStringList{"a.CTF"};
    // With Qt's options alone nothing is left, and the call still opens windows.
    QTest::newRow("no documents") << QStringList{"-platform", "offscreen"} << false
                                  << QStringList{};
    QTest::newRow("a mode among them") << QStringList{"-platform", "offscreen", "--info", "a.CTF"}
                                       << true << QStringList{"--info", "a.CTF"};
    QTest::newRow("unknown option")
        << QStringList{"--bogus", "a.CTF"} << true << QStringList{"--bogus", "a.CTF"};
    // The argument after -qwindowtitle is its value, so "-x" is removed with it rather than read
    // as an option of its own.
    QTest::newRow("a value that looks like an option")
        << QStringList{"-qwindowtitle", "-x", "a.CTF"} << false << QStringList{"a.CTF"};
}

// This builds a real argc/argv: the program name first, each argument in the local 8-bit encoding,
// and a null pointer after the last. The pointers point into bytes, which must outlive argv.
void TestCommandLine::qtOptionsAreLeftToQt() {
    QFETCH(QStringList, args);
    // The program name is prepended for argv[0]. withoutQtOptions gets the same list, yet the rows
    // expect its result without that name.
    args.prepend(QStringLiteral("aberly"));
    QList<QByteArray> bytes;
    for (const QString& a : args)
        bytes << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    // argc counts the arguments only, not the null pointer that ends argv.
    QTEST(CommandLine::isHeadlessCall(int(bytes.size()), argv.data()), "headless");
    QTEST(CommandLine::withoutQtOptions(args), "left");
}

void TestCommandLine::qtOptionsWithACommandLineMode() {
    // Qt's options change nothing in a mode that opens no window; "-platform xcb" must not
    // make it look for a display.
    const Run info =
        runAberly({QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-style"),
                   QStringLiteral("Fusion"), QStringLiteral("--info"), fixture("Default.CTF")});
    QCOMPARE(info.code, 0);
    QCOMPARE(info.err, QByteArray());
    QVERIFY(info.out.startsWith("wavelength: "));
    const Run version =
        runAberly({QStringLiteral("-display"), QStringLiteral(":99"), QStringLiteral("--version")});
    QCOMPARE(version.code, 0);
    // ABERLY_VERSION is joined at compile time with the literals around it, so the expected output
    // is "aberly", a space, the version and a line end.
    QCOMPARE(version.out, QByteArray("aberly " ABERLY_VERSION "\n"));
}

void TestCommandLine::withoutADisplay_data() {
    QTest::addColumn<QStringList>("args");
    // An empty DISPLAY entry means the variable is left unset.
    QTest::addColumn<QString>("display"); // DISPLAY, or none when empty
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("written");  // the file the run makes
    QTest::addColumn<QString>("mentions"); // in its one line on standard error
    const QString ctf = fixture("Default.CTF");
    // Each row gives the arguments, the DISPLAY to set, the exit code, the file that must exist
    // afterwards and the text of the error line. Empty text means standard error must stay empty.
    QTest::newRow("render") << QStringList{"--render", "plot.png", ctf} << "" << 0 << "plot.png"
                            << "";
    QTest::newRow("render a drawing with overlays")
        << QStringList{"--render",    "plot.svg",
                       "--overlay",   fixture("Default_300kV.CTF"),
                       "--data",      fixture("measured_200kV.txt"),
                       "--normalise", ctf}
        << "" << 0 << "plot.svg"
        << "";
    QTest::newRow("render2d") << QStringList{"--render2d", "view.png", "--size",
                                             "64",         "--signed", ctf}
                              << "" << 0 << "view.png"
                              << "";
    QTest::newRow("csv") << QStringList{"--csv", "samples.csv", ctf} << "" << 0 << "samples.csv"
                         << "";
    QTest::newRow("info") << QStringList{"--info", ctf} << "" << 0 << ""
                          << "";
    QTest::newRow("help") << QStringList{"--help"} << "" << 0 << ""
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << "" << 0 << ""
                             << "";
    // A wrong call still ends with 2 and its usage message when no display is available.
    QTest::newRow("a wrong call") << QStringList{"--size", "64"} << "" << 2 << ""
                                  << "--render2d";
    // A parameter file without a mode asks for the windows, which can't open with neither variable
    // set, so the run ends with 1.
    QTest::newRow("the windows") << QStringList{ctf} << "" << 1 << ""
                                 << "neither DISPLAY nor WAYLAND_DISPLAY is set";
    // With no files, the message points to -platform.
    QTest::newRow("the windows, no files") << QStringList{} << "" << 1 << ""
                                           << "-platform";
    // A display named but not there: the platform fails to start.
    QTest::newRow("the windows, a display that isn't there")
        << QStringList{ctf} << ":4077" << 1 << ""
        << "no Qt platform could open a display";
}

void TestCommandLine::withoutADisplay() {
    // As on a server or in a container: no display and no platform chosen.
    QFETCH(QStringList, args);
    QFETCH(QString, display);
    QFETCH(QString, written);
    QFETCH(QString, mentions);
    // A new folder for each row means a file left by one row can't satisfy the check of another.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These three variables are removed so the run inherits no display or platform from the
    // machine running the tests.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    const Run r = runAberly(args, env);
    QTEST(r.code, "code");
    if (!written.isEmpty())
        QVERIFY(QFileInfo(folder.filePath(written)).size() > 0);
    if (mentions.isEmpty()) {
        QCOMPARE(r.err, QByteArray());
    } else {
        const QString err = QString::fromUtf8(r.err);
        // The error must be one line starting with "aberly: ".
        QVERIFY2(err.startsWith(QLatin1String("aberly: ")) && err.count(QLatin1Char('\n')) == 1,
                 qPrintable(err));
        QVERIFY2(err.contains(mentions), qPrintable(err));
    }
}

QTEST_MAIN(TestCommandLine) // the drawings are rendered to compare them
#include "tst_commandline.moc"
