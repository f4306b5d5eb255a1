/*
 * Maps a file name's extension to a picture format code and writes a plot image in that format.
 * writePicture encodes the whole image into memory first (GIF through encodeGif; PNG, JPEG, BMP
 * and TIFF through QImageWriter), then hands the bytes to writeFileSafely, so a failed encoding
 * never touches the file. canWritePicture and encode share one rule: a code is writable when it is
 * GIF or has a Qt format name, so WMF and EMF are recognised by their extension but refused.
 */
#include "PictureExport.h"

#include "GifWriter.h"
#include "SafeWrite.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>

namespace aberly {

// The last dot anywhere in the text counts and the case is kept: "plot.v2.PNG" gives ".PNG", while
// "plot" gives an empty text, which matches no format.
QString GetExtension(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

// The case is folded first, so ".JPEG" and ".jpg" both give Jpeg; ".pct" and ".pict", though
// listed in pictureExtensions, give None.
int GetPictureFormatsWithExtension(const QString& extension) {
    const QString e = extension.toLower();
    if (e == QLatin1String(".png"))
        return PictureFormat::Png;
    if (e == QLatin1String(".jpg") || e == QLatin1String(".jpeg"))
        return PictureFormat::Jpeg;
    if (e == QLatin1String(".wmf"))
        return PictureFormat::Wmf;
    if (e == QLatin1String(".emf"))
        return PictureFormat::Emf;
    if (e == QLatin1String(".bmp"))
        return PictureFormat::Bmp;
    if (e == QLatin1String(".gif"))
        return PictureFormat::Gif;
    if (e == QLatin1String(".tif") || e == QLatin1String(".tiff"))
        return PictureFormat::Tiff;
    return PictureFormat::None;
}

QStringList pictureExtensions() {
    return {QStringLiteral(".png"), QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
            QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".bmp"),
            QStringLiteral(".gif"), QStringLiteral(".wmf"),  QStringLiteral(".emf"),
            QStringLiteral(".pct"), QStringLiteral(".pict")};
}

QStringList otherFileExtensions() {
    return {QStringLiteral(".svg"),  QStringLiteral(".svgz"), QStringLiteral(".pdf"),
            QStringLiteral(".eps"),  QStringLiteral(".ps"),   QStringLiteral(".csv"),
            QStringLiteral(".txt"),  QStringLiteral(".webp"), QStringLiteral(".ico"),
            QStringLiteral(".ppm"),  QStringLiteral(".pgm"),  QStringLiteral(".xpm"),
            QStringLiteral(".heic"), QStringLiteral(".avif"), QStringLiteral(".jp2")};
}

namespace {

// The name QImageWriter takes for a code. An empty name marks a code that this file can't write
// with Qt, and both canWritePicture and encode rely on that.
QByteArray qtFormatName(int code) {
    switch (code) {
    case PictureFormat::Png:
        return "png";
    case PictureFormat::Jpeg:
        return "jpeg";
    case PictureFormat::Bmp:
        return "bmp";
    case PictureFormat::Tiff:
        return "tiff";
    default:
        return QByteArray();
    }
}

QString encode(const QImage& image, int code, QByteArray& bytes) {
    if (code == PictureFormat::Gif)
        return encodeGif(image, bytes);
    const QByteArray format = qtFormatName(code);
    if (format.isEmpty())
        return unwritableNameMessage();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtFormatName(code));
    if (!writer.write(image))
        return QCoreApplication::translate("PictureExport", "The picture could not be encoded: %1")
            .arg(writer.errorString());
    return QString();
}

} // namespace

bool canWritePicture(int formatCode) {
    return formatCode == PictureFormat::Gif || !qtFormatName(formatCode).isEmpty();
}

// The last extension is taken off so that the list reads as a sentence: given {".svg", ".pdf"}, it
// names ".png, .jpg, .tif, .bmp, .gif, .svg or .pdf"; given none, ".gif" comes last.
QString unwritableNameMessage(const QStringList& otherExtensions) {
    QStringList saving = {QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".tif"),
                          QStringLiteral(".bmp"), QStringLiteral(".gif")};
    saving += otherExtensions;
    const QString last = saving.takeLast();
    return QCoreApplication::translate("PictureExport",
                                       "Aberly can't write this kind of picture. Choose a name "
                                       "ending in %1 or %2.")
        .arg(saving.join(QStringLiteral(", ")), last);
}

QString writePicture(const QImage& image, const QString& path, int formatCode) {
    // A null image is refused before encoding, as there is nothing to write.
    if (image.isNull())
        return QCoreApplication::translate("PictureExport", "There is no picture to save.");
    QByteArray bytes;
    const QString error = encode(image, formatCode, bytes);
    if (!error.isEmpty())
        return error;
    return writeFileSafely(path, bytes);
}

} // namespace aberly
