#pragma once
// What reading a micrograph gives: the image, or a message naming the file and the reason.

#include "Micrograph.h"

#include <QString>

namespace aberly {

struct MicrographRead {
    Micrograph image;
    QString error; // empty on success

    static MicrographRead failure(const QString& file, const QString& reason) {
        MicrographRead r;
        r.error = QStringLiteral("%1: %2").arg(file, reason);
        return r;
    }
};

} // namespace aberly
