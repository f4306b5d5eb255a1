#pragma once
// Question dialogs with named button sets and icons, the answer the user gave, and the save
// question asked before a modified graph closes.

#include <QString>

class QWidget;

namespace aberly {

// The button sets a question can offer.
enum class Buttons {
    Ok,                 // OK
    OkCancel,           // OK, Cancel
    AbortRetryIgnore,   // Abort, Retry, Ignore
    YesNoCancel,        // Yes, No, Cancel
    YesNo,              // Yes, No
    RetryCancel,        // Retry, Cancel
    SaveDontSaveCancel, // Save, Don't Save, Cancel
};

// The icon beside the question.
enum class Icon { None, Stop, Question, Caution, Note };

// Which button answered the question. Save answers as Yes and Don't Save as No.
enum class Answer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

// Shown modal to parent when one is given, else to the whole application. A dialog closed
// without a button gives the answer of the set's escape button (Cancel, or Ignore in
// AbortRetryIgnore), else No, else OK.
Answer MsgBoxEx(const QString& message, const QString& explanation, Buttons buttons, Icon icon,
                QWidget* parent);

// "Do you want to save changes to "name" before closing?" with Save (Yes), Don't Save (No) and
// Cancel, modal to the window.
Answer SaveChangesDialog(QWidget* window, const QString& name);

// A plain message with one OK button, modal to parent (or the application); note: with the
// note icon, as the size checks' alerts have.
void showMessage(QWidget* parent, const QString& text, bool note = false);

} // namespace aberly
