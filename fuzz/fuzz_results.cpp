// Feeds arbitrary bytes to the results-file readers (Aberly's summary with its averages,
// CTFFIND-style summaries, RELION STAR files and micrograph lists) and writes whatever they accept
// back as a STAR file and a summary, read again. A file is either read or refused with a message;
// nothing may crash, hang or trip a sanitizer.
#include "FitResultsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace aberly;

namespace {

const QTemporaryDir& folder() {
    static const QTemporaryDir dir;
    return dir;
}

void put(const QString& path, const uint8_t* data, size_t size) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString txt = folder().filePath(QStringLiteral("in.txt"));
    const QString star = folder().filePath(QStringLiteral("in.star"));
    put(txt, data, size);
    put(star, data, size);
    // The same bytes as the averages beside a summary.
    put(folder().filePath(QStringLiteral("in_avrot.txt")), data, size);
    for (const QString& path : {txt, star}) {
        const FitResultsRead read = readFitResults(path);
        if (!read.error.isEmpty() && !read.table.rows.empty())
            std::abort(); // an error that still hands out rows is no refusal
        if (!read.error.isEmpty())
            continue;
        for (const char* name : {"out.star", "out.txt"}) {
            const QString out = folder().filePath(QLatin1String(name));
            if (writeFitResults(out, read.table).isEmpty() && !readFitResults(out).error.isEmpty())
                std::abort(); // what we write we read
        }
    }
    const MicrographList list = readMicrographList(star);
    if (!list.error.isEmpty() && !list.paths.isEmpty())
        std::abort();
    const FitSummaryRead summary = readFitSummary(txt);
    (void)summary;
    return 0;
}
