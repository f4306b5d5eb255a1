#include "FitCommand.h"

#include "CtfFitter.h"
#include "FitJob.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cmath>
#include <cstdio>

namespace aberly {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("FitCommand", text);
}

void say(const QString& message) {
    std::fprintf(stderr, "aberly: %s\n", qPrintable(message));
}

bool readNumber(const QString& text, double& value) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// "A:B" into two numbers.
bool readRange(const QString& text, double& a, double& b) {
    const QStringList parts = text.split(QLatin1Char(':'));
    return parts.size() == 2 && readNumber(parts[0], a) && readNumber(parts[1], b);
}

} // namespace

bool FitCommand::isFitCall(const QStringList& arguments) {
    for (const QString& a : arguments) {
        if (a == QLatin1String("--fit") || a.startsWith(QLatin1String("--fit=")))
            return true;
    }
    return false;
}

QList<QCommandLineOption> FitCommand::options() {
    const QString with = tr("With --fit: ");
    return {
        QCommandLineOption(QStringLiteral("fit"),
                           tr("Fit the CTF of the MRC or TIFF micrographs named after the "
                              "options (stacks are summed; needs --voltage and --cs) and write "
                              "the summary to OUT, the rotational averages beside it "
                              "(OUT_avrot.txt)."),
                           QStringLiteral("OUT")),
        QCommandLineOption(QStringLiteral("pixel"),
                           with + tr("pixel size in Å (default: from the file's header)."),
                           QStringLiteral("A")),
        QCommandLineOption(QStringLiteral("voltage"), with + tr("accelerating voltage, kV."),
                           QStringLiteral("KV")),
        QCommandLineOption(QStringLiteral("cs"), with + tr("spherical aberration C3, mm."),
                           QStringLiteral("MM")),
        QCommandLineOption(QStringLiteral("amplitude-contrast"),
                           with + tr("amplitude contrast W, 0 to below 1 (default 0.07)."),
                           QStringLiteral("W"), QStringLiteral("0.07")),
        QCommandLineOption(QStringLiteral("phase-shift"),
                           with + tr("fit a phase plate's phase shift too.")),
        QCommandLineOption(QStringLiteral("restrain-astigmatism"),
                           with + tr("restrain the astigmatism: a difference of defocus 1 and "
                                     "2 beyond A Å is penalised."),
                           QStringLiteral("A")),
        QCommandLineOption(QStringLiteral("resolution"),
                           with + tr("the fitted range, from LOW to HIGH resolution in Å "
                                     "(default 30:5)."),
                           QStringLiteral("LOW:HIGH"), QStringLiteral("30:5")),
        QCommandLineOption(QStringLiteral("defocus"),
                           with + tr("the defocus searched, Å, underfocus positive (default "
                                     "3000:50000)."),
                           QStringLiteral("MIN:MAX"), QStringLiteral("3000:50000")),
        QCommandLineOption(QStringLiteral("box"),
                           with + tr("the spectrum's tile size in pixels (default 512)."),
                           QStringLiteral("N"), QStringLiteral("512")),
        QCommandLineOption(QStringLiteral("timing"),
                           with + tr("print the wall time of each stage on standard error.")),
    };
}

int FitCommand::run(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Fits the CTF of micrographs (MRC or TIFF): defocus 1 and 2, the azimuth of "
           "astigmatism and, with --phase-shift, a phase plate's phase shift. Writes OUT and "
           "OUT_avrot.txt."));
    const QList<QCommandLineOption> all = options();
    for (const QCommandLineOption& o : all)
        parser.addOption(o);
    const auto option = [&all](const char* name) {
        for (const QCommandLineOption& o : all) {
            if (o.names().constFirst() == QLatin1String(name))
                return o;
        }
        Q_UNREACHABLE();
    };
    const QCommandLineOption fit = option("fit"), pixel = option("pixel"),
                             voltage = option("voltage"), cs = option("cs"),
                             amplitude = option("amplitude-contrast"),
                             phase = option("phase-shift"),
                             restrain = option("restrain-astigmatism"),
                             resolution = option("resolution"), defocus = option("defocus"),
                             box = option("box"), timing = option("timing");
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  tr("Show this help."));
    const QCommandLineOption helpAll(QStringLiteral("help-all"), tr("Show this help."));
    parser.addOption(help);
    parser.addOption(helpAll);
    parser.addPositionalArgument(QStringLiteral("MICROGRAPH"),
                                 tr("MRC or TIFF micrographs (stacks are summed)."),
                                 QStringLiteral("MICROGRAPH..."));
    if (!parser.parse(QStringList{QStringLiteral("aberly")} + arguments)) {
        say(parser.errorText());
        return 2;
    }
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QStringList micrographs = parser.positionalArguments();
    if (micrographs.isEmpty() || !parser.isSet(voltage) || !parser.isSet(cs)) {
        say(tr("--fit OUT needs micrographs, --voltage KV and --cs MM (see --help)"));
        return 2;
    }
    FitSettings s;
    const auto wrong = [](const QString& option, const QString& value) {
        say(tr("%1 takes %2").arg(option, value));
        return 2;
    };
    if (parser.isSet(pixel) && (!readNumber(parser.value(pixel), s.pixelSize) || s.pixelSize <= 0))
        return wrong(QStringLiteral("--pixel"),
                     tr("a pixel size in Å above 0, not \"%1\"").arg(parser.value(pixel)));
    if (!readNumber(parser.value(voltage), s.voltage))
        return wrong(QStringLiteral("--voltage"),
                     tr("a voltage in kV, not \"%1\"").arg(parser.value(voltage)));
    if (!readNumber(parser.value(cs), s.cs))
        return wrong(QStringLiteral("--cs"), tr("C3 in mm, not \"%1\"").arg(parser.value(cs)));
    if (!readNumber(parser.value(amplitude), s.amplitudeContrast))
        return wrong(QStringLiteral("--amplitude-contrast"),
                     tr("a fraction, not \"%1\"").arg(parser.value(amplitude)));
    if (!readRange(parser.value(resolution), s.lowResolution, s.highResolution))
        return wrong(QStringLiteral("--resolution"),
                     tr("LOW:HIGH in Å, such as 30:5, not \"%1\"").arg(parser.value(resolution)));
    if (!readRange(parser.value(defocus), s.minDefocus, s.maxDefocus))
        return wrong(QStringLiteral("--defocus"), tr("MIN:MAX in Å, such as 3000:50000, not "
                                                     "\"%1\"")
                                                      .arg(parser.value(defocus)));
    bool boxIsNumber = false;
    s.box = parser.value(box).toInt(&boxIsNumber);
    if (!boxIsNumber)
        return wrong(QStringLiteral("--box"),
                     tr("a whole number of pixels, not \"%1\"").arg(parser.value(box)));
    s.fitPhaseShift = parser.isSet(phase);
    if (parser.isSet(restrain) && (!readNumber(parser.value(restrain), s.expectedAstigmatism) ||
                                   !(s.expectedAstigmatism > 0)))
        return wrong(QStringLiteral("--restrain-astigmatism"),
                     tr("an astigmatism in Å above 0, not \"%1\"").arg(parser.value(restrain)));
    // The settings are checked once with a stand-in pixel size when the files give theirs.
    FitSettings check = s;
    if (!(check.pixelSize > 0))
        check.pixelSize = 1;
    const QString problem = fitSettingsProblem(check);
    if (!problem.isEmpty()) {
        say(problem);
        return 2;
    }
    const bool timed = parser.isSet(timing);
    const FitJobOutcome outcome =
        runFitJob(micrographs, s, parser.value(fit), [timed](const QString& line) {
            if (timed)
                std::fprintf(stderr, "%s\n", qPrintable(line));
        });
    for (const QString& p : outcome.problems)
        say(p);
    for (const QString& w : outcome.warnings)
        say(tr("warning: %1").arg(w));
    if (!outcome.writeError.isEmpty()) {
        say(outcome.writeError);
        return 1;
    }
    return outcome.problems.isEmpty() ? 0 : 1;
}

} // namespace aberly
