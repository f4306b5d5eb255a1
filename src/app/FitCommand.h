#pragma once
// The command-line mode --fit: the CTF of micrographs fitted and written as a summary and its
// rotational averages (aberly --fit OUT.txt MICROGRAPH... --voltage KV --cs MM ...).

#include <QCommandLineOption>
#include <QList>
#include <QStringList>

namespace aberly {

class FitCommand {
public:
    // Whether the arguments (without the program name and Qt's options) ask for --fit.
    static bool isFitCall(const QStringList& arguments);
    // Its options, as --help lists them too (-h/--help not among them).
    static QList<QCommandLineOption> options();
    // Runs it: 0 when every micrograph was fitted and both files written, 1 when a micrograph
    // could not be read or fitted or a file not written, 2 for a wrong call.
    static int run(const QStringList& arguments);
};

} // namespace aberly
