// Writes the seed corpora of the micrograph readers' fuzz targets: small MRC files of every mode
// (one a stack, one with an extended header, one sampled unlike its size) and small TIFFs of every
// kind (one of MINISWHITE pages).
#include "MicrographFile.h"
#include "MrcFile.h"
#include "TiffFile.h"

#include <QDir>

#include <cstdio>
#include <cstring>

using namespace aberly;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_image_seeds MRC_FOLDER TIFF_FOLDER\n");
        return 2;
    }
    const QDir mrc(QString::fromLocal8Bit(argv[1])), tiff(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(mrc.path());
    QDir().mkpath(tiff.path());
    Micrograph m;
    m.width = 12;
    m.height = 9;
    m.pixelSize = 1.1;
    for (int i = 0; i < m.width * m.height; ++i)
        m.pixels.push_back(float(i % 17));
    for (int mode : {0, 1, 2, 6, 12})
        writeMicrographBytes(mrc.filePath(QStringLiteral("mode%1.mrc").arg(mode)),
                             mrcBytes(m, mode));
    QByteArray stack = mrcBytes(m, 2);
    const QByteArray frame = stack.mid(1024);
    const int32_t frames = 3;
    std::memcpy(stack.data() + 8, &frames, 4);
    writeMicrographBytes(mrc.filePath(QStringLiteral("stack.mrc")), stack + frame + frame);
    QByteArray extended = mrcBytes(m, 1);
    const int32_t bytes = 64;
    std::memcpy(extended.data() + 92, &bytes, 4);
    extended.insert(1024, QByteArray(64, 'x'));
    writeMicrographBytes(mrc.filePath(QStringLiteral("extended.mrc")), extended);
    QByteArray cropped = mrcBytes(m, 6); // a crop of a map sampled at 24 along x
    const int32_t sampling = 24;
    std::memcpy(cropped.data() + 28, &sampling, 4);
    writeMicrographBytes(mrc.filePath(QStringLiteral("cropped.mrc")), cropped);
    const std::vector<Micrograph> one{m}, two{m, m};
    writeTiff(tiff.filePath(QStringLiteral("u8.tif")), one, {8, false, false});
    writeTiff(tiff.filePath(QStringLiteral("s16_lzw.tif")), one, {16, true, true});
    writeTiff(tiff.filePath(QStringLiteral("f32_pages.tif")), two, {32, false, false});
    Micrograph other = m;
    for (float& v : other.pixels)
        v = 16 - v;
    writeTiff(tiff.filePath(QStringLiteral("u16_miniswhite_pages.tif")), {m, other},
              {16, false, false, true});
    return 0;
}
