#pragma once
// Writing a plot picture to a file in the format its extension selects.

#include <QImage>
#include <QString>
#include <QStringList>

namespace aberly {

namespace PictureFormat {
enum Code {
    None = 0,
    Png = 150,
    Jpeg = 151,
    Wmf = 300,
    Emf = 301,
    Bmp = 350,
    Gif = 402,
    Tiff = 403
};
}

// The extension with its dot: the text from the last "." on; empty without a ".".
QString GetExtension(const QString& fileName);

// The format code of an extension (compared without regard to case); 0 when there is none.
int GetPictureFormatsWithExtension(const QString& extension);

// Every extension that names a picture format, whether Aberly writes it or not (lower case,
// with the dot): a name ending in one of them asks for that format.
QStringList pictureExtensions();

// Extensions of other kinds of files a person may name when saving a picture (vector drawings,
// documents, data, picture formats no writer here takes), lower case with the dot: a name ending
// in one asks for that kind, which is refused unless a caller writes it, never completed with
// another extension.
QStringList otherFileExtensions();

// Whether writePicture writes the format of this code.
bool canWritePicture(int formatCode);

// The message for a name that no writer takes. It names the picture extensions that save and
// the others given (e.g. ".svg"), which the caller writes itself.
QString unwritableNameMessage(const QStringList& otherExtensions = {});

// Writes the picture to path in the format of the code, completely or not at all (the file is
// replaced only once the new contents are written). Returns an empty text on success, else a
// message for the user.
QString writePicture(const QImage& image, const QString& path, int formatCode);

} // namespace aberly
