#pragma once
// The command-line modes that need no display: --render, --render2d, --csv, --info, --help,
// --version.

class CommandLine {
public:
    // Whether argv asks for one of these modes.
    static bool isHeadlessCall(int argc, char** argv);
    // Runs the mode; exit status 0 on success, 1 for a file or plot that fails, 2 for a wrong call.
    static int run(int argc, char** argv);
};
