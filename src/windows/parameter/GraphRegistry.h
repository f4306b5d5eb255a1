#pragma once
// The table of graph windows by graph number: places 1 ... n hold the open graphs in order of
// creation. Places hold guarded pointers, so a window that is gone reads as an empty place, never
// a dangling one.

#include <QPointer>

#include <vector>

namespace aberly {

class GraphWindow;
class ParameterWindow;

class GraphRegistry {
public:
    // The number of open (visible) graph windows at places 1 and up.
    int graphCount() const;

    // Makes place n (1 and up) exist and puts a new hidden graph window there.
    GraphWindow* CreatView(int n, ParameterWindow* main);

    // The window at place n, or null when the place is empty or out of range.
    GraphWindow* at(int n) const;

    // After the window numbered k was hidden for closing: moves the open windows above it one
    // place down and renumbers them.
    void shiftdown_frmnumber(int k);

    // Empties place n (a window whose first drawing failed).
    void release(int n);

    int size() const { return int(m_places.size()); }

private:
    std::vector<QPointer<GraphWindow>> m_places;
};

} // namespace aberly
