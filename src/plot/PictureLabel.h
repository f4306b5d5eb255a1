#pragma once
// A view's picture as it is saved, copied and printed: the picture unchanged on top, and below it
// a band with the lines that say what it shows (the graph, the tilt, the range), as a graph's
// picture carries its caption.

#include <QImage>
#include <QStringList>

namespace aberly {

// The picture (kept pixel for pixel in its top rows) over a dark band with the lines in white,
// each wrapped to the picture's width; a grey picture stays grey (Format_Grayscale8), any other
// comes back as Format_RGB32. The picture alone when it is null or there are no lines.
QImage labelledPicture(const QImage& picture, const QStringList& lines);

// The band's ground.
constexpr int kPictureLabelGround = 32;

} // namespace aberly
