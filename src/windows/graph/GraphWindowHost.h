#pragma once
// What a graph window asks of the window that opens it: the room its content has on the screen,
// and whether the whole application is quitting (its close is then refused).

#include <QSize>

#include <functional>

namespace aberly {

struct GraphWindowHost {
    std::function<QSize()> contentArea;
    std::function<bool()> quitting;
};

} // namespace aberly
