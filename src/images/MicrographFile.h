#pragma once
// Reading a micrograph file, MRC or TIFF, told apart by its first bytes (an MRC file has no
// magic number at its start: what is not a TIFF is read as MRC). A file that can't be read is
// reported as the type its extension names (.tif and .tiff TIFF; .mrc, .mrcs, .map and .st MRC),
// and one of another extension with that extension named unknown. The file is mapped, not copied.

#include "MicrographRead.h"

#include <QString>
#include <QStringList>

namespace aberly {

MicrographRead readMicrograph(const QString& path);

// The extensions of micrograph files, lower case without the dot: .tif and .tiff, then MRC's.
const QStringList& micrographExtensions();

// Writes bytes to a file whole (tests, benchmarks and generators write micrographs with it).
QString writeMicrographBytes(const QString& path, const QByteArray& bytes);

} // namespace aberly
