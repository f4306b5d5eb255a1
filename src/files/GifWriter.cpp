/*
 * Encodes a QImage as GIF bytes in memory using giflib. The picture is converted to RGB32 and its
 * colours are counted run by run along each row, which ranks them into a palette of at most 256
 * entries. Each pixel is then mapped to a palette index, either by an exact match or by the
 * nearest colour in squared RGB distance, with the result cached. The rows are written through a
 * callback that appends to the caller's QByteArray, and failures come back as translated text.
 */
#include "GifWriter.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

#include <algorithm>
#include <gif_lib.h>
#include <vector>

namespace aberly {

namespace {

constexpr int kMaxColours = 256;
// A colour met in this many pixels side by side in a row is a drawn colour, not the blend at the
// edge of an antialiased line or letter; such colours go into the palette first.
constexpr int kSolidRun = 8;

// giflib's output callback: UserData is the QByteArray given to EGifOpen, so every block is
// appended there. Returning the length reports the whole block as written.
int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<QByteArray*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(data), length);
    return length;
}

struct ColourUse {
    qint64 pixels = 0;
    bool solid = false;
};

// Counts one run of equal pixels at a time. A single run of kSolidRun or more marks the colour
// solid for good. For example, a row of 10 white pixels then 3 grey ones gives white 10 (solid)
// and grey 3 (not solid).
QHash<QRgb, ColourUse> colourUse(const QImage& rgb) {
    QHash<QRgb, ColourUse> use;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int x = 0;
        while (x < rgb.width()) {
            const QRgb c = line[x];
            int end = x + 1;
            while (end < rgb.width() && line[end] == c)
                ++end;
            ColourUse& u = use[c];
            u.pixels += end - x;
            u.solid = u.solid || end - x >= kSolidRun;
            x = end;
        }
    }
    return use;
}

// The alpha channel is ignored. The largest possible result, 3·255² = 195075, fits in an int.
int distance(QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// At most 256 colours for an RGB32 picture, the drawn colours first.
QList<QRgb> gifPalette(const QImage& rgb) {
    const QHash<QRgb, ColourUse> use = colourUse(rgb);
    QList<QRgb> colours;
    colours.reserve(use.size());
    for (auto it = use.cbegin(); it != use.cend(); ++it)
        colours << it.key();
    // Solid colours come first, then colours with more pixels. Ties fall back to the colour value,
    // so the order does not depend on QHash's iteration order.
    std::sort(colours.begin(), colours.end(), [&use](QRgb a, QRgb b) {
        const ColourUse ua = use.value(a);
        const ColourUse ub = use.value(b);
        if (ua.solid != ub.solid)
            return ua.solid;
        if (ua.pixels != ub.pixels)
            return ua.pixels > ub.pixels;
        return a < b;
    });
    // Colours past the 256th are dropped, and their pixels take the nearest kept colour in
    // indexOf.
    if (colours.size() > kMaxColours)
        colours.resize(kMaxColours);
    return colours;
}

} // namespace

QString encodeGif(const QImage& image, QByteArray& out) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return QCoreApplication::translate("GifWriter",
                                           "The picture could not be prepared for GIF.");
    const QList<QRgb> palette = gifPalette(rgb);
    QHash<QRgb, GifByteType> index;
    for (int i = 0; i < palette.size(); ++i)
        index.insert(palette[i], GifByteType(i));
    // A colour missing from the palette is searched only once; its nearest index is then cached in
    // index.
    const auto indexOf = [&](QRgb c) {
        if (const auto it = index.constFind(c); it != index.cend())
            return *it;
        int best = 0;
        int bestDistance = distance(c, palette[0]);
        for (int i = 1; i < palette.size(); ++i) {
            if (const int d = distance(c, palette[i]); d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        index.insert(c, GifByteType(best));
        return GifByteType(best);
    };

    // bits is the smallest width of at least 1 with 2^bits ≥ palette size. For example, 5 colours
    // give 3 bits and an 8-entry map, whose unused entries stay black.
    int bits = 1;
    while ((1 << bits) < palette.size())
        ++bits;
    std::vector<GifColorType> colours(size_t(1) << bits, GifColorType{0, 0, 0});
    for (int i = 0; i < palette.size(); ++i)
        colours[size_t(i)] =
            GifColorType{GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                         GifByteType(qBlue(palette[i]))};

    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    if (!gif)
        return QCoreApplication::translate("GifWriter", "GIF encoder error: %1")
            .arg(QString::fromUtf8(GifErrorString(error)));
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    bool ok = map && EGifPutScreenDesc(gif, rgb.width(), rgb.height(), bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, rgb.width(), rgb.height(), false, nullptr) == GIF_OK;
    std::vector<GifByteType> line(size_t(rgb.width()));
    for (int y = 0; ok && y < rgb.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            line[size_t(x)] = indexOf(pixels[x]);
        ok = EGifPutLine(gif, line.data(), rgb.width()) == GIF_OK;
    }
    // The error is read before EGifCloseFile, which frees gif. The close is done even after a
    // failure, and the earlier step's error is reported in preference to the close's.
    const int failure = gif->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    if (!ok)
        return QCoreApplication::translate("GifWriter", "GIF encoder error: %1")
            .arg(QString::fromUtf8(GifErrorString(failure ? failure : error)));
    return QString();
}

} // namespace aberly
