// Aberly: contrast transfer function plots for transmission electron microscopy.
#include "App.h"
#include "CommandLine.h"

using namespace aberly;

int main(int argc, char** argv) {
    if (CommandLine::isHeadlessCall(argc, argv))
        return CommandLine::run(argc, argv);
    App app(argc, argv);
    return App::runDesktop(app);
}
