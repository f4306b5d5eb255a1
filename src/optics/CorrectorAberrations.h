#pragma once
// The corrected-lens aberrations beyond C1, A1, C3 and C5, as numbers.

#include "AberrationTable.h"
#include "FocusSpread.h"

#include <array>

namespace aberly {

struct CorrectorAberrations {
    struct Value {
        double magnitude = 0; // Angstrom, Krivanek's
        double azimuthDeg = 0;
        bool operator==(const Value& o) const {
            return magnitude == o.magnitude && azimuthDeg == o.azimuthDeg;
        }
    };
    std::array<Value, kAberrationCount> values{}; // indexed by Aberration; C1, A1, C3, C5 stay 0
    Value& operator[](Aberration a) { return values[std::size_t(a)]; }
    const Value& operator[](Aberration a) const { return values[std::size_t(a)]; }
    bool any() const {
        for (const Value& v : values)
            if (v.magnitude != 0 || v.azimuthDeg != 0)
                return true;
        return false;
    }
    bool operator==(const CorrectorAberrations& o) const { return values == o.values; }
};

struct FocusSpreadSetting {
    bool fromCc = false;
    FocusSpreadInputs inputs;
    bool operator==(const FocusSpreadSetting& o) const {
        return fromCc == o.fromCc && inputs.ccMm == o.inputs.ccMm &&
               inputs.kilovolts == o.inputs.kilovolts && inputs.energyEv == o.inputs.energyEv &&
               inputs.voltageRel == o.inputs.voltageRel &&
               inputs.currentRel == o.inputs.currentRel && inputs.fwhm == o.inputs.fwhm;
    }
};

} // namespace aberly
