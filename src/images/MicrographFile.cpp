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

enum class Kind { Tiff, Mrc, Unknown };

Kind kindByExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return Kind::Tiff;
    return micrographExtensions().contains(suffix) ? Kind::Mrc : Kind::Unknown;
}

// Puts `note` between a reader's "file: " and its reason.
void explain(MicrographRead& read, const QString& path, const QString& note) {
    if (!read.error.isEmpty())
        read.error = QStringLiteral("%1: %2%3").arg(path, note, read.error.mid(path.size() + 2));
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
    // The first bytes choose the reader (a TIFF's magic number, else MRC), so that an MRC file
    // named .tif still opens. A file that can't be read is reported as the type its extension
    // names: a text named .tif gets libtiff's complaint, not "too short for an MRC file".
    const Kind kind = kindByExtension(path);
    const bool tiff = isTiff(data, length);
    MicrographRead read =
        tiff ? readTiffBytes(data, size_t(length), path) : readMrcBytes(data, size_t(length), path);
    if (!read.error.isEmpty()) {
        if (kind == Kind::Tiff && !tiff) {
            read = readTiffBytes(data, size_t(length), path);
        } else if (kind == Kind::Mrc && tiff) {
            explain(read, path,
                    tr("named .%1 but starting as a TIFF does; read as TIFF: ").arg(info.suffix()));
        } else if (kind == Kind::Unknown) {
            const QString suffix = info.suffix();
            const QString named =
                suffix.isEmpty()
                    ? tr("its name has no extension")
                    : tr("its extension .%1 is not a micrograph's (%2)")
                          .arg(suffix, QStringLiteral(".") +
                                           micrographExtensions().join(QStringLiteral(", .")));
            explain(read, path,
                    tiff ? tr("%1; read as TIFF by its first bytes: ").arg(named)
                         : tr("%1; read as MRC, its first bytes being no TIFF's: ").arg(named));
        }
    }
    if (mapped)
        file.unmap(const_cast<uchar*>(mapped));
    return read;
}

const QStringList& micrographExtensions() {
    static const QStringList extensions{QStringLiteral("tif"), QStringLiteral("tiff"),
                                        QStringLiteral("mrc"), QStringLiteral("mrcs"),
                                        QStringLiteral("map"), QStringLiteral("st")};
    return extensions;
}

QString writeMicrographBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

} // namespace aberly
