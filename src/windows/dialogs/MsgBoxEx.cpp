/*
 * Builds the application's question dialogs on QMessageBox. A table of button sets, indexed by the
 * Buttons value, gives each dialog up to three captioned buttons and the Answer each stands for.
 * MsgBoxEx adds those buttons in accept, destructive and reject roles and maps whichever one
 * closed the dialog back to its Answer. SaveChangesDialog asks through MsgBoxEx with the Save set,
 * while showMessage builds its own box with a lone standard OK button.
 */
#include "MsgBoxEx.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace aberly {

namespace {

// Button captions are translated where the dialog is built (context "MsgBoxEx").
struct ButtonSet {
    const char* action;    // nullptr: the dialog's own OK
    const char* alternate; // nullptr: hidden
    const char* cancel;    // nullptr: hidden
    // The answer stored for a hidden button is only a filler: MsgBoxEx returns alternateAnswer
    // only when that button exists, and cancelAnswer only when cancel exists.
    Answer actionAnswer;
    Answer alternateAnswer;
    Answer cancelAnswer;
};

// Indexed by Buttons.
const ButtonSet kSets[] = {
    {nullptr, nullptr, nullptr, Answer::Ok, Answer::Ok, Answer::Ok},
    {nullptr, nullptr, QT_TRANSLATE_NOOP("MsgBoxEx", "Cancel"), Answer::Ok, Answer::Ok,
     Answer::Cancel},
    {QT_TRANSLATE_NOOP("MsgBoxEx", "&Abort"), QT_TRANSLATE_NOOP("MsgBoxEx", "&Retry"),
     QT_TRANSLATE_NOOP("MsgBoxEx", "&Ignore"), Answer::Abort, Answer::Retry, Answer::Ignore},
    {QT_TRANSLATE_NOOP("MsgBoxEx", "&Yes"), QT_TRANSLATE_NOOP("MsgBoxEx", "&No"),
     QT_TRANSLATE_NOOP("MsgBoxEx", "Cancel"), Answer::Yes, Answer::No, Answer::Cancel},
    {QT_TRANSLATE_NOOP("MsgBoxEx", "&Yes"), QT_TRANSLATE_NOOP("MsgBoxEx", "&No"), nullptr,
     Answer::Yes, Answer::No, Answer::Ok},
    {QT_TRANSLATE_NOOP("MsgBoxEx", "&Retry"), nullptr, QT_TRANSLATE_NOOP("MsgBoxEx", "Cancel"),
     Answer::Retry, Answer::Ok, Answer::Cancel},
    {QT_TRANSLATE_NOOP("MsgBoxEx", "&Save"), QT_TRANSLATE_NOOP("MsgBoxEx", "&Don't Save"),
     QT_TRANSLATE_NOOP("MsgBoxEx", "Cancel"), Answer::Yes, Answer::No, Answer::Cancel},
};

QString caption(const char* text) {
    return QCoreApplication::translate("MsgBoxEx", text);
}

QMessageBox::Icon messageIcon(Icon icon) {
    switch (icon) {
    case Icon::Stop:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Caution:
        return QMessageBox::Warning;
    case Icon::Note:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Answer MsgBoxEx(const QString& message, const QString& explanation, Buttons buttons, Icon icon,
                QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Aberly"));
    box.setIcon(messageIcon(icon));
    // The enum value picks the row, so the rows must stay in the order of Buttons; YesNo, value 4,
    // takes the fifth row.
    const ButtonSet& set = kSets[static_cast<int>(buttons)];

    // Without a caption the action is QMessageBox's standard OK button with Qt's own text, and it
    // still answers actionAnswer.
    QAbstractButton* action = set.action
                                  ? box.addButton(caption(set.action), QMessageBox::AcceptRole)
                                  : box.addButton(QMessageBox::Ok);
    QAbstractButton* alternate =
        set.alternate ? box.addButton(caption(set.alternate), QMessageBox::DestructiveRole)
                      : nullptr;
    QAbstractButton* cancel =
        set.cancel ? box.addButton(caption(set.cancel), QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(qobject_cast<QPushButton*>(action));
    // In YesNo no escape button is set here; a close without a button then reaches the final
    // fallback and gives the alternate's answer, No.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (!alternate)
        box.setEscapeButton(action);

    box.setText(message);
    box.setInformativeText(explanation);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();

    const QAbstractButton* clicked = box.clickedButton();
    // With Buttons::Ok there is only one button, so every way of closing the box answers OK.
    if (buttons == Buttons::Ok || clicked == action)
        return set.actionAnswer;
    if (clicked && clicked == alternate)
        return set.alternateAnswer;
    if (clicked && clicked == cancel)
        return set.cancelAnswer;
    // Closed some other way: the cancel answer where there is one.
    return cancel ? set.cancelAnswer : (alternate ? set.alternateAnswer : set.actionAnswer);
}

// The name is put in after translation, so a translated text only has to keep the "^0" marker
// where the name belongs.
Answer SaveChangesDialog(QWidget* window, const QString& name) {
    QString message = QCoreApplication::translate(
        "MsgBoxEx", "Do you want to save changes to \"^0\" before closing?");
    message.replace(QStringLiteral("^0"), name);
    return MsgBoxEx(
        message,
        QCoreApplication::translate("MsgBoxEx", "If you don't save, your changes will be lost."),
        Buttons::SaveDontSaveCancel, Icon::Note, window);
}

// Without note the box has no icon at all.
void showMessage(QWidget* parent, const QString& text, bool note) {
    QMessageBox box(parent);
    if (note)
        box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Aberly"));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

} // namespace aberly
