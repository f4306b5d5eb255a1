#include "CommandLine.h"

#include "CsvExport.h"
#include "MeasuredData.h"
#include "PictureExport.h"
#include "PlotFromFile.h"
#include "PlotInfo.h"
#include "VectorExport.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

void fail(const QString& message) {
    std::fprintf(stderr, "aberly: %s\n", qPrintable(message));
}

int writeOutput(const QString& out, const LoadedPlot& plot, const QString& mode) {
    QString error;
    if (mode == QLatin1String("csv")) {
        const QString text = samplesCsv(plot.p, plot.in);
        if (text.isEmpty()) {
            fail(QStringLiteral("%1: the values give no samples").arg(plot.file));
            return 1;
        }
        if (out == QLatin1String("-")) {
            std::fputs(text.toUtf8().constData(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        error = writeCsv(plot.p, plot.in, out);
    } else {
        const QString ext = QFileInfo(out).suffix().toLower();
        if (ext == QLatin1String("svg")) {
            error = writeSvg(plot.p, plot.in, out);
        } else if (ext == QLatin1String("pdf")) {
            error = writePdf(plot.p, plot.in, out);
        } else {
            const int code = GetPictureFormatsWithExtension(QLatin1Char('.') + ext);
            PlotParameters p = plot.p;
            const DrawOutcome drawn = drawGraph(p, 1, plot.in);
            if (drawn.outOfMemory)
                error = QStringLiteral("Out of memory.");
            else
                error = writePicture(p.buffer, out, code);
        }
    }
    if (!error.isEmpty()) {
        fail(QStringLiteral("%1: %2").arg(out, error));
        return 1;
    }
    return 0;
}

// Adds the --overlay parameter files and --data files to the plot, numbered after it (#2, #3 ...)
// and styled in the order given; returns false after a message when one can't be used.
bool addOverlays(LoadedPlot& plot, const QStringList& graphs, const QStringList& data,
                 bool normalise) {
    int style = 0;
    for (const QString& file : graphs) {
        LoadedPlot other = plotFromCtfFile(file, plot.in.screen);
        if (!other.error.isEmpty()) {
            fail(other.error);
            return false;
        }
        convValue(other.p); // the working values its own drawing would use
        PlotOverlay o;
        o.kind = PlotOverlay::Kind::Graph;
        o.label = QStringLiteral("#%1 %2").arg(style + 2).arg(plotWindowTitle(other.p));
        o.graph = overlaySource(other.p);
        o.defocusSign = other.in.defocusSign; // each file keeps its own sign convention
        o.style = style++;
        plot.in.overlays.push_back(o);
    }
    for (const QString& file : data) {
        MeasuredDataResult read = readMeasuredDataFile(file);
        if (!read.error.isEmpty()) {
            fail(read.error);
            return false;
        }
        PlotOverlay o;
        o.kind = PlotOverlay::Kind::Data;
        o.label = QFileInfo(file).fileName();
        o.data = std::make_shared<const MeasuredSeries>(std::move(read.series));
        o.normalise = normalise;
        o.style = style++;
        plot.in.overlays.push_back(o);
    }
    return true;
}

} // namespace

bool CommandLine::isHeadlessCall(int argc, char** argv) {
    // The desktop program takes only file names; anything that looks like an option is for
    // the command line, which also reports options it does not know.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '\0')
            return true;
    }
    return false;
}

// Qt's own notes (fonts, runtime folders) are not for the user of a command-line tool.
static void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("ABERLY_DEBUG"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int CommandLine::run(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no window is opened
    qInstallMessageHandler(quietMessages);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("aberly"));
    QGuiApplication::setApplicationVersion(QStringLiteral(ABERLY_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Aberly plots the contrast transfer function of a TEM objective lens.\n"
        "Without these options, files named on the command line open in the application."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption render(
        QStringLiteral("render"),
        QStringLiteral("Draw FILE as Draw would and write the plot to OUT "
                       "(.png .jpg .jpeg .tif .tiff .bmp .gif .svg .pdf)."),
        QStringLiteral("OUT"));
    const QCommandLineOption csv(
        QStringLiteral("csv"),
        QStringLiteral("Write the samples of FILE's plot as CSV to OUT (- for "
                       "standard output)."),
        QStringLiteral("OUT"));
    const QCommandLineOption info(
        QStringLiteral("info"), QStringLiteral("Print the wavelength, Scherzer defocus, first zero "
                                               "and information limit of FILE."));
    const QCommandLineOption overlay(
        QStringLiteral("overlay"),
        QStringLiteral("With --render or --csv: draw the phase CTF of the parameter file FILE2 "
                       "into the plot, in this plot's frequency axis and units (repeatable)."),
        QStringLiteral("FILE2"));
    const QCommandLineOption data(
        QStringLiteral("data"),
        QStringLiteral("With --render or --csv: draw the measured values of DATA into the plot "
                       "(columns k and value; k in the plot's unit or as its '# k in 1/A' or "
                       "'# k in 1/nm' first line says; repeatable). CSV leaves them out."),
        QStringLiteral("DATA"));
    const QCommandLineOption normalise(
        QStringLiteral("normalise"),
        QStringLiteral("Scale measured data so that their largest absolute value in the plotted "
                       "range is 1."));
    parser.addOption(render);
    parser.addOption(csv);
    parser.addOption(info);
    parser.addOption(overlay);
    parser.addOption(data);
    parser.addOption(normalise);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A .CTF parameter file."));
    if (!parser.parse(app.arguments())) {
        fail(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("aberly %s\n", ABERLY_VERSION);
        return 0;
    }
    const int modes = int(parser.isSet(render)) + int(parser.isSet(csv)) + int(parser.isSet(info));
    if (modes != 1 || parser.positionalArguments().size() != 1) {
        fail(QStringLiteral("give one of --render OUT, --csv OUT or --info, and one parameter file "
                            "(see --help)"));
        return 2;
    }
    const bool overlaid = parser.isSet(overlay) || parser.isSet(data) || parser.isSet(normalise);
    if (overlaid && parser.isSet(info)) {
        fail(QStringLiteral("--overlay, --data and --normalise go with --render or --csv"));
        return 2;
    }
    const QString file = parser.positionalArguments().constFirst();
    LoadedPlot plot = plotFromCtfFile(file, QSize(3840, 2160));
    if (!plot.error.isEmpty()) {
        fail(plot.error);
        return 1;
    }
    if (!addOverlays(plot, parser.values(overlay), parser.values(data), parser.isSet(normalise)))
        return 1;
    if (parser.isSet(info)) {
        std::fputs(plotInfoText(plot.p, plot.in).toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(csv))
        return writeOutput(parser.value(csv), plot, QStringLiteral("csv"));
    return writeOutput(parser.value(render), plot, QStringLiteral("render"));
}
