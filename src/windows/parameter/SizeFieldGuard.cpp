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
    checkField(m_height, kSmallestPlot.height(), m_largest().height(),
               tr("Minimum height is %1 pixel"), tr("Maximum height is %1 pixel"));
}

void SizeFieldGuard::checkWidth() {
    m_widthPending = false;
    checkField(m_width, kSmallestPlot.width(), m_largest().width(), tr("Minimum width is %1 pixel"),
               tr("Maximum width is %1 pixel"));
}

void SizeFieldGuard::checkField(QLineEdit* field, int least, int largest, const QString& tooSmall,
                                const QString& tooLarge) {
    m_inCheck = true;
    if (Val(field->text()) < least) {
        showMessage(m_window, tooSmall.arg(least), true);
        field->setText(QString::number(least));
    }
    if (Val(field->text()) > largest) {
        showMessage(m_window, tooLarge.arg(largest), true);
        field->setText(QString::number(largest));
    }
    m_inCheck = false;
}

void SizeFieldGuard::checkBoth() {
    checkWidth();
    checkHeight();
}

} // namespace aberly
