/*
 * Holds the fixed aberration table and the lookups on it. By Aberration value, a lookup indexes
 * the array directly. By name, it tries Krivanek's long spellings first, then each row's short
 * name and Haider name, with case ignored. A Haider name scales the given magnitude by that row's
 * haiderFactor, so the caller always gets Krivanek's magnitude back. The two unit functions turn a
 * row's AberrationUnit into Angstrom per unit and a printable name; Length follows the caller's
 * angstrom flag.
 */
#include "AberrationTable.h"

#include <cctype>
#include <cmath>

namespace aberly {

namespace {

// Today's file places and texts; a new row adds its own (the sixth .CTF line for the rows that
// come after these).
const AberrationRow kRows[kAberrationCount] = {
    {Aberration::C1, "C1", 1, 0, AberrationUnit::Length, -HUGE_VAL, HUGE_VAL, 1,
     ".CTF line 2, columns 13-24 (defocus, as the sign setting writes it)", "defocus", nullptr,
     "Z=", "C1", 1},
    {Aberration::A1, "A1", 1, 2, AberrationUnit::Length, 0, HUGE_VAL, 0,
     ".CTF line 5, columns 37-48 (A = 2 |A1|) and 49-60 (azimuth thetaA of the most underfocus)",
     "astigmatism", "astigmatism_angle", "Ast=", "A1", 1},
    {Aberration::C3, "C3", 3, 0, AberrationUnit::Millimetre, -HUGE_VAL, HUGE_VAL, 0.1,
     ".CTF line 2, columns 1-12", "c3_mm", nullptr, "Cs=", "C3", 1},
    {Aberration::C5, "C5", 5, 0, AberrationUnit::Millimetre, -HUGE_VAL, HUGE_VAL, 10,
     ".CTF line 2, columns 102-113", "c5_mm", nullptr, "C5=", "C5", 1},
    // The rows of a corrected lens: magnitudes of 0 or more with their azimuths, in units that
    // suit what correctors report (tens of nm for the second order, um for the third and
    // fourth, mm for the fifth).
    {Aberration::C21, "C21", 2, 1, AberrationUnit::Nanometre, 0, 1e5, 10,
     ".CTF line 6, C21=", "c21_nm", "c21_angle", "C21=", "B2", 3},
    {Aberration::C23, "C23", 2, 3, AberrationUnit::Nanometre, 0, 1e5, 10,
     ".CTF line 6, C23=", "c23_nm", "c23_angle", "C23=", "A2", 1},
    {Aberration::C32, "C32", 3, 2, AberrationUnit::Micrometre, 0, 1e4, 1,
     ".CTF line 6, C32=", "c32_um", "c32_angle", "C32=", "S3", 4},
    {Aberration::C34, "C34", 3, 4, AberrationUnit::Micrometre, 0, 1e4, 1,
     ".CTF line 6, C34=", "c34_um", "c34_angle", "C34=", "A3", 1},
    {Aberration::C41, "C41", 4, 1, AberrationUnit::Micrometre, 0, 1e5, 10,
     ".CTF line 6, C41=", "c41_um", "c41_angle", "C41=", "B4", 5},
    {Aberration::C43, "C43", 4, 3, AberrationUnit::Micrometre, 0, 1e5, 10,
     ".CTF line 6, C43=", "c43_um", "c43_angle", "C43=", "D4", 5},
    {Aberration::C45, "C45", 4, 5, AberrationUnit::Micrometre, 0, 1e5, 10,
     ".CTF line 6, C45=", "c45_um", "c45_angle", "C45=", "A4", 1},
    {Aberration::C52, "C52", 5, 2, AberrationUnit::Millimetre, 0, 1e4, 1,
     ".CTF line 6, C52=", "c52_mm", "c52_angle", "C52=", "S5", 6},
    {Aberration::C54, "C54", 5, 4, AberrationUnit::Millimetre, 0, 1e4, 1,
     ".CTF line 6, C54=", "c54_mm", "c54_angle", "C54=", "R5", 6},
    {Aberration::C56, "C56", 5, 6, AberrationUnit::Millimetre, 0, 1e4, 1,
     ".CTF line 6, C56=", "c56_mm", "c56_angle", "C56=", "A5", 1},
};

// Compares a counted view with a NUL-terminated string, ignoring case; each character goes through
// unsigned char because toupper on a negative char value is undefined.
bool sameName(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both strings must end together. For example, "C2" against "C21" stops with b[2] still set
    // and fails, and "C211" against "C21" stops with i short of a.size() and fails.
    return i == a.size() && !b[i];
}

} // namespace

// Factor from a row's unit to Angstrom: 5 nm is 50 Angstrom, and a C3 of 1.2 mm is 1.2e7 Angstrom.
// Length is 1 in Angstrom mode and 10 in nm mode.
double aberrationUnitAngstrom(AberrationUnit unit, bool angstrom) {
    switch (unit) {
    case AberrationUnit::Length:
        return angstrom ? 1 : 10;
    case AberrationUnit::Nanometre:
        return 10;
    case AberrationUnit::Micrometre:
        return 1e4;
    case AberrationUnit::Millimetre:
        return 1e7;
    }
    // Reached only for a value outside the enum, which is then treated as Angstrom.
    return 1;
}

const char* aberrationUnitName(AberrationUnit unit, bool angstrom) {
    switch (unit) {
    case AberrationUnit::Length:
        return angstrom ? "A" : "nm";
    case AberrationUnit::Nanometre:
        return "nm";
    case AberrationUnit::Micrometre:
        return "um";
    case AberrationUnit::Millimetre:
        return "mm";
    }
    // Matches the fallback factor of 1 in aberrationUnitAngstrom, so a stray unit value is named
    // and scaled alike.
    return "A";
}

// Returns the array by reference, so callers can range-for over every row with the count carried
// in the type.
const AberrationRow (&aberrationTable())[kAberrationCount] {
    return kRows;
}

// Indexes by the enum's underlying value, so kRows must stay in the order of the Aberration values
// and a must be one of them.
const AberrationRow& aberrationRow(Aberration a) {
    return kRows[std::size_t(a)];
}

// The full spellings are tried first; none of them equals any row's name or haiderName. Within the
// row loop, each row's Krivanek name is checked before its Haider name. For example, "b2" with
// magnitude 2 matches C21's Haider name and returns C21 with 3 * 2 = 6. "a2" returns C23 with
// factor 1, so the magnitude is unchanged.
std::optional<NamedAberration> aberrationByName(std::string_view name, double magnitude) {
    // Krivanek's full names of the first rows, which the table writes short.
    static const struct {
        const char* name;
        Aberration id;
    } kFullNames[] = {{"C10", Aberration::C1},
                      {"C12", Aberration::A1},
                      {"C30", Aberration::C3},
                      {"C50", Aberration::C5}};
    for (const auto& full : kFullNames) {
        if (sameName(name, full.name))
            return NamedAberration{full.id, magnitude};
    }
    for (const AberrationRow& row : kRows) {
        if (sameName(name, row.name))
            return NamedAberration{row.id, magnitude};
        if (sameName(name, row.haiderName))
            return NamedAberration{row.id, row.haiderFactor * magnitude};
    }
    // An unknown name gives no value. An empty name also gives none, because sameName needs both
    // strings to end at the same index.
    return std::nullopt;
}

} // namespace aberly
