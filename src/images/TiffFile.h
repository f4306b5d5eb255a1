#pragma once
// TIFF micrographs through libtiff: 8- and 16-bit integers (signed or not) and 32-bit floats,
// one grey sample per pixel, single or multi-page (the pages are summed, a MINISWHITE page
// inverted on its own as it is added).

#include "MicrographRead.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace aberly {

// Reads a TIFF held in memory; `file` names it in messages. A page is decoded only when its
// size is in proportion to the bytes given.
MicrographRead readTiffBytes(const char* data, size_t size, const QString& file);

// How a test or generator writes TIFF pages: bits 8, 16 or 32 (32 as float), signed integers
// or not, compressed (LZW) or not, and whether the photometry is MINISWHITE (the values are
// written as given, so a reader shows them inverted). Returns an empty text on success, else a
// message.
struct TiffPageFormat {
    int bits = 32;
    bool isSigned = false;
    bool lzw = false;
    bool minIsWhite = false;
};
QString writeTiff(const QString& path, const std::vector<Micrograph>& pages,
                  const TiffPageFormat& format);

} // namespace aberly
