// Feeds arbitrary bytes to the TIFF reader (libtiff underneath): it either reads an image of
// finite pixels or refuses with a message; nothing may crash, hang or allocate out of proportion.
#include "TiffFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace aberly;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MicrographRead r =
        readTiffBytes(reinterpret_cast<const char*>(data), size, QStringLiteral("fuzz.tif"));
    if (r.error.isEmpty()) {
        const Micrograph& m = r.image;
        if (m.width <= 0 || m.height <= 0 || m.pixels.size() != size_t(m.width) * size_t(m.height))
            std::abort();
        for (float v : m.pixels) {
            if (!std::isfinite(v))
                std::abort();
        }
    }
    return 0;
}
