#include "SizeFieldGuard.h"

#include "InputChecks.h"
#include "MsgBoxEx.h"
#include "PlotLayout.h"
#include "TextFormat.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace aberly {

namespace {

// Watches the whole application for the end of the click under way, then runs a function once
// that release has been delivered (so that whatever was clicked has seen it).
class AfterMouseRelease : public QObject {
public:
    AfterMouseRelease(QObject* owner, std::function<void()> then)
        : QObject(owner), m_then(std::move(then)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && m_then) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, parent(), std::exchange(m_then, nullptr));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

SizeFieldGuard::SizeFieldGuard(QWidget* window, QLineEdit* height, QLineEdit* width,
                               QPushButton* draw, QPushButton* redraw,
                               std::function<QSize()> largest)
    : QObject(window), m_window(window), m_height(height), m_width(width), m_draw(draw),
      m_redraw(redraw), m_largest(std::move(largest)) {
    for (QLineEdit* f : {m_height, m_width}) {
        connect(f, &QLineEdit::textChanged, this, [this, f] { filter(f); });
        f->installEventFilter(this);
    }
    m_draw->installEventFilter(this);
    m_redraw->installEventFilter(this);
}

void SizeFieldGuard::filter(QLineEdit* f) {
    if (!m_filtering) {
        m_filtering = true;
        // Repeat while the character before the insertion point is one a size can't hold.
        for (;;) {
            const int pos = f->cursorPosition();
            const QString text = f->text();
            if (pos < 1 || pos > text.size() || !txtCheck(text, pos).isEmpty())
                break;
            f->setText(text.left(pos - 1) + text.mid(pos));
            f->setCursorPosition(pos - 1);
        }
        m_filtering = false;
    }
    emit sizeEdited();
}

bool SizeFieldGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !m_inCheck &&
        (watched == m_height || watched == m_width))
        fieldLeft(static_cast<QLineEdit*>(watched), static_cast<QFocusEvent*>(event)->reason());
    if ((watched == m_draw || watched == m_redraw) && event->type() == QEvent::FocusOut &&
        (m_widthPending || m_heightPending)) {
        // Left for something other than the other button: the user has not drawn after all.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const QWidget* to = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            to != m_draw && to != m_redraw)
            scheduleChecks(reason);
    }
    return QObject::eventFilter(watched, event);
}

void SizeFieldGuard::fieldLeft(QLineEdit* field, Qt::FocusReason reason) {
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return; // another window or a menu came up: the user has not left the field
    (field == m_height ? m_heightPending : m_widthPending) = true;
    const QWidget* to = QApplication::focusWidget();
    if (to == m_draw || to == m_redraw)
        return; // the button checks the sizes before it draws; leaving it unpressed checks them
    scheduleChecks(reason);
}

void SizeFieldGuard::scheduleChecks(Qt::FocusReason reason) {
    if (reason == Qt::MouseFocusReason) {
        // A message now would take the mouse release from what was just pressed (a check box
        // would never toggle): check once the click is over.
        if (!m_awaitsRelease) {
            m_awaitsRelease = true;
            new AfterMouseRelease(this, [this] {
                m_awaitsRelease = false;
                runPendingChecks();
            });
        }
        return;
    }
    QTimer::singleShot(0, this, &SizeFieldGuard::runPendingChecks);
}

void SizeFieldGuard::runPendingChecks() {
    if (m_awaitsRelease)
        return; // a click is still under way
    if (m_widthPending)
        checkWidth();
    if (m_heightPending)
        checkHeight();
}

void SizeFieldGuard::checkHeight() {
    m_heightPending = false;
    m_inCheck = true;
    const int hMin = kSmallestPlot.height();
    if (Val(m_height->text()) < hMin) {
        showMessage(m_window, tr("Minimum height is %1 pixel").arg(hMin), true);
        m_height->setText(QString::number(hMin));
    }
    const int hMax = m_largest().height();
    if (Val(m_height->text()) > hMax) {
        showMessage(m_window, tr("Maximum height is %1 pixel").arg(hMax), true);
        m_height->setText(QString::number(hMax));
    }
    m_inCheck = false;
}

void SizeFieldGuard::checkWidth() {
    m_widthPending = false;
    m_inCheck = true;
    const int wMin = kSmallestPlot.width();
    if (Val(m_width->text()) < wMin) {
        showMessage(m_window, tr("Minimum width is %1 pixel").arg(wMin), true);
        m_width->setText(QString::number(wMin));
    }
    const int wMax = m_largest().width();
    if (Val(m_width->text()) > wMax) {
        showMessage(m_window, tr("Maximum width is %1 pixel").arg(wMax), true);
        m_width->setText(QString::number(wMax));
    }
    m_inCheck = false;
}

void SizeFieldGuard::checkBoth() {
    checkWidth();
    checkHeight();
}

} // namespace aberly
