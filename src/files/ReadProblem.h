#pragma once
// Why a file can't be read, said the same way wherever Aberly opens one, with the file's full
// path so that the user can find it.

#include <QString>

namespace aberly {

// "PATH: not found", "PATH: is a folder, not a KIND" or "PATH: " and the system's reason; empty
// when the file opens for reading.
QString whyUnreadable(const QString& path, const QString& kind);

} // namespace aberly
