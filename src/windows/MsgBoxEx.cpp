/*
 * Shows message boxes whose buttons and icon come from a numeric style: the low four bits pick a
 * row of kSets, and the bits 16 to 64 pick the icon. Each row names its buttons and the codes they
 * return. Closing the box without a button maps to the cancel answer where there is one.
 * SaveChangesDialog and showMessage reuse the same QMessageBox setup.
 */
#include "MsgBoxEx.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// One row of button captions, where & marks the mnemonic, paired with the code each button
// returns.
struct ButtonSet {
    const char* action;    // nullptr: the dialog's own OK
    const char* alternate; // nullptr: hidden
    const char* cancel;    // nullptr: hidden
    int actionCode;
    int alternateCode;
    int cancelCode;
};

const ButtonSet kSets[] = {
    {nullptr, nullptr, nullptr, 1, 0, 0},        {nullptr, nullptr, "Cancel", 1, 0, 2},
    {"&Abort", "&Retry", "&Ignore", 3, 4, 5},    {"&Yes", "&No", "Cancel", 6, 7, 2},
    {"&Yes", "&No", nullptr, 6, 7, 0},           {"&Retry", nullptr, "Cancel", 4, 0, 2},
    {"&Save", "&Don't Save", "Cancel", 6, 7, 2},
};

void setIcon(QMessageBox& box, int iconCode) {
    switch (iconCode) {
    case 16:
        box.setIcon(QMessageBox::Critical);
        break;
    case 32:
        box.setIcon(QMessageBox::Question);
        break;
    case 48:
        box.setIcon(QMessageBox::Warning);
        break;
    case 64:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
}

} // namespace

int MsgBoxEx(const QString& message, const QString& explanation, int style, QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Aberly"));
    // Masking with 240 keeps the icon bits; any value other than the four handled shows no icon.
    setIcon(box, style & 240);
    const int setCode = style & 15;
    // Set codes 7 to 15 fall back to the plain OK set.
    const ButtonSet& set = kSets[setCode <= 6 ? setCode : 0];

    QAbstractButton* action =
        set.action ? box.addButton(QString::fromUtf8(set.action), QMessageBox::AcceptRole)
                   : box.addButton(QMessageBox::Ok);
    QAbstractButton* alternate = set.alternate ? box.addButton(QString::fromUtf8(set.alternate),
                                                               QMessageBox::DestructiveRole)
                                               : nullptr;
    QAbstractButton* cancel =
        set.cancel ? box.addButton(QString::fromUtf8(set.cancel), QMessageBox::RejectRole)
                   : nullptr;
    box.setDefaultButton(qobject_cast<QPushButton*>(action));
    // Escape answers Cancel when it exists and the action button when it stands alone; with an
    // alternate but no Cancel, as in Yes/No, no escape button is set.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (!alternate)
        box.setEscapeButton(action);

    box.setText(message);
    box.setInformativeText(explanation);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();

    const QAbstractButton* clicked = box.clickedButton();
    // Set 0 has only OK, so every way of closing it returns 1.
    if (setCode == 0 || clicked == action)
        return set.actionCode;
    if (clicked && clicked == alternate)
        return set.alternateCode;
    if (clicked && clicked == cancel)
        return set.cancelCode;
    // Closed some other way: the cancel answer where there is one.
    return cancel ? set.cancelCode : (alternate ? set.alternateCode : set.actionCode);
}

int SaveChangesDialog(QWidget* window, const QString& name) {
    QString message = QStringLiteral("Do you want to save changes to \"^0\" before closing?");
    message.replace(QStringLiteral("^0"), name);
    // Style 70 is 64 + 6: the note icon with Save, Don't Save and Cancel.
    return MsgBoxEx(message, QStringLiteral("If you don't save, your changes will be lost."), 70,
                    window);
}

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
