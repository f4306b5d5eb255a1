/*
 * Tracks top-level windows front to back: one instance, parented to the application, filters all
 * its events and moves a window to the head of its list on Show or WindowActivate; frontToBack()
 * skips destroyed entries and appends untracked windows.
 */
#include "WindowOrder.h"

#include <QApplication>
#include <QEvent>

namespace aberly {

WindowOrder& WindowOrder::instance() {
    static WindowOrder* order = new WindowOrder; // lives as long as the application object
    return *order;
}

WindowOrder::WindowOrder() : QObject(qApp) {
    qApp->installEventFilter(this);
}

bool WindowOrder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow())
            bringToFront(w);
    }
    // Returning false lets the event still reach its window.
    return false;
}

void WindowOrder::bringToFront(QWidget* w) {
    // Removing before prepending keeps each window in the list at most once.
    m_order.removeAll(QPointer<QWidget>(w));
    m_order.prepend(w);
}

QList<QWidget*> WindowOrder::frontToBack() {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : std::as_const(m_order)) {
        if (w)
            out.append(w.data());
    }
    // Windows never shown or activated (hidden ones) come last.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!out.contains(w))
            out.append(w);
    }
    return out;
}

} // namespace aberly
