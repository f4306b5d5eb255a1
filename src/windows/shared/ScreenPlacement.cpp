#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace aberly {

QPoint clientPlaceInside(QPoint wanted, QSize client, QMargins frame, QRect available) {
    const int width = client.width() + frame.left() + frame.right();
    const int height = client.height() + frame.top() + frame.bottom();
    int left = wanted.x() - frame.left();
    int top = wanted.y() - frame.top();
    // Back from the right and bottom edges first, so that a window larger than the area ends
    // with its left and top edges on the area's.
    left = std::max(std::min(left, available.left() + available.width() - width), available.left());
    top = std::max(std::min(top, available.top() + available.height() - height), available.top());
    return QPoint(left + frame.left(), top + frame.top());
}

QMargins frameMarginsOf(QWidget* window) {
    if (window && window->windowHandle() && !window->windowHandle()->frameMargins().isNull())
        return window->windowHandle()->frameMargins();
    // Before a window is first shown, the window system has not told its frame yet.
    if (const QWindow* focus = QGuiApplication::focusWindow();
        focus && !focus->frameMargins().isNull())
        return focus->frameMargins();
    const auto windows = QGuiApplication::topLevelWindows();
    for (const QWindow* w : windows) {
        if (w->isVisible() && w->type() == Qt::Window && !w->frameMargins().isNull())
            return w->frameMargins();
    }
    return QMargins();
}

QRect availableAreaAt(QPoint point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 3840, 2160);
}

QPoint freeCascadePlace(QPoint first, QPoint step, const std::function<QPoint(QPoint)>& inside,
                        const QList<QPoint>& taken) {
    // One more place than windows: one of them is free unless the screen's edge folds them onto
    // each other; then the cascade runs back the other way from first.
    const int places = int(taken.size()) + 1;
    for (int direction : {1, -1}) {
        for (int i = direction > 0 ? 0 : 1; i < places; ++i) {
            const QPoint place = inside(first + step * (direction * i));
            if (!taken.contains(place))
                return place;
        }
    }
    return inside(first);
}

void placeInsideScreen(QWidget* window, QPoint wanted) {
    const QPoint at =
        clientPlaceInside(wanted, window->size(), frameMarginsOf(window), availableAreaAt(wanted));
    window->setGeometry(QRect(at, window->size()));
}

QSize mainScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(3840, 2160);
}

} // namespace aberly
