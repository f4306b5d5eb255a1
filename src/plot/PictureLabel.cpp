/*
 * Paints the caption lines onto a separate RGB32 band, then stacks the picture's scan lines over
 * the band's in one new image. The band's height comes from the word-wrapped text. If any image
 * cannot be allocated, the picture is returned unchanged.
 */
#include "PictureLabel.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace aberly {

namespace {

constexpr int kPadding = 4;

} // namespace

QImage labelledPicture(const QImage& picture, const QStringList& lines) {
    if (picture.isNull() || lines.isEmpty())
        return picture;
    QFont font;
    // The font scales at 1/40 of the picture width, clamped to 11–16 pixels: width 520 gives 13,
    // width 1000 gives 16.
    font.setPixelSize(std::clamp(picture.width() / 40, 11, 16));
    const QString text = lines.join(QLatin1Char('\n'));
    const int width = std::max(1, picture.width() - 2 * kPadding);
    const QFontMetrics metrics(font);
    // The near-unbounded height lets only the width constrain the wrapping, so bounds.height() is
    // the full wrapped height.
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, text);
    // The band drawn alone, so that the picture's own pixels are copied, never converted.
    QImage band(picture.width(), bounds.height() + 2 * kPadding, QImage::Format_RGB32);
    if (band.isNull())
        return picture;
    band.fill(QColor(kPictureLabelGround, kPictureLabelGround, kPictureLabelGround));
    {
        QPainter g(&band);
        g.setFont(font);
        g.setPen(Qt::white);
        g.drawText(QRect(kPadding, kPadding, width, bounds.height()),
                   Qt::AlignLeft | Qt::TextWordWrap, text);
    }
    const bool grey = picture.format() == QImage::Format_Grayscale8;
    // A grey picture keeps one byte per pixel; any other is converted so that it matches the
    // band's four bytes per pixel.
    const QImage top = grey ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const QImage bottom = grey ? band.convertToFormat(QImage::Format_Grayscale8) : band;
    QImage out(picture.width(), picture.height() + band.height(), top.format());
    if (out.isNull() || top.isNull() || bottom.isNull())
        return picture;
    // Only the pixel bytes of a row are copied, e.g. 300 × 4 = 1200 for an RGB32 row of width 300.
    const qsizetype bytes = qsizetype(top.width()) * (grey ? 1 : 4);
    for (int j = 0; j < top.height(); ++j)
        std::copy_n(top.constScanLine(j), bytes, out.scanLine(j));
    // The band's rows start right below the picture's last row.
    for (int j = 0; j < bottom.height(); ++j)
        std::copy_n(bottom.constScanLine(j), bytes, out.scanLine(top.height() + j));
    return out;
}

} // namespace aberly
