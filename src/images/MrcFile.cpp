/*
 * Decodes MRC images held in memory and encodes one section back to MRC bytes. readMrcBytes picks
 * the byte order from the machine stamp, or else from whichever order gives a plausible header. It
 * then checks the sizes, mode and extended header against the byte count before allocating, adds
 * every section into one float plane, refuses a non-finite sum and takes the pixel size from the
 * cell. mrcBytes writes a single-section little-endian header and the pixels converted for the
 * mode. A Reader carries the swap flag, so every multi-byte field and sample is read in the same
 * byte order.
 */
#include "MrcFile.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace aberly {

namespace {

// The fixed size of the main header; pixel data starts after it plus the extended header length
// found at byte 92.
constexpr size_t kHeader = 1024;

QString tr(const char* text) {
    return QCoreApplication::translate("MrcFile", text);
}

// Reads fields and samples at byte offsets from data, reversing the bytes when swap is set; memcpy
// keeps unaligned offsets well defined. It checks no bounds, so each caller must keep the offset
// plus the width inside the buffer.
struct Reader {
    const unsigned char* data;
    bool swap;
    uint32_t u32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, data + at, 4);
        return swap ? __builtin_bswap32(v) : v;
    }
    int32_t i32(size_t at) const { return int32_t(u32(at)); }
    float f32(size_t at) const {
        const uint32_t v = u32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    uint16_t u16(size_t at) const {
        uint16_t v;
        std::memcpy(&v, data + at, 2);
        return swap ? __builtin_bswap16(v) : v;
    }
};

// The storage size of one sample per mode; 0 marks any other mode, which both the reader and the
// writer refuse. Modes 1, 6 and 12 all take 2 bytes but are read as signed, unsigned and half
// float.
int bytesPerPixel(int mode) {
    switch (mode) {
    case 0:
        return 1;
    case 1:
    case 6:
    case 12:
        return 2;
    case 2:
        return 4;
    default:
        return 0;
    }
}

// Expands an IEEE half bit by bit: the sign moves to bit 31, the 5-bit exponent is rebiased from
// 15 to 127 and the 10-bit mantissa is shifted up 13 places. Example: 0x3C00 has exponent 15 and
// mantissa 0, giving exponent bits 127, that is 1.0.
float halfToFloat(uint16_t h) {
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    const int exponent = (h >> 10) & 0x1f;
    const uint32_t mantissa = h & 0x3ff;
    // With exponent 0 the value is the mantissa times 2^-24, so 0x0001 gives 2^-24 and 0x0000
    // gives zero.
    if (exponent == 0) // zero or subnormal
        return (sign ? -1.f : 1.f) * std::ldexp(float(mantissa), -24);
    uint32_t bits;
    // Exponent 31 keeps the all-ones float exponent, so a zero mantissa stays infinite and any
    // other mantissa stays NaN.
    if (exponent == 31)
        bits = sign | 0x7f800000u | (mantissa << 13);
    else
        bits = sign | (uint32_t(exponent - 15 + 127) << 23) | (mantissa << 13);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint16_t floatToHalf(float value) {
    // Rounds to the nearest half-precision value; the generators stay well inside its range.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const float a = std::fabs(value);
    // 6.1035156e-5 is 2^-14, the smallest normal half; below it a half is a whole multiple of
    // 2^-24, so a is scaled by 2^24 and rounded.
    if (!(a >= 6.1035156e-5f)) { // subnormal or zero
        return uint16_t(sign | uint16_t(std::lround(a * 16777216.f)));
    }
    // 65504 is the largest finite half; anything at or above 65520 rounds past it and is encoded
    // as infinity, 0x7c00.
    if (a >= 65520.f)
        return uint16_t(sign | 0x7c00);
    int e;
    // frexp gives m in [0.5, 1), so 2m - 1 is the fraction below the implicit leading 1, scaled
    // here to 10 bits, and e - 1 is the binary exponent. Example: 1.5 gives m = 0.75 and e = 1, so
    // q = 512 and exponent 15, encoded as 0x3E00.
    const float m = std::frexp(a, &e); // a = m 2^e, m in [0.5, 1)
    long q = std::lround((m * 2 - 1) * 1024);
    int exponent = e - 1 + 15;
    // Rounding can carry the fraction up to 1024; it then becomes 0 and the exponent rises by one,
    // so a value just below 2 encodes as 2.0.
    if (q == 1024) {
        q = 0;
        ++exponent;
    }
    return uint16_t(sign | uint16_t(exponent << 10) | uint16_t(q));
}

// Whether the header reads sensibly in this byte order: positive sizes and a known mode.
bool plausible(const Reader& r) {
    // A header passes only if nx, ny and nz are positive, mode is in [0, 100) and nx and ny are
    // below 2^24.
    const int32_t nx = r.i32(0), ny = r.i32(4), nz = r.i32(8), mode = r.i32(12);
    return nx > 0 && ny > 0 && nz > 0 && mode >= 0 && mode < 100 && nx < (1 << 24) &&
           ny < (1 << 24);
}

} // namespace

MicrographRead readMrcBytes(const char* bytes, size_t size, const QString& file) {
    if (size < kHeader)
        return MicrographRead::failure(
            file,
            tr("too short for an MRC file (%1 bytes; its header alone takes 1024)").arg(size));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    // The machine stamp says the byte order: 0x44 0x44 (or 0x44 0x41) little-endian, 0x11 0x11
    // big-endian; files without one are judged by which order gives a sensible header.
    const bool littleHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    // Only byte 212 is tested, so 0x44 0x41 counts as little-endian too. Without a stamp,
    // little-endian stands unless only the big-endian reading is plausible; when both readings
    // pass or both fail, the default is kept.
    bool little = true;
    if (data[212] == 0x44)
        little = true;
    else if (data[212] == 0x11)
        little = false;
    else if (!plausible(Reader{data, !littleHost}) && plausible(Reader{data, littleHost}))
        little = false;
    // Bytes need swapping exactly when the file's order differs from the host's.
    const Reader r{data, little != littleHost};

    // The sizes are widened to 64 bits so that the products and comparisons below stay in range.
    const int64_t nx = r.i32(0), ny = r.i32(4), nz = r.i32(8);
    const int mode = r.i32(12);
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return MicrographRead::failure(
            file,
            tr("not an MRC image: its header gives %1 × %2 × %3 pixels").arg(nx).arg(ny).arg(nz));
    const int bpp = bytesPerPixel(mode);
    if (bpp == 0)
        return MicrographRead::failure(
            file, tr("MRC mode %1, which Aberly does not read (it reads modes 0, 1, 2, 6 and 12: "
                     "8- and 16-bit integers, 32- and 16-bit floats)")
                      .arg(mode));
    // The extended header is skipped whole; its length sets where the pixel data starts.
    const int64_t extended = r.i32(92);
    if (extended < 0)
        return MicrographRead::failure(
            file, tr("its header gives an extended header of %1 bytes").arg(extended));
    // Sizes in double first: a header claiming far more than the file holds is refused before
    // anything is allocated.
    const double claimed =
        double(kHeader) + double(extended) + double(nx) * double(ny) * double(nz) * double(bpp);
    // Example: 4096 × 4096 × 1 in mode 2 with no extended header claims 1024 + 67108864 bytes, and
    // a shorter file is refused. Bytes beyond the claim are accepted.
    if (claimed > double(size))
        return MicrographRead::failure(
            file, tr("truncated: its header describes %1 × %2 × %3 pixels of mode %4 (%5 bytes "
                     "with the headers), but the file holds %6 bytes")
                      .arg(nx)
                      .arg(ny)
                      .arg(nz)
                      .arg(mode)
                      .arg(claimed, 0, 'f', 0)
                      .arg(size));
    // Refuses a plane whose pixel count exceeds the int range; the test divides instead of
    // multiplying, so it can't overflow.
    if (nx > std::numeric_limits<int>::max() / ny)
        return MicrographRead::failure(file, tr("too large: %1 × %2 pixels").arg(nx).arg(ny));

    // The IMOD convention for mode 0: unsigned bytes unless its flags say signed.
    bool unsignedBytes = false;
    // The signedness flag at byte 156 is consulted only when the word at byte 152 holds this
    // constant; otherwise mode 0 bytes are read as signed.
    if (mode == 0 && r.u32(152) == 1146047817u)
        unsignedBytes = (r.u32(156) & 1u) == 0;

    Micrograph image;
    image.width = int(nx);
    image.height = int(ny);
    image.frames = int(nz);
    const size_t plane = size_t(nx) * size_t(ny);
    // Only one plane is allocated and each section is added into it, so a stack of nz sections
    // yields their sum, with frames set to nz.
    image.pixels.assign(plane, 0.f);
    float* out = image.pixels.data();
    // p starts after both headers and advances by one section per pass.
    const unsigned char* p = data + kHeader + size_t(extended);
    for (int64_t z = 0; z < nz; ++z) {
        switch (mode) {
        case 0:
            for (size_t i = 0; i < plane; ++i)
                out[i] += unsignedBytes ? float(p[i]) : float(int8_t(p[i]));
            break;
        case 1:
            for (size_t i = 0; i < plane; ++i)
                out[i] += float(int16_t(Reader{p, r.swap}.u16(2 * i)));
            break;
        case 6:
            for (size_t i = 0; i < plane; ++i)
                out[i] += float(Reader{p, r.swap}.u16(2 * i));
            break;
        case 12:
            for (size_t i = 0; i < plane; ++i)
                out[i] += halfToFloat(Reader{p, r.swap}.u16(2 * i));
            break;
        default: // 2
            // With no swap the floats are copied directly; otherwise each one is byte-swapped as
            // an integer before it is reinterpreted.
            if (!r.swap) {
                for (size_t i = 0; i < plane; ++i) {
                    float v;
                    std::memcpy(&v, p + 4 * i, 4);
                    out[i] += v;
                }
            } else {
                for (size_t i = 0; i < plane; ++i)
                    out[i] += Reader{p, true}.f32(4 * i);
            }
        }
        p += plane * size_t(bpp);
    }
    // The sum is checked, so a NaN or infinity in any section, or a sum that overflows float,
    // fails the read. The message turns the flat index back into x = i mod nx and y = i / nx.
    for (size_t i = 0; i < plane; ++i) {
        if (!std::isfinite(out[i]))
            return MicrographRead::failure(
                file, tr("pixel x = %1, y = %2 is not a finite number (NaN or infinite); the "
                         "image can't be used")
                          .arg(i % size_t(nx))
                          .arg(i / size_t(nx)));
    }
    // The pixel size: the cell's x length over the sampling along x.
    const double cellX = r.f32(40);
    const int32_t mx = r.i32(28);
    if (mx > 0 && std::isfinite(cellX) && cellX > 0)
        image.pixelSize = cellX / mx;
    MicrographRead read;
    read.image = std::move(image);
    return read;
}

QByteArray mrcBytes(const Micrograph& image, int mode) {
    const int bpp = bytesPerPixel(mode);
    if (bpp == 0 || image.width <= 0 || image.height <= 0)
        return {};
    const size_t plane = size_t(image.width) * size_t(image.height);
    // The buffer starts zeroed, so every header field not set below reads as 0, including the
    // extended header length at byte 92.
    QByteArray bytes(qsizetype(kHeader + plane * size_t(bpp)), '\0');
    auto* h = reinterpret_cast<unsigned char*>(bytes.data());
    const auto put32 = [h](size_t at, uint32_t v) { std::memcpy(h + at, &v, 4); };
    const auto putF = [h](size_t at, float v) { std::memcpy(h + at, &v, 4); };
    // The minimum, maximum and mean go into the header at bytes 76 to 84; the sum is accumulated
    // in float.
    float lo = 0, hi = 0, sum = 0;
    if (plane > 0) {
        lo = hi = image.pixels[0];
        for (float v : image.pixels) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
    }
    put32(0, uint32_t(image.width));
    put32(4, uint32_t(image.height));
    // Only one section is written: nz and mz are 1 whatever image.frames holds.
    put32(8, 1);
    put32(12, uint32_t(mode));
    put32(28, uint32_t(image.width)); // mx, my, mz
    put32(32, uint32_t(image.height));
    put32(36, 1);
    // The cell is the pixel size times the image size, with mx equal to the width, so readMrcBytes
    // recovers the pixel size. A pixel size that is not positive is written as 1.
    const float px = image.pixelSize > 0 ? float(image.pixelSize) : 1.f;
    putF(40, px * float(image.width));
    putF(44, px * float(image.height));
    putF(48, px);
    putF(52, 90.f);
    putF(56, 90.f);
    putF(60, 90.f);
    put32(64, 1); // map columns, rows, sections
    put32(68, 2);
    put32(72, 3);
    putF(76, lo);
    putF(80, hi);
    putF(84, plane > 0 ? sum / float(plane) : 0.f);
    std::memcpy(h + 104, "MRCO", 4);
    put32(108, 20140);
    std::memcpy(h + 208, "MAP ", 4);
    h[212] = 0x44;
    h[213] = 0x44;
    unsigned char* p = h + kHeader;
    for (size_t i = 0; i < plane; ++i) {
        const float v = image.pixels[i];
        switch (mode) {
        case 0: {
            // Each integer mode rounds to nearest and then clamps to its range; for example, 300.4
            // becomes 127 in mode 0 and -3.6 becomes 0 in mode 6.
            const auto b = int8_t(std::clamp(std::lround(v), -128L, 127L));
            std::memcpy(p + i, &b, 1);
            break;
        }
        case 1: {
            const auto s = int16_t(std::clamp(std::lround(v), -32768L, 32767L));
            std::memcpy(p + 2 * i, &s, 2);
            break;
        }
        case 6: {
            const auto s = uint16_t(std::clamp(std::lround(v), 0L, 65535L));
            std::memcpy(p + 2 * i, &s, 2);
            break;
        }
        case 12: {
            const uint16_t s = floatToHalf(v);
            std::memcpy(p + 2 * i, &s, 2);
            break;
        }
        default:
            std::memcpy(p + 4 * i, &v, 4);
        }
    }
    return bytes;
}

} // namespace aberly
