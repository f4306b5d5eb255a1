#pragma once
// Open and save dialogs. They are Qt's own dialogs (not the desktop's), so that they look the
// same everywhere and tests can answer them.

#include <QString>
#include <QStringList>

class QWidget;

// Returns the chosen path, or an empty text when cancelled.
QString askOpenFile(QWidget* parent, const QString& caption, const QString& folder,
                    const QStringList& filters);
// A save dialog does not ask about replacing files: callers decide that themselves.
QString askSaveFile(QWidget* parent, const QString& caption, const QString& folder,
                    const QString& suggestedName, const QStringList& filters,
                    const QString& defaultSuffix = QString());
