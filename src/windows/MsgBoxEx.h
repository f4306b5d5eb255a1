#pragma once
// Question dialogs with numbered button sets and the conventional answer codes, and the save
// question asked before a modified graph closes.

#include <QString>

class QWidget;

// style = button set (0 ... 6) + icon (16 stop, 32 question, 48 caution, 64 note). Shown modal
// to parent when one is given, else to the whole application. Returns the answer code:
// 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes/Save, 7 No/Don't Save.
int MsgBoxEx(const QString& message, const QString& explanation, int style, QWidget* parent);

// "Do you want to save changes to "name" before closing?" with Save (6), Don't Save (7) and
// Cancel (2), modal to the window.
int SaveChangesDialog(QWidget* window, const QString& name);

// A plain message with one OK button, modal to parent (or the application); note: with the
// note icon, as the size checks' alerts have.
void showMessage(QWidget* parent, const QString& text, bool note = false);
