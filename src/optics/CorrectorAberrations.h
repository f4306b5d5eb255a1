#pragma once
// The corrected-lens aberrations beyond C1, A1, C3 and C5 (the aberration table's rows C21 ...
// C56), as numbers: a magnitude in Angstrom (Krivanek's coefficient) and an azimuth in degrees.
// The focus-spread setting (FocusSpreadSetting, FocusSpread.h) travels beside them.

#include "AberrationTable.h"
#include "FocusSpread.h"

#include <array>

namespace aberly {

struct CorrectorAberrations {
    struct Value {
        double magnitude = 0;  // Angstrom, Krivanek's
        double azimuthDeg = 0; // degrees
        bool operator==(const Value& o) const {
            return magnitude == o.magnitude && azimuthDeg == o.azimuthDeg;
        }
        bool operator!=(const Value& o) const { return !(*this == o); }
    };
    std::array<Value, kAberrationCount> values{}; // indexed by Aberration; C1, A1, C3, C5 stay 0

    Value& operator[](Aberration a) { return values[std::size_t(a)]; }
    const Value& operator[](Aberration a) const { return values[std::size_t(a)]; }

    // Whether a row is one of these (not C1, A1, C3 or C5).
    static bool isCorrectorRow(Aberration a);
    // Whether a row is in use: one of these with a magnitude that is not 0 (aberrationInUse); an
    // azimuth alone is no aberration.
    bool inUse(Aberration a) const;
    // Whether any of these rows holds a value.
    bool any() const;
    bool operator==(const CorrectorAberrations& o) const { return values == o.values; }
    bool operator!=(const CorrectorAberrations& o) const { return !(*this == o); }
};

} // namespace aberly
