/*
 * Turns a headless call into exit statuses 0 (done), 1 (a file or plot failed) or 2 (a wrong
 * call); every message goes to standard error through fail. The caller first uses isHeadlessCall
 * and whyNoWindows to choose between these modes and the windows, then calls run. run strips Qt's
 * own options with withoutQtOptions, hands --fit calls to FitCommand, and otherwise parses the
 * options and checks every pairing and range before any file is read. It then loads the parameter
 * file and its overlays into an OpenGraphs document and asks graph 1 for one output: the info
 * text, CSV, a 2D view, a Zemlin tableau or a rendered plot.
 */
#include "CommandLine.h"

#include "CsvExport.h"
#include "FitCommand.h"
#include "MeasuredData.h"
#include "OpenGraphs.h"
#include "PictureExport.h"
#include "PlotFromFile.h"
#include "PlotInfo.h"
#include "PlotOutput.h"
#include "ThonPicture.h"
#include "VectorExport.h"
#include "ZemlinTableau.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace aberly {

namespace {

// Standard output stays free for --csv - and --info; errors carry the program's name as their
// prefix.
void fail(const QString& message) {
    std::fprintf(stderr, "aberly: %s\n", qPrintable(message));
}

// mode is "csv" or anything else, which means a plot file whose writer is chosen by writePlotFile;
// returns the exit status 0 or 1.
int writeOutput(const QString& out, const LoadedPlot& plot, const QString& mode) {
    QString error;
    if (mode == QLatin1String("csv")) {
        // A copy, because preparePlot fills in the parameters and plot is const; the samples are
        // the ones the first drawing of the plot would use.
        PlotParameters p = plot.p;
        preparePlot(p, Drawing::First, plot.in); // the samples a picture of it is painted from
        const QString text = samplesCsv(p, plot.in.overlays);
        if (text.isEmpty()) {
            fail(QCoreApplication::translate("CommandLine", "%1: the values give no samples")
                     .arg(plot.file));
            return 1;
        }
        // "-" writes to standard output, and a failing flush (a closed pipe, a full disk) gives
        // status 1.
        if (out == QLatin1String("-")) {
            std::fputs(text.toUtf8().constData(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        error = writeCsv(p, plot.in.overlays, out);
    } else {
        // The overlays travel inside plot, so a render draws them, while the CSV above passes them
        // to samplesCsv and writeCsv.
        error = writePlotFile(plot, out).error;
    }
    if (!error.isEmpty()) {
        fail(QStringLiteral("%1: %2").arg(out, error));
        return 1;
    }
    return 0;
}

// Writes picture (null: it could not be made) to out in the format its ending names.
int writePictureFile(const QString& out, const QImage& picture) {
    // The format list comes from the name's extension, so out.png and out.tiff each get the writer
    // their ending names.
    const QString error =
        picture.isNull()
            ? QCoreApplication::translate("CommandLine", "Out of memory.")
            : writePicture(picture, out, GetPictureFormatsWithExtension(GetExtension(out)));
    if (!error.isEmpty()) {
        fail(QStringLiteral("%1: %2").arg(out, error));
        return 1;
    }
    return 0;
}

// The 2D view of the plot as an n x n picture.
int writeView2D(const QString& out, const LoadedPlot& plot, int n, ThonMode mode) {
    // thonInputs pairs the parameters with the file's defocus sign convention; mode picks the
    // power spectrum or the signed CTF.
    return writePictureFile(out, thonPicture(thonInputs(plot.p, plot.in.defocusSign), n, mode));
}

// The Zemlin tableau of the plot, tiles of n x n pixels.
int writeZemlin(const QString& out, const LoadedPlot& plot, double tiltMrad, int count, int n) {
    // tiltMrad and count have already been checked against the Zemlin limits by run, and n is the
    // tile side, not the side of the whole picture.
    return writePictureFile(
        out, zemlinTableau(thonInputs(plot.p, plot.in.defocusSign), tiltMrad, count, n));
}

// Adds the --overlay parameter files and --data files to the document as overlays of graph 1,
// the files as graphs numbered after it (#2, #3 ...), styled in the order given; returns false
// after a message when one can't be used.
bool addOverlays(OpenGraphs& graphs, const QStringList& files, const QStringList& data,
                 bool normalise, QSize screen) {
    // Each file is loaded the way the main file is, so an overlay file that can't be read stops
    // the run with its own message; overlays added before it stay in graphs, but run then returns
    // 1.
    for (const QString& file : files) {
        LoadedPlot other = plotFromCtfFile(file, screen);
        if (!other.error.isEmpty()) {
            fail(other.error);
            return false;
        }
        // Not drawn, it lends the curve inputs of its model; each file keeps its own sign
        // convention.
        graphs.addGraphOverlay(1, graphs.add(other));
    }
    // Measured data go onto graph 1 under the file's name without its folder, in the order they
    // were given.
    for (const QString& file : data) {
        MeasuredDataResult read = readMeasuredDataFile(file);
        if (!read.error.isEmpty()) {
            fail(read.error);
            return false;
        }
        graphs.addDataOverlay(1, QFileInfo(file).fileName(), std::move(read.series));
        // Both overlays of a rotational-average file are named after the same file, the second
        // with "(CTF fit)" after it.
        if (!read.fit.k.empty()) // a rotational-average file: its CTF fit too
            graphs.addDataOverlay(1,
                                  QCoreApplication::translate("CommandLine", "%1 (CTF fit)")
                                      .arg(QFileInfo(file).fileName()),
                                  std::move(read.fit));
    }
    // Set only after every overlay is in, since normalising scales the measured data against the
    // plotted range of graph 1.
    graphs.setNormalise(1, normalise);
    return true;
}

} // namespace

namespace {

// The options every Qt program takes (QGuiApplication, QApplication and the X11 platform), with
// whether a value follows. Qt accepts them with one dash or two.
struct QtOption {
    const char* name;
    bool takesValue;
};
// Names without their dashes; a name is matched only as the whole argument body or as "name=" at
// its start, so "stylesheet" is never taken for "style".
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
    {"qmljsdebugger", false}, // only as -qmljsdebugger=...
};

// How many arguments the Qt option at arguments[i] spans (0: not one of Qt's options).
int qtOptionSpan(const QStringList& arguments, int i) {
    // "--style" is turned into "-style", so both spellings reach the same test; a lone "-" or "--"
    // ends up shorter than two characters and is not an option.
    QString a = arguments[i];
    if (a.startsWith(QLatin1String("--")))
        a.remove(0, 1);
    if (!a.startsWith(QLatin1Char('-')) || a.size() < 2)
        return 0;
    const QString body = a.mid(1);
    for (const QtOption& o : kQtOptions) {
        const QLatin1String name(o.name);
        // One argument whatever the option takes, since the value is inside it.
        if (body.startsWith(name + QLatin1Char('=')))
            return 1; // -style=fusion
        // "-style fusion" spans 2, but "-style" as the last argument spans 1, because there is no
        // value left to take; "-sync" always spans 1.
        if (body == name)
            return o.takesValue && i + 1 < arguments.size() ? 2 : 1;
    }
    return 0;
}

// Decoded with the local 8-bit encoding, as QCoreApplication decodes its own arguments.
QStringList argumentsOf(int argc, char** argv) {
    QStringList out;
    for (int i = 0; i < argc; ++i)
        out << QString::fromLocal8Bit(argv[i]);
    return out;
}

} // namespace

QStringList CommandLine::withoutQtOptions(const QStringList& arguments) {
    QStringList out;
    for (int i = 1; i < arguments.size();) {
        const int span = qtOptionSpan(arguments, i);
        if (span == 0)
            out << arguments[i];
        // qMax makes the loop step forward even for arguments that are not Qt's, so it always
        // ends.
        i += qMax(span, 1);
    }
    return out;
}

// Only a -platform option (either dash count, with or without "=") or a set QT_QPA_PLATFORM,
// DISPLAY or WAYLAND_DISPLAY lets the windows try; an empty variable counts as not set.
QString CommandLine::whyNoWindows(int argc, char** argv) {
    const QStringList arguments = argumentsOf(argc, argv);
    // arguments.begin() + 1 skips the program name; the lambda takes a copy so that it can strip
    // one dash.
    const bool platformOption = std::any_of(arguments.begin() + 1, arguments.end(), [](QString a) {
        if (a.startsWith(QLatin1String("--")))
            a.remove(0, 1);
        return a == QLatin1String("-platform") || a.startsWith(QLatin1String("-platform="));
    });
    if (platformOption || !qEnvironmentVariable("QT_QPA_PLATFORM").isEmpty() ||
        !qEnvironmentVariable("DISPLAY").isEmpty() ||
        !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty())
        return QString();
    return QCoreApplication::translate(
        "CommandLine", "there is no display to open windows on (neither DISPLAY nor "
                       "WAYLAND_DISPLAY is set); --render, --render2d, --zemlin, --csv and --info "
                       "need none, and -platform offscreen runs the windows without one");
}

// Qt's options are removed first, so "aberly -style fusion x.ctf" still opens the windows.
bool CommandLine::isHeadlessCall(int argc, char** argv) {
    // The desktop program takes only file names; anything else that looks like an option is for
    // the command line, which also reports options it does not know.
    for (const QString& a : withoutQtOptions(argumentsOf(argc, argv))) {
        // A lone "-" is not taken as an option, so it counts as a file name here.
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1)
            return true;
    }
    return false;
}

// Qt's own notes (fonts, runtime folders) are not for the user of a command-line tool.
static void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only critical and fatal messages reach standard error unless ABERLY_DEBUG is set in the
    // environment, which lets every message through.
    if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("ABERLY_DEBUG"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The order matters: the platform and the message handler are set before any Qt object exists, the
// --fit mode is decided before the parser of the other modes sees its options, and every check
// that needs no file comes before the parameter file is read.
int CommandLine::run(int argc, char** argv) {
    // Set before the QGuiApplication below is made, since the platform plugin is chosen when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no window is opened
    qInstallMessageHandler(quietMessages);
    // Qt's own options are accepted and have nothing to do here; a "-platform" among them
    // must not take the place of the offscreen platform.
    const QStringList ours = withoutQtOptions(argumentsOf(argc, argv));
    // FitCommand parses its own options, so a fit call never reaches the parser below.
    if (FitCommand::isFitCall(ours))
        return FitCommand::run(ours);
    // argv is rebuilt from the filtered arguments, so that a user's -platform never reaches
    // QGuiApplication; kept and keptArgc are declared before app, so they outlive it, as Qt needs
    // its argc and argv to stay valid while the application object lives.
    QByteArrayList kept{QByteArray(argv[0])};
    for (const QString& a : ours)
        kept << a.toLocal8Bit();
    std::vector<char*> keptArgv;
    for (QByteArray& a : kept)
        keptArgv.push_back(a.data());
    keptArgv.push_back(nullptr);
    int keptArgc = int(kept.size());
    QGuiApplication app(keptArgc, keptArgv.data());
    QGuiApplication::setApplicationName(QStringLiteral("aberly"));
    QGuiApplication::setApplicationVersion(QStringLiteral(ABERLY_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine",
        "Aberly plots the contrast transfer function of a TEM objective lens.\n"
        "Without these options, files named on the command line open in the application."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption render(
        QStringLiteral("render"),
        QCoreApplication::translate("CommandLine",
                                    "Draw FILE as Draw would and write the plot to OUT "
                                    "(.png .jpg .jpeg .tif .tiff .bmp .gif .svg .pdf)."),
        QStringLiteral("OUT"));
    const QCommandLineOption csv(
        QStringLiteral("csv"),
        QCoreApplication::translate("CommandLine",
                                    "Write the samples of FILE's plot as CSV to OUT (- for "
                                    "standard output)."),
        QStringLiteral("OUT"));
    const QCommandLineOption info(
        QStringLiteral("info"),
        QCoreApplication::translate("CommandLine",
                                    "Print the wavelength, Scherzer defocus, first zero "
                                    "and information limit of FILE."));
    const QCommandLineOption render2d(
        QStringLiteral("render2d"),
        QCoreApplication::translate(
            "CommandLine", "Write the 2D view (Thon rings) of FILE's plot to OUT as a picture, the "
                           "power spectrum unless --signed."),
        QStringLiteral("OUT"));
    const QCommandLineOption size(
        QStringLiteral("size"),
        QCoreApplication::translate(
            "CommandLine", "With --render2d: the picture's side in pixels, %1 to %2 (default 512); "
                           "with --zemlin: each tile's side, %3 to %4 (default %5).")
            .arg(kThonMinSize)
            .arg(kThonMaxSize)
            .arg(kZemlinMinTile)
            .arg(kZemlinMaxTile)
            .arg(kZemlinDefaultTile),
        QStringLiteral("N"), QStringLiteral("512"));
    const QCommandLineOption signedCtf(
        QStringLiteral("signed"),
        QCoreApplication::translate("CommandLine", "With --render2d: the signed CTF instead."));
    const QCommandLineOption zemlin(
        QStringLiteral("zemlin"),
        QCoreApplication::translate(
            "CommandLine", "Write the Zemlin tableau of FILE's plot to OUT as a picture: its "
                           "power spectrum untilted in the centre and at a ring of beam tilts."),
        QStringLiteral("OUT"));
    const QCommandLineOption tilt(
        QStringLiteral("tilt"),
        QCoreApplication::translate("CommandLine",
                                    "With --zemlin: the beam tilt in mrad, 0 to %1 (default %2).")
            .arg(kZemlinMaxTiltMrad)
            .arg(kZemlinDefaultTiltMrad),
        QStringLiteral("MRAD"), QString::number(kZemlinDefaultTiltMrad));
    const QCommandLineOption count(
        QStringLiteral("count"),
        QCoreApplication::translate(
            "CommandLine", "With --zemlin: the number of tilted tiles, 6, 8 or 12 (default %1).")
            .arg(kZemlinDefaultCount),
        QStringLiteral("N"), QString::number(kZemlinDefaultCount));
    const QCommandLineOption overlay(
        QStringLiteral("overlay"),
        QCoreApplication::translate(
            "CommandLine", "With --render or --csv: draw the phase CTF of the parameter file FILE2 "
                           "into the plot, in this plot's frequency axis and units (repeatable)."),
        QStringLiteral("FILE2"));
    const QCommandLineOption data(
        QStringLiteral("data"),
        QCoreApplication::translate(
            "CommandLine", "With --render or --csv: draw the measured values of DATA into the plot "
                           "(columns k and value; k in the plot's unit or as its '# k in 1/A' or "
                           "'# k in 1/nm' first line says; or a fit's rotational averages, "
                           "OUT_avrot.txt: its average and CTF fit; repeatable). CSV leaves "
                           "them out."),
        QStringLiteral("DATA"));
    const QCommandLineOption normalise(
        QStringLiteral("normalise"),
        QCoreApplication::translate(
            "CommandLine",
            "Scale measured data so that their largest absolute value in the plotted "
            "range is 1."));
    for (const QCommandLineOption* option : {&render, &csv, &info, &render2d, &zemlin, &size, &tilt,
                                             &count, &signedCtf, &overlay, &data, &normalise})
        parser.addOption(*option);
    // --fit is a mode of its own (FitCommand); its options are listed here so that --help, and
    // the manual page made from it, name them all.
    const QList<QCommandLineOption> fitOptions = FitCommand::options();
    for (const QCommandLineOption& option : fitOptions)
        parser.addOption(option);
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("CommandLine", "A .CTF parameter file."));
    // Unknown options and missing option values end here with status 2.
    if (!parser.parse(app.arguments())) {
        fail(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("aberly %s\n", ABERLY_VERSION);
        return 0;
    }
    // The fit options are known to the parser only so that --help lists them; outside --fit any of
    // them is a wrong call.
    for (const QCommandLineOption& option : fitOptions) {
        if (parser.isSet(option)) {
            fail(QCoreApplication::translate("CommandLine", "--%1 goes with --fit (see --help)")
                     .arg(option.names().constFirst()));
            return 2;
        }
    }
    // Exactly one output mode and exactly one parameter file; for example --render a.png --csv -
    // x.ctf counts two modes and is refused.
    const int modes = int(parser.isSet(render)) + int(parser.isSet(csv)) + int(parser.isSet(info)) +
                      int(parser.isSet(render2d)) + int(parser.isSet(zemlin));
    if (modes != 1 || parser.positionalArguments().size() != 1) {
        fail(QCoreApplication::translate(
            "CommandLine", "give one of --render OUT, --render2d OUT, --zemlin OUT, --csv OUT or "
                           "--info, and one parameter file (see --help)"));
        return 2;
    }
    // The pairings are checked before any value is read, so a misplaced --tilt is reported as
    // misplaced rather than as out of range.
    if (parser.isSet(signedCtf) && !parser.isSet(render2d)) {
        fail(QCoreApplication::translate("CommandLine", "--signed goes with --render2d"));
        return 2;
    }
    if (parser.isSet(size) && !parser.isSet(render2d) && !parser.isSet(zemlin)) {
        fail(QCoreApplication::translate("CommandLine", "--size goes with --render2d or --zemlin"));
        return 2;
    }
    if ((parser.isSet(tilt) || parser.isSet(count)) && !parser.isSet(zemlin)) {
        fail(QCoreApplication::translate("CommandLine", "--tilt and --count go with --zemlin"));
        return 2;
    }
    // --zemlin without --size uses the tile default, while --render2d gets the parser's default of
    // 512, so both are checked against the limits of their own mode.
    const bool tiles = parser.isSet(zemlin);
    const int smallest = tiles ? kZemlinMinTile : kThonMinSize;
    const int largest = tiles ? kZemlinMaxTile : kThonMaxSize;
    const QString sizeText =
        tiles && !parser.isSet(size) ? QString::number(kZemlinDefaultTile) : parser.value(size);
    bool sizeIsNumber = false;
    const int side = sizeText.toInt(&sizeIsNumber);
    // toInt rejects text such as "512px" or "5.5" by leaving sizeIsNumber false.
    if (!sizeIsNumber || side < smallest || side > largest) {
        fail(QCoreApplication::translate(
                 "CommandLine", "--size takes a whole number of pixels from %1 to %2, not \"%3\"")
                 .arg(smallest)
                 .arg(largest)
                 .arg(sizeText));
        return 2;
    }
    bool tiltIsNumber = false;
    const double tiltMrad = parser.value(tilt).toDouble(&tiltIsNumber);
    // Written as !(a && b) so that a NaN, which fails every comparison, is refused as well.
    if (!tiltIsNumber || !(tiltMrad >= 0 && tiltMrad <= kZemlinMaxTiltMrad)) {
        fail(QCoreApplication::translate("CommandLine",
                                         "--tilt takes a beam tilt from 0 to %1 mrad, not \"%2\"")
                 .arg(kZemlinMaxTiltMrad)
                 .arg(parser.value(tilt)));
        return 2;
    }
    bool countIsNumber = false;
    const int tileCount = parser.value(count).toInt(&countIsNumber);
    // zemlinCountAllowed decides which counts pass; the message names 6, 8 and 12.
    if (!countIsNumber || !zemlinCountAllowed(tileCount)) {
        fail(QCoreApplication::translate("CommandLine",
                                         "--count takes 6, 8 or 12 tilted tiles, not \"%1\"")
                 .arg(parser.value(count)));
        return 2;
    }
    // --normalise alone counts as overlaid, because it only acts on measured data.
    const bool overlaid = parser.isSet(overlay) || parser.isSet(data) || parser.isSet(normalise);
    if (overlaid && (parser.isSet(info) || parser.isSet(render2d) || parser.isSet(zemlin))) {
        fail(QCoreApplication::translate(
            "CommandLine", "--overlay, --data and --normalise go with --render or --csv"));
        return 2;
    }
    // An empty name names no file: a wrong call, not a file that can't be found.
    for (const QCommandLineOption* option : {&render, &csv, &render2d, &zemlin, &overlay, &data}) {
        // values() holds every repetition, so --data a.txt --data "" is caught too.
        if (parser.values(*option).contains(QString())) {
            fail(QCoreApplication::translate("CommandLine", "--%1 takes a file name, not \"\"")
                     .arg(option->names().constFirst()));
            return 2;
        }
    }
    if (parser.positionalArguments().constFirst().isEmpty()) {
        fail(QCoreApplication::translate("CommandLine",
                                         "the parameter file's name is empty (see --help)"));
        return 2;
    }
    // A name no writer takes is a wrong call, found before any file is read.
    if (parser.isSet(render) && !isPlotFileName(parser.value(render))) {
        // Only .svg and .pdf are offered in the message, though isPlotFileName decides which names
        // pass.
        fail(QStringLiteral("%1: %2").arg(
            parser.value(render),
            unwritableNameMessage({QStringLiteral(".svg"), QStringLiteral(".pdf")})));
        return 2;
    }
    // canWritePicture is asked about the formats behind the extension, so a name with no known
    // ending is refused here.
    for (const QCommandLineOption* option : {&render2d, &zemlin}) {
        if (parser.isSet(*option) &&
            !canWritePicture(GetPictureFormatsWithExtension(GetExtension(parser.value(*option))))) {
            fail(QStringLiteral("%1: %2").arg(parser.value(*option), unwritableNameMessage()));
            return 2;
        }
    }
    const QString file = parser.positionalArguments().constFirst();
    // A document of one graph (and the graphs it overlays), drawn for a 4K screen.
    const QSize screen(3840, 2160);
    // The size is fixed rather than taken from a screen, so the same file gives the same output on
    // any machine.
    const LoadedPlot loaded = plotFromCtfFile(file, screen);
    if (!loaded.error.isEmpty()) {
        fail(loaded.error);
        return 1;
    }
    // The parameter file becomes graph 1; overlay files become graphs 2, 3 and so on.
    OpenGraphs graphs;
    graphs.add(loaded);
    if (!addOverlays(graphs, parser.values(overlay), parser.values(data), parser.isSet(normalise),
                     screen))
        return 1;
    // Read back through graphs, so plot carries the overlays and the normalising that were set on
    // graph 1.
    const LoadedPlot plot = graphs.plot(1, screen);
    // --info writes the text without checking the write to standard output, so it always returns
    // 0.
    if (parser.isSet(info)) {
        std::fputs(plotInfoText(plot.p, plot.in).toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(csv))
        return writeOutput(parser.value(csv), plot, QStringLiteral("csv"));
    if (parser.isSet(render2d))
        return writeView2D(parser.value(render2d), plot, side,
                           parser.isSet(signedCtf) ? ThonMode::Ctf : ThonMode::Power);
    if (parser.isSet(zemlin))
        return writeZemlin(parser.value(zemlin), plot, tiltMrad, tileCount, side);
    // With exactly one mode set and the other four handled above, only --render is left here.
    return writeOutput(parser.value(render), plot, QStringLiteral("render"));
}

} // namespace aberly
