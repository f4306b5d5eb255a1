#include "NumEditField.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>

namespace aberly {

bool isDigit(const QString& text) {
    return !text.isEmpty() && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

bool isCntrl(const QString& text) {
    return !text.isEmpty() && (text[0].unicode() < 32 || text[0].unicode() == 127);
}

QString keyTextOf(const QKeyEvent* event) {
    const QString text = event->text();
    if (!text.isEmpty())
        return text;
    switch (event->key()) {
    case Qt::Key_Left:
        return QString(QChar(0x1C));
    case Qt::Key_Right:
        return QString(QChar(0x1D));
    case Qt::Key_Up:
        return QString(QChar(0x1E));
    case Qt::Key_Down:
        return QString(QChar(0x1F));
    case Qt::Key_Home:
        return QString(QChar(0x01));
    case Qt::Key_End:
        return QString(QChar(0x04));
    default:
        return QString(QChar(0x10)); // modifiers and other keys without text
    }
}

NumEditField::NumEditField(QWidget* parent) : QLineEdit(parent) {
    // A text the program puts in is shown from its start: a long number cut at the left
    // would read as a different one.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_keyHandling)
            setCursorPosition(0);
    });
}

bool NumEditField::isNumberText(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?(\\d+[.,]?\\d*|[.,]\\d*)$"));
    return number.match(text).hasMatch();
}

bool NumEditField::rejectsKey(const QString& key) {
    const auto askHolder = [&] { return keyDownHandler ? keyDownHandler(key) : false; };
    if (isDigit(key) || isCntrl(key))
        return askHolder();
    // A typed key replaces the selection: judge it against the text that stays.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    QString rest = text();
    if (hasSelectedText())
        rest.remove(selectionStart(), selectedText().size());
    if (!AbortMinus && key == QLatin1String("-") && start == 0 &&
        !rest.startsWith(QLatin1Char('-')))
        return askHolder();
    const bool separator = key == QLatin1String(".") || key == QLatin1String(",");
    if (!AbortPeriod && separator && !rest.contains(QLatin1Char('.')) &&
        !rest.contains(QLatin1Char(',')))
        return askHolder();
    return true;
}

void NumEditField::handleKeyUp(const QString& key) {
    const QString t = text();
    if (isNumberText(t))
        m_sLastText = t;
    else if (!AbortMinus && t == QLatin1String("-"))
        m_sLastText = t;
    else if (!t.isEmpty())
        setText(m_sLastText);
    else
        m_sLastText.clear();
    emit keyReleased(key);
}

void NumEditField::keyPressEvent(QKeyEvent* event) {
    if (rejectsKey(keyTextOf(event))) {
        event->accept();
        return;
    }
    m_keyHandling = true;
    QLineEdit::keyPressEvent(event);
    m_keyHandling = false;
}

void NumEditField::keyReleaseEvent(QKeyEvent* event) {
    m_keyHandling = true;
    QLineEdit::keyReleaseEvent(event);
    handleKeyUp(keyTextOf(event));
    m_keyHandling = false;
}

void NumEditField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving the field shows the start of its text; a menu or pop-up opened over it keeps
    // the insertion point where the user left it.
    if (event->reason() != Qt::PopupFocusReason)
        setCursorPosition(0);
}

} // namespace aberly
