#pragma once
// Writing a whole file safely: the new contents go beside the old file and replace it only once
// completely written, so a failure never leaves a damaged or half-written file.

#include <QByteArray>
#include <QString>

namespace aberly {

// Returns an empty text on success, else a message naming the file by its whole path.
QString writeFileSafely(const QString& path, const QByteArray& bytes);

} // namespace aberly
