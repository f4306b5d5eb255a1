#pragma once
// Open and save dialogs. They are Qt's own dialogs (not the desktop's), so that they look the
// same everywhere and tests can answer them.

#include <QString>
#include <QStringList>

class QWidget;

namespace aberly {

// Returns the chosen path, or an empty text when cancelled.
QString askOpenFile(QWidget* parent, const QString& caption, const QString& folder,
                    const QStringList& filters);
// Returns the chosen path, or an empty text when cancelled. The dialog asks before it lets an
// existing file be chosen. With knownExtensions (lower case, with their dots), a chosen name
// whose extension is none of them gets the selected filter's extension, before that question.
QString askSaveFile(QWidget* parent, const QString& caption, const QString& folder,
                    const QString& suggestedName, const QStringList& filters,
                    const QStringList& knownExtensions = {});

} // namespace aberly
