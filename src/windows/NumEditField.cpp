/*
 * Keeps a line edit's text numeric in two stages. On key press, rejectsKey swallows keys that
 * cannot belong to a number and lets the holder's keyDownHandler veto the rest. On release,
 * handleKeyUp remembers valid text and restores it when an edit leaves something that is not a
 * number. AbortMinus and AbortPeriod forbid the sign and the decimal point.
 */
#include "NumEditField.h"

#include <QKeyEvent>
#include <QRegularExpression>

bool isDigit(const QString& text) {
    return !text.isEmpty() && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

bool isCntrl(const QString& text) {
    return !text.isEmpty() && (text[0].unicode() < 32 || text[0].unicode() == 127);
}

// Keys without text get a control character, so they pass isCntrl and reach the holder instead of
// being swallowed.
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

NumEditField::NumEditField(QWidget* parent) : QLineEdit(parent) {}

bool NumEditField::isNumberText(const QString& text) {
    // Accepts 12, 12., .5 and −3.25, and also a lone point and a minus followed by a point; a lone
    // minus does not match and is handled in handleKeyUp.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d*)$"));
    return number.match(text).hasMatch();
}

bool NumEditField::rejectsKey(const QString& key) {
    const auto askHolder = [&] { return keyDownHandler ? keyDownHandler(key) : false; };
    if (isDigit(key) || isCntrl(key))
        return askHolder();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    // A minus is accepted only at the start of the text or selection, and only when the text has
    // none yet.
    if (!AbortMinus && key == QLatin1String("-") && start == 0 &&
        !text().startsWith(QLatin1Char('-')))
        return askHolder();
    if (!AbortPeriod && key == QLatin1String(".") && !text().contains(QLatin1Char('.')))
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
    QLineEdit::keyPressEvent(event);
}

void NumEditField::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    handleKeyUp(keyTextOf(event));
}
