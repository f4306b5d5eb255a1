#pragma once
// Open and save dialogs. They are Qt's own dialogs (not the desktop's), so that they look the
// same everywhere and tests can answer them.

#include <QString>
#include <QStringList>

class QWidget;

namespace aberly {

// The folder a dialog starts in: folder when it exists, else the Documents folder when that
// exists, else the home folder.
QString existingFolder(const QString& folder);

// Both dialogs start in existingFolder(folder).
// Returns the chosen path, or an empty text when cancelled.
QString askOpenFile(QWidget* parent, const QString& caption, const QString& folder,
                    const QStringList& filters);
// Several existing files (one or more); empty when cancelled.
QStringList askOpenFiles(QWidget* parent, const QString& caption, const QString& folder,
                         const QStringList& filters);
// An existing folder; empty when cancelled.
QString askFolder(QWidget* parent, const QString& caption, const QString& folder);
// Returns the chosen path, or an empty text when cancelled. The dialog asks before it lets an
// existing file be chosen. With knownExtensions (lower case, with their dots), a chosen name
// whose extension is none of them gets the selected filter's extension, before that question.
QString askSaveFile(QWidget* parent, const QString& caption, const QString& folder,
                    const QString& suggestedName, const QStringList& filters,
                    const QStringList& knownExtensions = {});

} // namespace aberly
