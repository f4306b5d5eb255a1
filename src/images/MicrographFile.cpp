#include "MicrographFile.h"

#include "MrcFile.h"
#include "TiffFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace aberly {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("MicrographFile", text);
}

bool isTiff(const char* d, qint64 size) {
    return size >= 4 && ((d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
                         (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43)));
}

} // namespace

MicrographRead readMicrograph(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return MicrographRead::failure(path, tr("not found"));
    if (info.isDir())
        return MicrographRead::failure(path, tr("is a folder"));
    // Opening a named pipe waits for a writer: only plain files are read.
    if (!info.isFile())
        return MicrographRead::failure(
            path, tr("is not a plain file (a named pipe, a device or a socket)"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return MicrographRead::failure(path, file.errorString());
    const qint64 size = file.size();
    if (size == 0)
        return MicrographRead::failure(path, tr("the file is empty"));
    // Mapping reads the pages the reader touches; nothing is copied beyond the summed image.
    const uchar* mapped = file.map(0, size);
    QByteArray copy;
    const char* data = reinterpret_cast<const char*>(mapped);
    if (!mapped) { // not mappable (a pipe, some file systems): read it
        copy = file.readAll();
        data = copy.constData();
    }
    const qint64 length = mapped ? size : copy.size();
    MicrographRead read = isTiff(data, length) ? readTiffBytes(data, size_t(length), path)
                                               : readMrcBytes(data, size_t(length), path);
    if (mapped)
        file.unmap(const_cast<uchar*>(mapped));
    return read;
}

QString writeMicrographBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

} // namespace aberly
