#pragma once
// Keeps a top-level window's frame (title bar and borders included) on the screen's available
// area, as window managers do with windows placed past an edge.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

namespace aberly {

// The client corner nearest to wanted (a client corner) that puts a window of client size
// client, in a frame of margins frame, inside available: moved back across each edge it would
// cross. A window larger than available keeps its top-left corner, with the title bar and the
// close box, inside.
QPoint clientPlaceInside(QPoint wanted, QSize client, QMargins frame, QRect available);

// The frame the window system puts around window: its own once known, else the frame of a
// shown window of the program (all of them carry a title bar and the same borders).
QMargins frameMarginsOf(QWidget* window);

// The available area of the screen that holds point (the primary screen when none does).
QRect availableAreaAt(QPoint point);

// The main screen's size, read afresh at every call (a 4K screen's without any).
QSize mainScreenSize();

// The first of the places first, first + step, first + 2 step ... (then first - step,
// first - 2 step ... where the screen's edge folds those), each moved by inside (back onto the
// screen), that no point of taken holds: a new window of a kind cascades from the ones already
// open instead of landing exactly on one of them. inside(first) when every one is held.
QPoint freeCascadePlace(QPoint first, QPoint step, const std::function<QPoint(QPoint)>& inside,
                        const QList<QPoint>& taken);

// Puts top-level window with its client corner at wanted, moved back inside the available area.
void placeInsideScreen(QWidget* window, QPoint wanted);

} // namespace aberly
