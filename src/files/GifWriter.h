#pragma once
// GIF encoding with giflib (Qt reads GIF but does not write it).

#include <QByteArray>
#include <QImage>
#include <QString>

namespace aberly {

// Encodes the picture as a GIF. Its palette is made from the picture: every colour when there
// are 256 or fewer, else the colours that fill runs of a row (background, axes, grid, the
// legend's line samples and so on) and then the most frequent others, each remaining pixel
// taking the nearest. Returns an empty text on success, else what went wrong.
QString encodeGif(const QImage& image, QByteArray& out);

} // namespace aberly
