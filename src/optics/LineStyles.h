#pragma once
// The colour number and width code of the three series a plot draws ("sin", "cos", "Envelope").

#include <cstdint>

struct LineStyles {
    int32_t sin_line_color = 0;
    int32_t cos_line_color = 0;
    int32_t env_line_color = 0;
    int32_t sin_line_kind = 0;
    int32_t cos_line_kind = 0;
    int32_t env_line_kind = 0;

    bool operator==(const LineStyles& o) const {
        return sin_line_color == o.sin_line_color && cos_line_color == o.cos_line_color &&
               env_line_color == o.env_line_color && sin_line_kind == o.sin_line_kind &&
               cos_line_kind == o.cos_line_kind && env_line_kind == o.env_line_kind;
    }
    bool operator!=(const LineStyles& o) const { return !(*this == o); }

    // Black phase CTF, blue amplitude CTF, red envelopes, all one point wide.
    static LineStyles builtInDefaults() {
        LineStyles s;
        s.cos_line_color = 16711680;
        s.env_line_color = 255;
        return s;
    }
};
