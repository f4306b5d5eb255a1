#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>

namespace aberly {

namespace {

// The files chosen in dialog, Qt's own dialog shown application-modal; none when cancelled.
QStringList runDialogForFiles(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString runDialog(QFileDialog& dialog) {
    return runDialogForFiles(dialog).value(0);
}

// The first extension a filter names: ".png" for "PNG (*.png *.PNG)".
QString filterExtension(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[^\\s)*]+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Completes a typed name before the dialog's own accept, so that its question about replacing
// a file is asked about the file that will really be written.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* parent, const QString& caption, const QString& folder,
               const QStringList& knownExtensions)
        : QFileDialog(parent, caption, folder), m_known(knownExtensions) {}

    void accept() override {
        const QStringList files = selectedFiles();
        if (!m_known.isEmpty() && !files.isEmpty()) {
            const QFileInfo chosen(files.constFirst());
            const QString suffix = QLatin1Char('.') + chosen.suffix().toLower();
            const QString added = filterExtension(selectedNameFilter());
            if (!chosen.fileName().isEmpty() && !chosen.isDir() &&
                (chosen.suffix().isEmpty() || !m_known.contains(suffix)) && !added.isEmpty())
                setTypedName(chosen.absoluteFilePath() + added);
        }
        QFileDialog::accept();
    }

private:
    // selectFile() leaves the name field alone while it has the focus, which it has whenever
    // the name was typed; the field is written directly then.
    void setTypedName(const QString& path) {
        auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (field && field->hasFocus())
            field->setText(path);
        else
            selectFile(path);
    }

    QStringList m_known;
};

} // namespace

QString existingFolder(const QString& folder) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

namespace {

// An existing file (mode ExistingFile) or several (ExistingFiles) chosen to open.
QStringList askOpen(QWidget* parent, const QString& caption, const QString& chosenFolder,
                    const QStringList& filters, QFileDialog::FileMode mode) {
    QFileDialog dialog(parent, caption, existingFolder(chosenFolder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    dialog.setNameFilters(filters);
    return runDialogForFiles(dialog);
}

} // namespace

QString askOpenFile(QWidget* parent, const QString& caption, const QString& chosenFolder,
                    const QStringList& filters) {
    return askOpen(parent, caption, chosenFolder, filters, QFileDialog::ExistingFile).value(0);
}

QStringList askOpenFiles(QWidget* parent, const QString& caption, const QString& chosenFolder,
                         const QStringList& filters) {
    return askOpen(parent, caption, chosenFolder, filters, QFileDialog::ExistingFiles);
}

QString askFolder(QWidget* parent, const QString& caption, const QString& chosenFolder) {
    // What QFileDialog::getExistingDirectory() shows, as an object so that it is Qt's own dialog.
    QFileDialog dialog(parent, caption, existingFolder(chosenFolder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return runDialog(dialog);
}

QString askSaveFile(QWidget* parent, const QString& caption, const QString& chosenFolder,
                    const QString& suggestedName, const QStringList& filters,
                    const QStringList& knownExtensions) {
    const QString folder = existingFolder(chosenFolder);
    SaveDialog dialog(parent, caption, folder, knownExtensions);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (!suggestedName.isEmpty())
        dialog.selectFile(QDir(folder).filePath(suggestedName));
    return runDialog(dialog);
}

} // namespace aberly
