// Feeds arbitrary bytes to the MRC reader: it either reads an image of finite pixels, with memory
// in proportion to the bytes given, or refuses with a message; nothing may crash or hang.
#include "MrcFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace aberly;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MicrographRead r =
        readMrcBytes(reinterpret_cast<const char*>(data), size, QStringLiteral("fuzz.mrc"));
    if (r.error.isEmpty()) {
        const Micrograph& m = r.image;
        if (m.width <= 0 || m.height <= 0 ||
            m.pixels.size() != size_t(m.width) * size_t(m.height) || m.pixels.size() > size)
            std::abort();
        for (float v : m.pixels) {
            if (!std::isfinite(v))
                std::abort();
        }
    } else if (!r.image.pixels.empty()) {
        std::abort();
    }
    return 0;
}
