#pragma once
// Writing a plot picture to a file in the format its extension selects.

#include <QImage>
#include <QString>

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

// Whether a format code has a writer (PNG, JPEG, BMP, TIFF, GIF).
bool canWritePictureFormat(int formatCode);

// Writes the picture to path in the format of the code, completely or not at all (the file is
// replaced only once the new contents are written). Returns an empty text on success, else a
// message for the user.
QString writePicture(const QImage& image, const QString& path, int formatCode);
