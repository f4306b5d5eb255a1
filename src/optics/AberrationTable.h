#pragma once
// The aberrations the optics model knows, one row each: name, order and symmetry, unit, range,
// step, where it is kept in a .CTF file, its Python name and its caption text. The phase function
// (PhaseFunction) evaluates every row; adding an aberration is a row here and its term there.

#include <cstddef>

namespace aberly {

// A row's place in the table and in an AberrationSet.
enum class Aberration {
    C1, // defocus
    A1, // two-fold astigmatism (C12)
    C3, // third-order spherical aberration
    C5, // fifth-order spherical aberration
};
constexpr std::size_t kAberrationCount = 4;

// The unit a row is entered and shown in.
enum class AberrationUnit {
    Length,     // the plot's length unit, Angstrom or nm as the unit setting says
    Millimetre, // mm whatever the setting
};

struct AberrationRow {
    Aberration id;
    const char* name;    // Krivanek's notation, C<n><m> (C1, A1, C3, C5 for the first rows)
    int order;           // n: the term goes with (lambda k)^(n+1) / (n+1)
    int symmetry;        // m: cos m(phi - phi_nm); 0 for a round aberration
    AberrationUnit unit; // what the magnitude is entered in
    double minimum;      // range of the entered magnitude (-inf / inf: unbounded)
    double maximum;
    double step;           // the step row's starting step; 0 when the row has none
    const char* filePlace; // where a .CTF file keeps the value
    const char* pythonName;
    const char* pythonAzimuthName; // nullptr for a round aberration
    const char* caption;           // the label in front of the value in a plot's caption
};

// The rows, in the order of the Aberration values.
const AberrationRow (&aberrationTable())[kAberrationCount];
const AberrationRow& aberrationRow(Aberration a);

} // namespace aberly
