#pragma once
// Keeps a top-level window's frame (title bar and borders included) on the screen's available
// area, as window managers do with windows placed past an edge.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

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

// Puts top-level window with its client corner at wanted, moved back inside the available area.
void placeInsideScreen(QWidget* window, QPoint wanted);

} // namespace aberly
