#pragma once
// The MRC image format (2014 standard) read and written by Aberly itself: modes 0 (int8),
// 1 (int16), 2 (float32), 6 (uint16) and 12 (float16), either byte order, the extended header
// skipped, the sections of a stack summed, the pixel size taken from the header's cell.

#include "MicrographRead.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace aberly {

// Reads an MRC image held in memory; `file` names it in messages. Nothing is allocated before
// the header is found to fit the bytes given.
MicrographRead readMrcBytes(const char* data, size_t size, const QString& file);

// The bytes of an MRC file of one section in the given mode (0, 1, 2, 6 or 12), little-endian;
// values are rounded and clamped to the mode's range. Empty for another mode.
QByteArray mrcBytes(const Micrograph& image, int mode);

} // namespace aberly
