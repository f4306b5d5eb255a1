#pragma once
// GIF encoding with giflib (Qt reads GIF but does not write it).

#include <QByteArray>
#include <QImage>
#include <QString>

// Encodes the picture as a GIF with a palette of at most 256 colours. Returns an empty text on
// success, else what went wrong.
QString encodeGif(const QImage& image, QByteArray& out);
