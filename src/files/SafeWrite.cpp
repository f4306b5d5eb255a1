#include "SafeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace aberly {

QString writeFileSafely(const QString& path, const QByteArray& bytes) {
    // The whole path, so that the user can tell which folder refused.
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QCoreApplication::translate("SafeWrite", "\"%1\" can't be written: %2")
            .arg(shown, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QCoreApplication::translate("SafeWrite", "\"%1\" could not be saved: %2")
            .arg(shown, file.errorString());
    return QString();
}

} // namespace aberly
