// The micrograph readers: every MRC mode and TIFF kind reads back what was written over its whole
// range, stacks are summed frame by frame, the pixel size is the cell over the sampling, a file is
// read as its extension says, and bad files (truncated, wrong mode, a huge claimed size, NaN
// pixels, non-image TIFFs) are refused with a message naming the file and the reason.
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

void putFloat(QByteArray& b, int at, float v) {
    std::memcpy(b.data() + at, &v, 4);
}

// An image of 8 × 3 pixels holding `values` over and over.
Micrograph holding(const QList<float>& values) {
    Micrograph m;
    m.width = 8;
    m.height = 3;
    m.pixelSize = 1;
    for (int i = 0; i < m.width * m.height; ++i)
        m.pixels.push_back(values[i % values.size()]);
    return m;
}

// Frame `k` of a stack: a pattern of its own, not the first frame's shifted, so that a reader
// summing one frame over and over, or leaving one out, gives another sum.
Micrograph frame(int k, int w, int h) {
    Micrograph m;
    m.width = w;
    m.height = h;
    m.pixelSize = 1.25;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.pixels.push_back(float((x * (k + 2) + y * (3 * k + 1)) % 41 + 5 * k));
    return m;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestMicrographs : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void mrcModesReadBack_data();
    void mrcModesReadBack();
    void mrcStackIsSummed();
    void fullRangeReadsBack_data();
    void fullRangeReadsBack();
    void differingFramesAreSummed_data();
    void differingFramesAreSummed();
    void pixelSizeIsCellOverSampling_data();
    void pixelSizeIsCellOverSampling();
    void failureNamesTheExtensionsType_data();
    void failureNamesTheExtensionsType();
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

// Values at the ends of each mode's and sample format's range: unsigned 16-bit counts above 32767
// stay positive, signed ones below zero stay negative.
void TestMicrographs::fullRangeReadsBack_data() {
    QTest::addColumn<QString>("kind");  // "mrc", "mrc imod unsigned" or "tiff"
    QTest::addColumn<int>("mode");      // MRC mode, or TIFF bits
    QTest::addColumn<bool>("isSigned"); // TIFF
    QTest::addColumn<QList<float>>("values");
    QTest::newRow("MRC mode 0, signed bytes")
        << "mrc" << 0 << true << QList<float>{-128, -1, 0, 127};
    QTest::newRow("MRC mode 0, IMOD's unsigned bytes")
        << "mrc imod unsigned" << 0 << false << QList<float>{0, 127, 128, 200, 255};
    QTest::newRow("MRC mode 1, int16") << "mrc" << 1 << true << QList<float>{-32768, -1, 0, 32767};
    QTest::newRow("MRC mode 6, uint16")
        << "mrc" << 6 << false << QList<float>{0, 32767, 32768, 40000, 65535};
    QTest::newRow("MRC mode 12, float16")
        << "mrc" << 12 << true << QList<float>{-2048, -0.5f, 0, 1000.5f, 65504};
    QTest::newRow("MRC mode 2, float32")
        << "mrc" << 2 << true << QList<float>{-1e6f, -0.25f, 3.5e7f};
    QTest::newRow("TIFF 8-bit") << "tiff" << 8 << false << QList<float>{0, 127, 128, 255};
    QTest::newRow("TIFF 8-bit signed") << "tiff" << 8 << true << QList<float>{-128, -1, 0, 127};
    QTest::newRow("TIFF 16-bit") << "tiff" << 16 << false << QList<float>{0, 32767, 32768, 65535};
    QTest::newRow("TIFF 16-bit signed")
        << "tiff" << 16 << true << QList<float>{-32768, -1, 0, 32767};
    QTest::newRow("TIFF float") << "tiff" << 32 << true << QList<float>{-1e6f, -0.25f, 3.5e7f};
}

void TestMicrographs::fullRangeReadsBack() {
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(bool, isSigned);
    QFETCH(QList<float>, values);
    const Micrograph image = holding(values);
    const QString file =
        m_dir.filePath(QTest::currentDataTag() + QString(kind == "tiff" ? ".tif" : ".mrc"));
    if (kind == "tiff") {
        QCOMPARE(writeTiff(file, {image}, {mode, isSigned, false}), QString());
    } else {
        QByteArray bytes = mrcBytes(image, mode);
        if (kind == "mrc imod unsigned") { // IMOD's stamp, its flags saying unsigned bytes
            put32(bytes, 152, 1146047817);
            put32(bytes, 156, 0);
            for (size_t i = 0; i < image.pixels.size(); ++i)
                bytes[qsizetype(1024 + i)] = char(uint8_t(image.pixels[i]));
        }
        QCOMPARE(writeMicrographBytes(file, bytes), QString());
    }
    const MicrographRead read = readMicrograph(file);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.image.pixels.size(), image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i)
        QCOMPARE(read.image.pixels[i], image.pixels[i]);
}

// Frames that differ are summed, each once, each as its own kind says (a MINISWHITE page inverted
// on its own: the sum of such pages is minus their sum).
void TestMicrographs::differingFramesAreSummed_data() {
    QTest::addColumn<QString>("kind"); // "mrc" or "tiff"
    QTest::addColumn<int>("mode");     // MRC mode, or TIFF bits
    QTest::addColumn<bool>("lzw");
    QTest::addColumn<bool>("minIsWhite");
    QTest::addColumn<int>("frames");
    QTest::newRow("MRC int16, 3 frames") << "mrc" << 1 << false << false << 3;
    QTest::newRow("MRC float, 5 frames") << "mrc" << 2 << false << false << 5;
    QTest::newRow("TIFF 16-bit, 3 pages") << "tiff" << 16 << false << false << 3;
    QTest::newRow("TIFF float LZW, 4 pages") << "tiff" << 32 << true << false << 4;
    QTest::newRow("TIFF 16-bit MINISWHITE, 2 pages") << "tiff" << 16 << false << true << 2;
    QTest::newRow("TIFF float MINISWHITE, 3 pages") << "tiff" << 32 << false << true << 3;
}

void TestMicrographs::differingFramesAreSummed() {
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(bool, lzw);
    QFETCH(bool, minIsWhite);
    QFETCH(int, frames);
    const int w = 29, h = 17;
    std::vector<Micrograph> stack;
    std::vector<float> sum(size_t(w * h), 0.f);
    for (int k = 0; k < frames; ++k) {
        stack.push_back(frame(k, w, h));
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += (minIsWhite ? -1 : 1) * stack.back().pixels[i];
    }
    const QString file = m_dir.filePath(
        QStringLiteral("stack%1%2%3.%4").arg(mode).arg(lzw).arg(minIsWhite).arg(kind));
    if (kind == "tiff") {
        QCOMPARE(writeTiff(file, stack, {mode, false, lzw, minIsWhite}), QString());
    } else {
        QByteArray bytes = mrcBytes(stack[0], mode);
        put32(bytes, 8, frames);
        for (int k = 1; k < frames; ++k)
            bytes += mrcBytes(stack[size_t(k)], mode).mid(1024);
        QCOMPARE(writeMicrographBytes(file, bytes), QString());
    }
    const MicrographRead read = readMicrograph(file);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.image.frames, frames);
    QCOMPARE(read.image.width, w);
    QCOMPARE(read.image.height, h);
    for (size_t i = 0; i < sum.size(); ++i)
        QCOMPARE(read.image.pixels[i], sum[i]);
}

// The pixel size is the cell's x length over the sampling mx, which differs from the image's nx
// in a cropped or binned map; a header that says neither gives none.
void TestMicrographs::pixelSizeIsCellOverSampling_data() {
    QTest::addColumn<int>("mx");
    QTest::addColumn<float>("cellX");
    QTest::addColumn<double>("pixelSize");
    // The image is 64 pixels wide.
    QTest::newRow("sampled finer than the image (cropped)") << 128 << 160.f << 1.25;
    QTest::newRow("sampled coarser than the image") << 40 << 100.f << 2.5;
    QTest::newRow("sampled as the image") << 64 << 80.f << 1.25;
    QTest::newRow("no sampling") << 0 << 80.f << 0.0;
    QTest::newRow("no cell") << 64 << 0.f << 0.0;
}

void TestMicrographs::pixelSizeIsCellOverSampling() {
    QFETCH(int, mx);
    QFETCH(float, cellX);
    QFETCH(double, pixelSize);
    QByteArray bytes = mrcBytes(ramp(64, 48), 2);
    put32(bytes, 28, mx);
    putFloat(bytes, 40, cellX);
    const MicrographRead read = readMrcBytes(bytes.constData(), size_t(bytes.size()), "cell");
    QCOMPARE(read.error, QString());
    QCOMPARE(read.image.width, 64);
    QVERIFY2(std::fabs(read.image.pixelSize - pixelSize) < 1e-6,
             qPrintable(QString::number(read.image.pixelSize)));
}

// A file that can't be read is reported as the type its extension names: a text named .tif is no
// TIFF (not a short MRC file), a text named .mrc a short MRC file; a file of another extension is
// reported with that extension named unknown. What reads by its first bytes still opens, whatever
// its name (an MRC file named .tif).
void TestMicrographs::failureNamesTheExtensionsType_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("reasons"); // all in the message; none: the file reads
    const QByteArray text("This is a text file, not a micrograph.\n");
    const QByteArray mrc = mrcBytes(ramp(64, 64), 2);
    const QString tiffPath = m_dir.filePath(QStringLiteral("source.tif"));
    QCOMPARE(writeTiff(tiffPath, {ramp(64, 64)}, {16, false, false}), QString());
    QFile source(tiffPath);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray tiff = source.readAll();
    const QString known = QStringLiteral("(.tif, .tiff, .mrc, .mrcs, .map, .st)");
    QTest::newRow("text named .tif") << "text.tif" << text << QStringList{"not a TIFF"};
    QTest::newRow("text named .TIFF") << "TEXT.TIFF" << text << QStringList{"not a TIFF"};
    QTest::newRow("two bytes named .tif")
        << "short.tif" << QByteArray("ab") << QStringList{"not a TIFF"};
    QTest::newRow("MRC cut short, named .tif")
        << "mrc.tif" << mrc.left(2000) << QStringList{"not a TIFF"};
    QTest::newRow("text named .mrc")
        << "text.mrc" << text << QStringList{"too short for an MRC file"};
    QTest::newRow("TIFF cut short, named .mrcs")
        << "tiff.mrcs" << tiff.left(300)
        << QStringList{"named .mrcs but starting as a TIFF does; read as TIFF: not a TIFF"};
    QTest::newRow("text named .img")
        << "text.img" << text
        << QStringList{"its extension .img is not a micrograph's " + known,
                       "read as MRC, its first bytes being no TIFF's: too short for an MRC file"};
    QTest::newRow("TIFF cut short, no extension")
        << "tiff" << tiff.left(300)
        << QStringList{"its name has no extension; read as TIFF by its first bytes: "};
    QTest::newRow("TIFF named .tiff") << "good.tiff" << tiff << QStringList{};
    QTest::newRow("MRC named .st") << "good.st" << mrc << QStringList{};
    QTest::newRow("TIFF named .dat") << "good.dat" << tiff << QStringList{};
    QTest::newRow("MRC of no extension") << "good" << mrc << QStringList{};
    QTest::newRow("MRC named .tif") << "mrc.tif" << mrc << QStringList{};
    QTest::newRow("TIFF named .mrc") << "tiff.mrc" << tiff << QStringList{};
}

void TestMicrographs::failureNamesTheExtensionsType() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, reasons);
    QTemporaryDir dir; // names differing only in case may be one file
    const QString file = dir.filePath(name);
    QVERIFY(writeFile(file, bytes));
    const MicrographRead read = readMicrograph(file);
    if (reasons.isEmpty()) {
        QCOMPARE(read.error, QString());
        QCOMPARE(read.image.width, 64);
        QCOMPARE(read.image.pixels.size(), size_t(64 * 64));
        return;
    }
    QVERIFY2(read.error.startsWith(file + QStringLiteral(": ")), qPrintable(read.error));
    for (const QString& reason : reasons)
        QVERIFY2(read.error.contains(reason), qPrintable(read.error));
    if (name.endsWith(QStringLiteral(".tif"), Qt::CaseInsensitive) ||
        name.endsWith(QStringLiteral(".tiff"), Qt::CaseInsensitive))
        QVERIFY2(!read.error.contains(QStringLiteral("MRC")), qPrintable(read.error));
    QVERIFY(read.image.pixels.empty());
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
