#pragma once
// The colour number and width code of each series a plot draws ("sin", "cos", "Envelope"),
// indexed by the series.

#include <array>
#include <cstddef>
#include <cstdint>

namespace aberly {

// The curves of a plot: phase CTF, amplitude CTF and the envelope product.
enum class Series { Sin, Cos, Envelope };

// Every series, in the order the legend, the files and the preferences list them.
constexpr std::array<Series, 3> kAllSeries = {Series::Sin, Series::Cos, Series::Envelope};

// How one series is drawn: a colour number (red + 256 green + 65536 blue) and a width code
// (0, 1, 2 for 1, 2, 3 points).
struct LineStyle {
    int32_t color = 0;
    int32_t width = 0;

    bool operator==(const LineStyle& o) const { return color == o.color && width == o.width; }
    bool operator!=(const LineStyle& o) const { return !(*this == o); }
};

struct LineStyles {
    std::array<LineStyle, kAllSeries.size()> series{};

    LineStyle& operator[](Series s) { return series[std::size_t(s)]; }
    const LineStyle& operator[](Series s) const { return series[std::size_t(s)]; }

    bool operator==(const LineStyles& o) const { return series == o.series; }
    bool operator!=(const LineStyles& o) const { return !(*this == o); }

    // Black phase CTF, blue amplitude CTF, red envelopes, all one point wide.
    static LineStyles builtInDefaults() {
        LineStyles s;
        s[Series::Cos].color = 16711680;
        s[Series::Envelope].color = 255;
        return s;
    }
};

} // namespace aberly
