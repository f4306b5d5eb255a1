/*
 * Builds Qt file dialogs for opening an existing file or naming one to save. Each runs through one
 * helper that forces Qt's own dialog, makes it application modal and returns the first chosen path
 * or an empty string.
 */
#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace {

QString runDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString askOpenFile(QWidget* parent, const QString& caption, const QString& folder,
                    const QStringList& filters) {
    QFileDialog dialog(parent, caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    return runDialog(dialog);
}

QString askSaveFile(QWidget* parent, const QString& caption, const QString& folder,
                    const QString& suggestedName, const QStringList& filters,
                    const QString& defaultSuffix) {
    QFileDialog dialog(parent, caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Switches off the dialog's own overwrite confirmation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(filters);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (!suggestedName.isEmpty())
        dialog.selectFile(QDir(folder).filePath(suggestedName));
    return runDialog(dialog);
}
