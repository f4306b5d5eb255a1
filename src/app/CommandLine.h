#pragma once
// The command-line modes that need no display: --render, --render2d, --csv, --info, --help,
// --version.

#include <QStringList>

namespace aberly {

class CommandLine {
public:
    // Whether argv asks for one of these modes: it holds an option that is not one of Qt's own
    // (-platform, -style, -display ...), which Qt takes for itself.
    static bool isHeadlessCall(int argc, char** argv);
    // The arguments without the program name and without Qt's own options and their values.
    static QStringList withoutQtOptions(const QStringList& arguments);
    // Why the windows can't start: no platform chosen (-platform, QT_QPA_PLATFORM) and no
    // display to open them on (DISPLAY, WAYLAND_DISPLAY); empty when they can try.
    static QString whyNoWindows(int argc, char** argv);
    // Runs the mode; exit status 0 on success, 1 for a file or plot that fails, 2 for a wrong call.
    static int run(int argc, char** argv);
};

} // namespace aberly
