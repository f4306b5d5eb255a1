/*
 * Builds the file-dialog filter for a file type, holds one shared FileType record per format, and
 * maps a file name's extension to a type code. Each accessor builds its record as a function-local
 * static on its first call and returns a reference to it, so a caller may keep that reference.
 * typeCodeOf has only two non-empty outcomes: the CTF code or the PICT code.
 */
#include "FileTypes.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace aberly {

// The lower-case pattern always comes first, and the upper-case one is added only when case
// changes it. For example, ".CTF" gives "CTF File (*.ctf *.CTF)", while an extension without
// letters gives a single pattern.
QString FileType::dialogFilter() const {
    const QString pattern = QLatin1Char('*') + extension;
    QString patterns = pattern.toLower();
    if (pattern.toUpper() != pattern.toLower())
        patterns += QLatin1Char(' ') + pattern.toUpper();
    return name + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

namespace FileTypes {

const FileType& CTF() {
    // The name is translated once, on the first call, because the record is static.
    static const FileType t{QCoreApplication::translate("FileTypes", "CTF File"),
                            QStringLiteral(".CTF"), QStringLiteral("*CTF")};
    return t;
}
const FileType& Bitmap() {
    static const FileType t{QStringLiteral("BMP"), QStringLiteral(".bmp"), QStringLiteral("BMPf")};
    return t;
}
const FileType& JPEG() {
    static const FileType t{QStringLiteral("JPEG"), QStringLiteral(".jpg"), QStringLiteral("JPEG")};
    return t;
}
const FileType& PNG() {
    static const FileType t{QStringLiteral("PNG"), QStringLiteral(".png"), QStringLiteral("PNGf")};
    return t;
}
const FileType& TIFF() {
    static const FileType t{QStringLiteral("TIFF"), QStringLiteral(".tif"), QStringLiteral("TIFF")};
    return t;
}
const FileType& PICT() {
    static const FileType t{QStringLiteral("PICT"), QStringLiteral(".pct"), QStringLiteral("PICT")};
    return t;
}
const FileType& GIF() {
    static const FileType t{QStringLiteral("GIF"), QStringLiteral(".gif"), QStringLiteral("GIFf")};
    return t;
}
const FileType& SVG() {
    static const FileType t{QStringLiteral("SVG"), QStringLiteral(".svg"), QStringLiteral("svg ")};
    return t;
}
const FileType& PDF() {
    static const FileType t{QStringLiteral("PDF"), QStringLiteral(".pdf"), QStringLiteral("PDF ")};
    return t;
}
const FileType& CSV() {
    static const FileType t{QCoreApplication::translate("FileTypes", "Comma Separated Values File"),
                            QStringLiteral(".csv"), QStringLiteral("TEXT")};
    return t;
}

// The suffix is the text after the last dot, lower-cased, so "plot.TIFF" gives ".tiff". A name
// without a dot gives "." and matches nothing. Every picture extension returns PICT's code rather
// than its own type's code, and ".svg", ".pdf" and ".csv" return empty.
QString typeCodeOf(const QString& fileName) {
    const QString suffix = QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String(".ctf"))
        return CTF().typeCode;
    static const char* const pictures[] = {".pct",  ".pict", ".bmp",  ".png", ".jpg",
                                           ".jpeg", ".tif",  ".tiff", ".gif"};
    for (const char* ext : pictures) {
        if (suffix == QLatin1String(ext))
            return PICT().typeCode;
    }
    return QString();
}

} // namespace FileTypes

} // namespace aberly
