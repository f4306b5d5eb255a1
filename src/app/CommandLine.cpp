#include "CommandLine.h"

#include "CsvExport.h"
#include "PictureExport.h"
#include "PlotFromFile.h"
#include "PlotInfo.h"
#include "ThonPicture.h"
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

// The 2D view of the plot as an n x n picture.
int writeView2D(const QString& out, const LoadedPlot& plot, int n, ThonMode mode) {
    const QImage picture = thonPicture(thonInputs(plot.p, plot.in.defocusSign), n, mode);
    const QString error =
        picture.isNull()
            ? QStringLiteral("Out of memory.")
            : writePicture(picture, out, GetPictureFormatsWithExtension(GetExtension(out)));
    if (!error.isEmpty()) {
        fail(QStringLiteral("%1: %2").arg(out, error));
        return 1;
    }
    return 0;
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
    const QCommandLineOption render2d(
        QStringLiteral("render2d"),
        QStringLiteral("Write the 2D view (Thon rings) of FILE's plot to OUT as a picture, the "
                       "power spectrum unless --signed."),
        QStringLiteral("OUT"));
    const QCommandLineOption size(
        QStringLiteral("size"),
        QStringLiteral("With --render2d: the picture's side in pixels, %1 to %2 (default 512).")
            .arg(kThonMinSize)
            .arg(kThonMaxSize),
        QStringLiteral("N"), QStringLiteral("512"));
    const QCommandLineOption signedCtf(QStringLiteral("signed"),
                                       QStringLiteral("With --render2d: the signed CTF instead."));
    parser.addOption(render);
    parser.addOption(csv);
    parser.addOption(info);
    parser.addOption(render2d);
    parser.addOption(size);
    parser.addOption(signedCtf);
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
    const int modes = int(parser.isSet(render)) + int(parser.isSet(csv)) + int(parser.isSet(info)) +
                      int(parser.isSet(render2d));
    if (modes != 1 || parser.positionalArguments().size() != 1) {
        fail(QStringLiteral("give one of --render OUT, --render2d OUT, --csv OUT or --info, and "
                            "one parameter file (see --help)"));
        return 2;
    }
    if ((parser.isSet(size) || parser.isSet(signedCtf)) && !parser.isSet(render2d)) {
        fail(QStringLiteral("--size and --signed go with --render2d"));
        return 2;
    }
    bool sizeIsNumber = false;
    const int side = parser.value(size).toInt(&sizeIsNumber);
    if (!sizeIsNumber || side < kThonMinSize || side > kThonMaxSize) {
        fail(QStringLiteral("--size takes a whole number of pixels from %1 to %2, not \"%3\"")
                 .arg(kThonMinSize)
                 .arg(kThonMaxSize)
                 .arg(parser.value(size)));
        return 2;
    }
    const QString file = parser.positionalArguments().constFirst();
    const LoadedPlot plot = plotFromCtfFile(file, QSize(3840, 2160));
    if (!plot.error.isEmpty()) {
        fail(plot.error);
        return 1;
    }
    if (parser.isSet(info)) {
        std::fputs(plotInfoText(plot.p, plot.in).toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(csv))
        return writeOutput(parser.value(csv), plot, QStringLiteral("csv"));
    if (parser.isSet(render2d))
        return writeView2D(parser.value(render2d), plot, side,
                           parser.isSet(signedCtf) ? ThonMode::Ctf : ThonMode::Power);
    return writeOutput(parser.value(render), plot, QStringLiteral("render"));
}
