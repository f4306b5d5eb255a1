#pragma once
// The test data files (tests/data) and reading a whole file back.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace aberly {

// A file of tests/data.
inline QString fixture(const char* name) {
    return QStringLiteral(ABERLY_TEST_DATA "/") + QLatin1String(name);
}

// A file's bytes; empty when it can't be read.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace aberly
