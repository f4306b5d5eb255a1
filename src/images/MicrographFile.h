#pragma once
// Reading a micrograph file, MRC or TIFF, told apart by its first bytes (an MRC file has no
// magic number at its start: what is not a TIFF is read as MRC). The file is mapped, not copied.

#include "MicrographRead.h"

#include <QString>

namespace aberly {

MicrographRead readMicrograph(const QString& path);

// Writes bytes to a file whole (tests, benchmarks and generators write micrographs with it).
QString writeMicrographBytes(const QString& path, const QByteArray& bytes);

} // namespace aberly
