#pragma once
// A one-line text field that takes only what can become a decimal number: digits, one leading
// minus sign and one decimal separator ("." or ","). Other keys are swallowed; a text that is
// not a number after a key release falls back to the last one that was.

#include <QLineEdit>

#include <functional>

namespace aberly {

class NumEditField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumEditField(QWidget* parent = nullptr);

    bool AbortMinus = false;  // never accept a minus sign
    bool AbortPeriod = false; // never accept a decimal point

    // The holder's key-down handler: return true to reject a key the field would accept.
    std::function<bool(const QString& key)> keyDownHandler;

    // Key-down decision for a key's text: true when the key is rejected.
    bool rejectsKey(const QString& key);
    // Key-up handling for a key's text.
    void handleKeyUp(const QString& key);

    QString lastText() const { return m_sLastText; }

    // Whether a text counts as a number as a whole (a trailing or leading separator included).
    static bool isNumberText(const QString& text);

signals:
    void keyReleased(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_sLastText;
    bool m_keyHandling = false; // a change made by a key the user typed
};

// The text of a key event, control keys (arrows, tab, backspace ...) as control characters.
QString keyTextOf(const QKeyEvent* event);

// Whether the first character of a text is a decimal digit / a control character.
bool isDigit(const QString& text);
bool isCntrl(const QString& text);

} // namespace aberly
