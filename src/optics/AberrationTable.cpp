#include "AberrationTable.h"

#include <cmath>

namespace aberly {

namespace {

// Today's file places and texts; a new row adds its own (the sixth .CTF line for the rows that
// come after these).
const AberrationRow kRows[kAberrationCount] = {
    {Aberration::C1, "C1", 1, 0, AberrationUnit::Length, -HUGE_VAL, HUGE_VAL, 1,
     ".CTF line 2, columns 13-24 (defocus, as the sign setting writes it)", "defocus", nullptr,
     "Z="},
    {Aberration::A1, "A1", 1, 2, AberrationUnit::Length, 0, HUGE_VAL, 0,
     ".CTF line 5, columns 37-48 (A = 2 |A1|) and 49-60 (azimuth thetaA of the most underfocus)",
     "astigmatism", "astigmatism_angle", "Ast="},
    {Aberration::C3, "C3", 3, 0, AberrationUnit::Millimetre, -HUGE_VAL, HUGE_VAL, 0.1,
     ".CTF line 2, columns 1-12", "c3_mm", nullptr, "Cs="},
    {Aberration::C5, "C5", 5, 0, AberrationUnit::Millimetre, -HUGE_VAL, HUGE_VAL, 10,
     ".CTF line 2, columns 102-113", "c5_mm", nullptr, "C5="},
};

} // namespace

const AberrationRow (&aberrationTable())[kAberrationCount] {
    return kRows;
}

const AberrationRow& aberrationRow(Aberration a) {
    return kRows[std::size_t(a)];
}

} // namespace aberly
