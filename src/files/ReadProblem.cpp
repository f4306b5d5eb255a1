/*
 * Gives why a file can't be read, checked in order: missing, then a folder, then whether it opens
 * for reading, in which case Qt's error text is passed on.
 */
#include "ReadProblem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace aberly {

QString whyUnreadable(const QString& path, const QString& kind) {
    const QFileInfo info(path);
    // The path is made absolute, with native separators, so a relative name shows where it was
    // looked for.
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists())
        return QCoreApplication::translate("ReadProblem", "%1: not found").arg(shown);
    if (info.isDir())
        return QCoreApplication::translate("ReadProblem", "%1: is a folder, not a %2")
            .arg(shown, kind);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(shown, file.errorString());
    return QString();
}

} // namespace aberly
