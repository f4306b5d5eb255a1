// Aberly: contrast transfer function plots for transmission electron microscopy.
#include "App.h"
#include "CommandLine.h"

#include <QByteArrayList>

#include <cstdio>
#include <cstdlib>

using namespace aberly;

namespace {

// While the application object starts, Qt's notes are held back: when its platform can't start
// (a display that can't be reached, a missing plugin) Qt would print several lines and abort;
// the user gets one line and exit status 1 instead. Otherwise the notes go out as usual.
QtMessageHandler gQtHandler = nullptr;
QByteArrayList gHeldNotes;

void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        gHeldNotes << qFormatLogMessage(type, context, message).toLocal8Bit();
        return;
    }
    const auto shown = [](const char* name) {
        return QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), qEnvironmentVariable(name));
    };
    std::fprintf(
        stderr, "aberly: %s\n",
        qPrintable(QCoreApplication::translate("CommandLine",
                                               "the windows can't start: no Qt platform could "
                                               "open a display (%1, %2, %3); --render, --zemlin, "
                                               "--render2d, --csv and --info need none")
                       .arg(shown("QT_QPA_PLATFORM"), shown("DISPLAY"), shown("WAYLAND_DISPLAY"))));
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
    if (CommandLine::isHeadlessCall(argc, argv))
        return CommandLine::run(argc, argv);
    const QString noWindows = CommandLine::whyNoWindows(argc, argv);
    if (!noWindows.isEmpty()) {
        std::fprintf(stderr, "aberly: %s\n", qPrintable(noWindows));
        return 1;
    }
    gQtHandler = qInstallMessageHandler(startupMessages);
    App app(argc, argv);
    qInstallMessageHandler(gQtHandler);
    for (const QByteArray& note : std::as_const(gHeldNotes))
        std::fprintf(stderr, "%s\n", note.constData());
    return App::runDesktop(app);
}
