#include "DialogReturn.h"

#include <QApplication>
#include <QEvent>

namespace aberly {

namespace {

// Long enough for any window system's own choice of focus to arrive first.
constexpr int kReturnDeadlineMs = 500;

bool isDialog(QObject* watched) {
    auto* w = qobject_cast<QWidget*>(watched);
    return w && w->isWindow() && w->isModal();
}

} // namespace

DialogReturn& DialogReturn::instance() {
    static DialogReturn* watcher = new DialogReturn; // lives as long as the application object
    return *watcher;
}

DialogReturn::DialogReturn() : QObject(qApp) {
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kReturnDeadlineMs);
    connect(&m_deadline, &QTimer::timeout, this, &DialogReturn::settle);
    qApp->installEventFilter(this);
}

void DialogReturn::dialogShown(QWidget* dialog) {
    QWidget* opener =
        dialog->parentWidget() ? dialog->parentWidget()->window() : QApplication::activeWindow();
    if (opener == dialog)
        opener = nullptr;
    m_openers.insert(dialog, opener);
    connect(dialog, &QObject::destroyed, this,
            [this, dialog] { m_openers.remove(dialog); }); // closed without hiding first
}

void DialogReturn::dialogHidden(QWidget* dialog) {
    const QPointer<QWidget> opener = m_openers.take(dialog);
    if (!opener || !opener->isVisible())
        return;
    m_opener = opener;
    opener->activateWindow();
    opener->raise();
    if (QApplication::activeWindow() == opener) {
        // Already active: no activation will say that the focus is back; what the window
        // system does as the dialog goes comes before the next round of events.
        QTimer::singleShot(0, this, [this, opener] {
            if (m_opener == opener)
                settle();
        });
    } else {
        m_deadline.start();
    }
}

bool DialogReturn::returning() const {
    const QWidget* modal = QApplication::activeModalWidget();
    return !m_opener.isNull() || (modal && modal->windowModality() == Qt::ApplicationModal);
}

void DialogReturn::settle() {
    m_opener.clear();
    m_deadline.stop();
}

bool DialogReturn::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (isDialog(watched))
            dialogShown(static_cast<QWidget*>(watched));
        break;
    case QEvent::Hide:
        if (isDialog(watched) && m_openers.contains(static_cast<QWidget*>(watched)))
            dialogHidden(static_cast<QWidget*>(watched));
        else if (watched == m_opener)
            settle(); // the opener closed before the focus came back
        break;
    case QEvent::WindowActivate:
        if (watched == m_opener)
            settle(); // back where the dialog was opened from
        break;
    default:
        break;
    }
    return false;
}

} // namespace aberly
