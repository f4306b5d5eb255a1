#pragma once

namespace aberly {

// A unit setting: lengths in Angstrom or nm, and the beam convergence in mrad or per length.

// The length unit of a parameter set (the reciprocal values follow it).
enum class LengthUnit { Angstrom, Nanometre };

struct UnitSetting {
    bool angstrom = true; // lengths in Angstrom, else nm
    bool mrad = false;    // the beam convergence in mrad, else per length

    LengthUnit length() const { return angstrom ? LengthUnit::Angstrom : LengthUnit::Nanometre; }

    bool operator==(const UnitSetting& o) const { return angstrom == o.angstrom && mrad == o.mrad; }
    bool operator!=(const UnitSetting& o) const { return !(*this == o); }
};

} // namespace aberly
