// The micrograph readers: every MRC mode and TIFF kind reads back what was written, stacks are
// summed, and bad files (truncated, wrong mode, a huge claimed size, NaN pixels, non-image TIFFs)
// are refused with a message naming the file and the reason.
#include "MicrographFile.h"
#include "MrcFile.h"
#include "PowerSpectrum.h"
#include "TiffFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace aberly;

namespace {

Micrograph ramp(int w, int h, float offset = 0) {
    Micrograph m;
    m.width = w;
    m.height = h;
    m.pixelSize = 1.25;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.pixels.push_back(float((x * 7 + y * 3) % 50) + offset);
    return m;
}

void put32(QByteArray& b, int at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

} // namespace

class TestMicrographs : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void mrcModesReadBack_data();
    void mrcModesReadBack();
    void mrcStackIsSummed();
    void tiffKindsReadBack_data();
    void tiffKindsReadBack();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void tooSmallForASpectrum();
};

void TestMicrographs::mrcModesReadBack_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("mode 0 int8") << 0;
    QTest::newRow("mode 1 int16") << 1;
    QTest::newRow("mode 2 float32") << 2;
    QTest::newRow("mode 6 uint16") << 6;
    QTest::newRow("mode 12 float16") << 12;
}

void TestMicrographs::mrcModesReadBack() {
    QFETCH(int, mode);
    const Micrograph image = ramp(37, 21);
    const QString file = m_dir.filePath(QStringLiteral("m%1.mrc").arg(mode));
    QCOMPARE(writeMicrographBytes(file, mrcBytes(image, mode)), QString());
    const MicrographRead read = readMicrograph(file);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.image.width, 37);
    QCOMPARE(read.image.height, 21);
    QVERIFY(std::fabs(read.image.pixelSize - 1.25) < 1e-6);
    QVERIFY(read.image.pixels == image.pixels); // whole numbers below 50 are exact in every mode
}

void TestMicrographs::mrcStackIsSummed() {
    // 10,000 frames of 8 x 8: summed into one frame, memory one frame.
    const Micrograph frame = ramp(8, 8);
    QByteArray bytes = mrcBytes(frame, 1);
    const QByteArray data = bytes.mid(1024);
    put32(bytes, 8, 10000);
    for (int i = 1; i < 10000; ++i)
        bytes += data;
    const MicrographRead read = readMrcBytes(bytes.constData(), size_t(bytes.size()), "stack");
    QCOMPARE(read.error, QString());
    QCOMPARE(read.image.frames, 10000);
    for (size_t i = 0; i < frame.pixels.size(); ++i)
        QCOMPARE(read.image.pixels[i], frame.pixels[i] * 10000);
}

void TestMicrographs::tiffKindsReadBack_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<bool>("lzw");
    QTest::addColumn<int>("pages");
    QTest::newRow("8-bit") << 8 << false << false << 1;
    QTest::newRow("8-bit signed") << 8 << true << false << 1;
    QTest::newRow("16-bit LZW") << 16 << false << true << 1;
    QTest::newRow("16-bit signed, 3 pages") << 16 << true << false << 3;
    QTest::newRow("float, 2 pages") << 32 << false << false << 2;
}

void TestMicrographs::tiffKindsReadBack() {
    QFETCH(int, bits);
    QFETCH(bool, isSigned);
    QFETCH(bool, lzw);
    QFETCH(int, pages);
    const Micrograph image = ramp(33, 19);
    const QString file =
        m_dir.filePath(QStringLiteral("t%1%2%3.tif").arg(bits).arg(isSigned).arg(pages));
    QCOMPARE(writeTiff(file, std::vector<Micrograph>(size_t(pages), image), {bits, isSigned, lzw}),
             QString());
    const MicrographRead read = readMicrograph(file);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.image.frames, pages);
    QCOMPARE(read.image.width, 33);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        QCOMPARE(read.image.pixels[i], image.pixels[i] * float(pages));
}

void TestMicrographs::badFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray good = mrcBytes(ramp(64, 64), 2);
    QByteArray wrongMode = good;
    put32(wrongMode, 12, 4);
    QByteArray huge = good.left(1024);
    put32(huge, 0, 100000); // 100000 x 100000 x 1 floats: 40 GB claimed by a 1 kB file
    put32(huge, 4, 100000);
    put32(huge, 8, 5);
    QByteArray nan = good;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(nan.data() + 1024 + 4 * 70, &notANumber, 4);
    QByteArray negative = good;
    put32(negative, 4, -3);
    QByteArray stackShort = good;
    put32(stackShort, 8, 10000);
    QByteArray extended = good;
    put32(extended, 92, 4096);
    QByteArray notImageTiff("II*\0\x08\0\0\0\x01\0\x0e\x01\x02\0\x04\0\0\0abc\0\0\0\0\0", 26);
    QTest::newRow("empty") << QByteArray() << "the file is empty";
    QTest::newRow("shorter than a header") << good.left(500) << "too short for an MRC file";
    QTest::newRow("truncated data") << good.left(good.size() - 10) << "truncated";
    QTest::newRow("wrong mode") << wrongMode << "MRC mode 4";
    QTest::newRow("50 GB claimed in 1 kB") << huge << "truncated";
    QTest::newRow("NaN pixel") << nan << "x = 6, y = 1 is not a finite number";
    QTest::newRow("negative size") << negative << "not an MRC image";
    QTest::newRow("10,000 frames claimed") << stackShort << "truncated";
    QTest::newRow("extended header past the end") << extended << "truncated";
    QTest::newRow("TIFF without an image") << notImageTiff << "not a TIFF that can be read";
    QTest::newRow("TIFF cut short") << QByteArray("II*\0\xff\xff\0\0", 8) << "not a TIFF";
}

void TestMicrographs::badFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString file = m_dir.filePath(QStringLiteral("bad.img"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const MicrographRead read = readMicrograph(file);
    QVERIFY2(read.error.startsWith(file + QStringLiteral(": ")), qPrintable(read.error));
    QVERIFY2(read.error.contains(reason), qPrintable(read.error));
    QVERIFY(read.image.pixels.empty());
}

// A 1 x 1 image reads, but gives no spectrum: a message, no fit.
void TestMicrographs::tooSmallForASpectrum() {
    const QByteArray bytes = mrcBytes(ramp(1, 1), 2);
    const MicrographRead read = readMrcBytes(bytes.constData(), size_t(bytes.size()), "one");
    QCOMPARE(read.error, QString());
    const SpectrumResult s = averagedPowerSpectrum(read.image, 512, 1.0);
    QVERIFY2(s.error.contains(QStringLiteral("1 × 1 pixels, too small")), qPrintable(s.error));
    QVERIFY(s.spectrum.values.empty());
}

QTEST_GUILESS_MAIN(TestMicrographs)
#include "tst_micrographs.moc"
