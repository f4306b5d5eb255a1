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
    if (!file.open(QIODevice::WriteOnly)) {
        // The new contents go into a new file beside the old one: when that can't be made, it is
        // the folder that refuses, whatever the system's word for it ("No such file or
        // directory" from /proc).
        const QFileInfo target(path);
        const QFileInfo folder(target.absolutePath());
        const QString folderShown = QDir::toNativeSeparators(folder.absoluteFilePath());
        if (!folder.isDir())
            return QCoreApplication::translate("SafeWrite",
                                               "\"%1\" can't be written: there is no folder "
                                               "\"%2\".")
                .arg(shown, folderShown);
        if (!target.isDir() && !(target.exists() && !target.isWritable()))
            return QCoreApplication::translate("SafeWrite",
                                               "\"%1\" can't be written: the folder \"%2\" "
                                               "can't be written to.")
                .arg(shown, folderShown);
        return QCoreApplication::translate("SafeWrite", "\"%1\" can't be written: %2")
            .arg(shown, file.errorString());
    }
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QCoreApplication::translate("SafeWrite", "\"%1\" could not be saved: %2")
            .arg(shown, file.errorString());
    return QString();
}

} // namespace aberly
