#pragma once
// The aberrations the optics model knows, one row each: name (Krivanek's and Haider's), order and
// symmetry, unit, range, step, where it is kept in a .CTF file, its Python name and its caption
// text. The phase function
// (PhaseFunction) evaluates every row; adding an aberration is a row here and its term there.

#include <cstddef>
#include <optional>
#include <string_view>

namespace aberly {

// A row's place in the table and in an AberrationSet.
enum class Aberration {
    C1,  // defocus
    A1,  // two-fold astigmatism (C12)
    C3,  // third-order spherical aberration
    C5,  // fifth-order spherical aberration
    C21, // axial coma
    C23, // three-fold astigmatism
    C32, // star aberration
    C34, // four-fold astigmatism
    C41, // fourth-order axial coma
    C43, // three-lobe aberration
    C45, // five-fold astigmatism
    C52, // fifth-order star aberration
    C54, // fifth-order rosette aberration
    C56, // six-fold astigmatism
};
constexpr std::size_t kAberrationCount = 14;
// The highest order n of the rows: the degree of chi's polynomial in kx and ky is one more, and
// the kernels that evaluate it size their coefficients by it.
constexpr int kMaxAberrationOrder = 5;

// The unit a row is entered and shown in.
enum class AberrationUnit {
    Length,     // the plot's length unit, Angstrom or nm as the unit setting says
    Nanometre,  // nm whatever the setting
    Micrometre, // um whatever the setting
    Millimetre, // mm whatever the setting
};

// Angstrom per unit of a row's magnitude (the plot's length unit by angstrom) and the unit's
// name as files and --info write it ("A", "nm", "um", "mm").
double aberrationUnitAngstrom(AberrationUnit unit, bool angstrom);
const char* aberrationUnitName(AberrationUnit unit, bool angstrom);

struct AberrationRow {
    Aberration id;
    const char* name; // Krivanek's notation, C<n><m> (C1, A1, C3, C5 short for C10, C12, C30, C50)
    int order;        // n: the term goes with (lambda k)^(n+1) / (n+1)
    int symmetry;     // m: cos m(phi - phi_nm); 0 for a round aberration
    AberrationUnit unit; // what the magnitude is entered in
    double minimum;      // range of the entered magnitude (-inf / inf: unbounded)
    double maximum;
    double step;           // the step row's starting step; 0 when the row has none
    const char* filePlace; // where a .CTF file keeps the value
    const char* pythonName;
    const char* pythonAzimuthName; // nullptr for a round aberration
    const char* caption;           // the label in front of the value in a plot's caption
    const char* haiderName;        // the same aberration in Haider's notation (A1, B2, S3, ...)
    double haiderFactor;           // Krivanek's magnitude = haiderFactor * Haider's magnitude
};

// The rows, in the order of the Aberration values.
const AberrationRow (&aberrationTable())[kAberrationCount];
const AberrationRow& aberrationRow(Aberration a);

// A magnitude given under an aberration's name, in Krivanek's notation (C1, A1, C21, ..., also
// spelled in full as C10, C12, C30, C50) or in Haider's (B2, A2, S3, ...), case ignored: the row
// and the magnitude in Krivanek's notation. Haider's coefficients of the lower-symmetry terms are
// smaller by a factor (C21 = 3 B2, C32 = 4 S3, C41 = 5 B4, C43 = 5 D4, C52 = 6 S5, C54 = 6 R5).
struct NamedAberration {
    Aberration id;
    double magnitude;
};
std::optional<NamedAberration> aberrationByName(std::string_view name, double magnitude);

// Whether a row with this magnitude is in use: a magnitude of 0 is no aberration, whatever its
// azimuth says. The caption, --info, the file writer, the phase function and the 2D view's note
// all ask this.
inline bool aberrationInUse(double magnitude) {
    return magnitude != 0;
}

} // namespace aberly
