/*
 * Decodes TIFF micrographs from memory through libtiff and writes TIFF files to disk.
 * readTiffBytes opens the buffer through client procedures over a Memory cursor and visits each
 * directory in turn. For each page it checks for one grey sample of a supported kind and a size
 * matching page 1, bounds the decoded size by the file size, and adds the tiles or scanlines into
 * one float plane. libtiff's errors reach the messages through a thread-local string set by the
 * installed handler, so each entry point clears it first. writeTiff writes one directory per page,
 * all in the same format, row by row.
 */
#include "TiffFile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <tiffio.h>

namespace aberly {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("TiffFile", text);
}

// libtiff reports through handlers; the last error is kept for the message, warnings dropped.
thread_local QString lastTiffError;

// Formats libtiff's message into a fixed 512-byte buffer, which truncates longer ones; the module
// name argument is ignored.
void onTiffError(const char*, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    lastTiffError = QString::fromLocal8Bit(text);
}

// libtiff's handlers are process-wide; the static initializer installs them once, on first use
// from any thread, and passing null silences warnings.
void installHandlers() {
    static const bool once = [] {
        TIFFSetErrorHandler(onTiffError);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)once;
}

// The bytes libtiff reads from, as its client procedures see them.
struct Memory {
    const char* data;
    toff_t size;
    // The read position; seekProc may move it past size, after which readProc returns 0.
    toff_t at = 0;
};

// Copies at most what remains from the cursor and advances it; a negative request, or a cursor at
// or past the end, reads nothing.
tmsize_t readProc(thandle_t h, void* buffer, tmsize_t n) {
    auto* m = static_cast<Memory*>(h);
    if (n < 0 || m->at >= m->size)
        return 0;
    const toff_t count = std::min<toff_t>(toff_t(n), m->size - m->at);
    std::memcpy(buffer, m->data + m->at, size_t(count));
    m->at += count;
    return tmsize_t(count);
}
// Nothing is ever written into the buffer, so a write reports zero bytes.
tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return 0;
}
// The offset is added to the start, the cursor or the end, chosen by whence; no bound is applied
// here, and readProc deals with a cursor out of range.
toff_t seekProc(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(h);
    toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
    m->at = base + offset;
    return m->at;
}
int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t h) {
    return static_cast<Memory*>(h)->size;
}
// Reports the whole buffer as already mapped, so libtiff may read from it in place rather than
// through readProc.
int mapProc(thandle_t h, void** base, toff_t* size) {
    auto* m = static_cast<Memory*>(h);
    *base = const_cast<char*>(m->data);
    *size = m->size;
    return 1;
}
void unmapProc(thandle_t, void*, toff_t) {}

// Lets unique_ptr call TIFFClose on every return path of the reader and the writer.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// Adds one decoded run of samples to the sum, times `sign`: −1 inverts a MINISWHITE page before
// it joins the pages summed so far (the inversion's constant offset is no matter to a spectrum).
void addSamples(const unsigned char* in, float* out, size_t n, int bits, int format, float sign) {
    // bits is 8 or 16 for integers, and anything else is read as a 32-bit float, as the reader's
    // checks allow only these. format tells signed from unsigned integers, and samples are taken
    // in host order as libtiff delivers decoded data.
    for (size_t i = 0; i < n; ++i) {
        float v = 0;
        if (bits == 8) {
            v = format == SAMPLEFORMAT_INT ? float(int8_t(in[i])) : float(in[i]);
        } else if (bits == 16) {
            uint16_t s;
            std::memcpy(&s, in + 2 * i, 2);
            v = format == SAMPLEFORMAT_INT ? float(int16_t(s)) : float(s);
        } else {
            std::memcpy(&v, in + 4 * i, 4);
        }
        out[i] += sign * v;
    }
}

} // namespace

MicrographRead readTiffBytes(const char* data, size_t size, const QString& file) {
    installHandlers();
    // Cleared so that a message left by an earlier file on this thread can't show up in this
    // file's errors.
    lastTiffError.clear();
    Memory memory{data, toff_t(size)};
    // memory is declared first, so it outlives tiff, which is closed when the function returns.
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpen("micrograph", "rm", &memory, readProc,
                                                          writeProc, seekProc, closeProc, sizeProc,
                                                          mapProc, unmapProc));
    if (!tiff)
        return MicrographRead::failure(
            file, lastTiffError.isEmpty()
                      ? tr("not a TIFF file that can be read")
                      : tr("not a TIFF that can be read (%1)").arg(lastTiffError));
    TIFF* t = tiff.get();
    Micrograph image;
    // frames counts the pages decoded so far; while it is 0, the branch below takes the page's
    // size as the image's.
    image.frames = 0;
    // A page decodes to at most this many bytes: its stored size for uncompressed data, and a
    // generous ratio of the whole file for compressed data, so memory stays in proportion.
    const double fileBytes = double(size);
    // One pass per directory; TIFFReadDirectory moves to the next page and returns 0 after the
    // last one, which ends the loop.
    do {
        uint32_t w = 0, h = 0;
        // These defaults hold where a tag is missing. photometric is read with plain TIFFGetField,
        // so without the tag it stays MINISBLACK.
        uint16_t spp = 1, bits = 1, format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE,
                 photometric = PHOTOMETRIC_MINISBLACK;
        const int page = image.frames + 1;
        if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h) ||
            w == 0 || h == 0)
            return MicrographRead::failure(file, tr("page %1 holds no image").arg(page));
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
        TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
        // Only single-sample pages with black-is-zero or white-is-zero photometry pass, so a
        // one-sample palette page is refused as well.
        if (spp != 1 ||
            (photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_MINISWHITE))
            return MicrographRead::failure(
                file, tr("page %1 is not a grey image (%2 samples per pixel); Aberly reads "
                         "micrographs of one grey value per pixel")
                          .arg(page)
                          .arg(spp));
        const bool integer = format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_INT;
        const bool ok =
            (integer && (bits == 8 || bits == 16)) || (format == SAMPLEFORMAT_IEEEFP && bits == 32);
        if (!ok)
            return MicrographRead::failure(
                file, tr("page %1 has %2-bit samples of a kind Aberly does not read (it reads "
                         "8- and 16-bit integers and 32-bit floats)")
                          .arg(page)
                          .arg(bits));
        if (image.frames == 0) {
            // Capped at 2^30 so that the conversions to int stay positive.
            image.width = int(std::min<uint32_t>(w, 1u << 30));
            image.height = int(std::min<uint32_t>(h, 1u << 30));
        } else if (int(w) != image.width || int(h) != image.height) {
            return MicrographRead::failure(
                file, tr("page %1 is %2 × %3 pixels, page 1 %4 × %5; the pages of a stack must "
                         "be the same size")
                          .arg(page)
                          .arg(w)
                          .arg(h)
                          .arg(image.width)
                          .arg(image.height));
        }
        // 1, 2 or 4, given the sample checks above.
        const int bytes = bits / 8;
        const double decoded = double(w) * double(h) * bytes;
        // Example: a 10 MB uncompressed file can't declare a page of more than 10 MB decoded, and
        // a compressed one no more than 2.56 GB; 8e9 bytes is a cap in either case.
        const double bound = compression == COMPRESSION_NONE ? fileBytes : 256 * fileBytes;
        if (decoded > bound || decoded > 8e9)
            return MicrographRead::failure(
                file, tr("truncated or damaged: page %1 claims %2 × %3 pixels, more than the "
                         "file's %4 bytes can hold")
                          .arg(page)
                          .arg(w)
                          .arg(h)
                          .arg(size));
        // Allocated for the first page only; later pages add into the same plane.
        if (image.pixels.empty())
            image.pixels.assign(size_t(w) * size_t(h), 0.f);
        float* out = image.pixels.data();
        // A MINISWHITE page is negated as it is added, so pages of either photometry sum in the
        // same sense, up to a constant.
        const float sign = photometric == PHOTOMETRIC_MINISWHITE ? -1.f : 1.f;
        const auto damaged = [&] {
            return MicrographRead::failure(
                file,
                tr("page %1 can't be decoded%2")
                    .arg(page)
                    .arg(lastTiffError.isEmpty() ? QString()
                                                 : QStringLiteral(" (%1)").arg(lastTiffError)));
        };
        // The tile's size is checked against the same bound, but at least 1e6 bytes are allowed so
        // that a small file can still use ordinary tile sizes; the buffer holds one whole tile.
        if (TIFFIsTiled(t)) {
            uint32_t tw = 0, th = 0;
            TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw);
            TIFFGetField(t, TIFFTAG_TILELENGTH, &th);
            const tmsize_t tileSize = TIFFTileSize(t);
            if (tw == 0 || th == 0 || tileSize <= 0 ||
                double(tw) * double(th) * bytes > std::max(bound, 1e6))
                return damaged();
            std::vector<unsigned char> buffer(static_cast<size_t>(tileSize));
            // Tiles on the right and bottom edges reach past the image, so only the rows and
            // columns inside it are added. Each buffered tile row is tw samples wide, which sets
            // the stride. Example: with w = 1000 and tw = 256, the last tile starts at x0 = 768
            // and gives 232 columns.
            for (uint32_t y0 = 0; y0 < h; y0 += th) {
                for (uint32_t x0 = 0; x0 < w; x0 += tw) {
                    if (TIFFReadTile(t, buffer.data(), x0, y0, 0, 0) < 0)
                        return damaged();
                    const uint32_t rows = std::min(th, h - y0), cols = std::min(tw, w - x0);
                    for (uint32_t y = 0; y < rows; ++y)
                        addSamples(buffer.data() + size_t(y) * tw * size_t(bytes),
                                   out + size_t(y0 + y) * w + x0, cols, bits, format, sign);
                }
            }
        } else {
            const tmsize_t lineSize = TIFFScanlineSize(t);
            // A scanline shorter than w samples would make addSamples read past the end of the
            // buffer.
            if (lineSize < tmsize_t(w) * bytes)
                return damaged();
            std::vector<unsigned char> buffer(static_cast<size_t>(lineSize));
            for (uint32_t y = 0; y < h; ++y) {
                // Rows are read in order from y = 0, as libtiff requires for compressed strips.
                if (TIFFReadScanline(t, buffer.data(), y, 0) < 0)
                    return damaged();
                addSamples(buffer.data(), out + size_t(y) * w, w, bits, format, sign);
            }
        }
        ++image.frames;
    } while (TIFFReadDirectory(t));
    // Checked after all pages are summed; x and y come from the flat index and page 1's width.
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (!std::isfinite(image.pixels[i]))
            return MicrographRead::failure(
                file, tr("pixel x = %1, y = %2 is not a finite number (NaN or infinite); the "
                         "image can't be used")
                          .arg(i % size_t(image.width))
                          .arg(i / size_t(image.width)));
    }
    MicrographRead read;
    read.image = std::move(image);
    return read;
}

QString writeTiff(const QString& path, const std::vector<Micrograph>& pages,
                  const TiffPageFormat& format) {
    installHandlers();
    lastTiffError.clear();
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    if (!tiff)
        return tr("%1 can't be written (%2)").arg(path, lastTiffError);
    TIFF* t = tiff.get();
    // The same format applies to every page: integer values are rounded and clamped to the range
    // of the sample type, and 32-bit values are copied as floats.
    const int bytes = format.bits / 8;
    for (const Micrograph& page : pages) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(format.bits));
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT,
                     uint16_t(format.bits == 32 ? SAMPLEFORMAT_IEEEFP
                              : format.isSigned ? SAMPLEFORMAT_INT
                                                : SAMPLEFORMAT_UINT));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                     uint16_t(format.minIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_COMPRESSION,
                     uint16_t(format.lzw ? COMPRESSION_LZW : COMPRESSION_NONE));
        // Each strip holds 16 rows; with LZW each strip is compressed on its own.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
        // In a file of several pages, each one is marked as a page of a multi-page document.
        if (pages.size() > 1) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        }
        std::vector<unsigned char> line(size_t(page.width) * size_t(bytes));
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                const float v = page.at(x, y);
                unsigned char* o = line.data() + size_t(x) * size_t(bytes);
                if (format.bits == 8) {
                    const long c = std::lround(v);
                    const uint8_t b = format.isSigned ? uint8_t(int8_t(std::clamp(c, -128L, 127L)))
                                                      : uint8_t(std::clamp(c, 0L, 255L));
                    *o = b;
                } else if (format.bits == 16) {
                    const long c = std::lround(v);
                    const uint16_t s = format.isSigned
                                           ? uint16_t(int16_t(std::clamp(c, -32768L, 32767L)))
                                           : uint16_t(std::clamp(c, 0L, 65535L));
                    std::memcpy(o, &s, 2);
                } else {
                    std::memcpy(o, &v, 4);
                }
            }
            // Scanlines go out in order from y = 0, reusing one row buffer, as libtiff fills its
            // strips sequentially.
            if (TIFFWriteScanline(t, line.data(), uint32_t(y), 0) < 0)
                return tr("%1 can't be written (%2)").arg(path, lastTiffError);
        }
        // Writing the directory finishes this page and starts a new one, which is why the tags are
        // set again for each page.
        if (!TIFFWriteDirectory(t))
            return tr("%1 can't be written (%2)").arg(path, lastTiffError);
    }
    // An empty text means success; the unique_ptr closes the file on return, and TIFFClose flushes
    // what remains.
    return {};
}

} // namespace aberly
