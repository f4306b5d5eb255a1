#pragma once
// The values of the aberration table's rows for one lens: a magnitude (a length) and, for a row
// with symmetry m > 0, an azimuth (radians) each, as Krivanek's coefficients C_nm and phi_nm in
// chi = (2 pi / lambda) sum (lambda k)^(n+1) / (n+1) C_nm cos m(phi - phi_nm). The sign setting
// of the defocus is applied here, in fromPlotValues, and nowhere else.

#include "AberrationTable.h"
#include "CorrectorAberrations.h"

#include <array>

namespace aberly {

class AberrationSet {
public:
    struct Value {
        double magnitude = 0; // a length, 0 or more for m > 0
        double azimuth = 0;   // radians; unused for a round row
    };

    const Value& operator[](Aberration a) const { return values_[std::size_t(a)]; }
    // Sets a row; a negative magnitude of a row with m > 0 is held as its positive magnitude at
    // the azimuth turned by half a period (pi / m), the same lens.
    void set(Aberration a, double magnitude, double azimuthRad = 0);

    // The set of a parameter record's values, lengths all in one unit: C3 and C5 as lengths,
    // the mean defocus as entered with its sign setting (1: underfocus is written negative), the
    // astigmatism A and its azimuth thetaA (the direction of the most underfocus), so that the
    // defocus at azimuth theta is Def + (A/2) cos 2(theta - thetaA). The sign setting says how
    // the mean defocus is written; the astigmatism is the same lens in either.
    static AberrationSet fromPlotValues(double cs, double cs5, double defocus, int defocusSign,
                                        double astigAmp, double astigAngleRad);

    // Sets the corrected-lens rows that hold a value (magnitudes in Angstrom, azimuths in
    // degrees), their lengths converted to this set's unit (Angstrom, else nm).
    void setCorrectorRows(const CorrectorAberrations& rows, bool angstrom);

    // The mean defocus as an underfocus, -C1 (what the formulas of the curves call df).
    double meanUnderfocus() const;

private:
    std::array<Value, kAberrationCount> values_{};
};

} // namespace aberly
