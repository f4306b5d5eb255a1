/*
 * Builds aberration sets from plot values or corrector rows and reads back the mean defocus; every
 * value passes through set, which folds a negative magnitude of a non-round row into a positive
 * one and zeroes a round row's azimuth.
 */
#include "AberrationSet.h"

#include <cmath>

namespace aberly {

// Example: with m = 2, a magnitude of -3 at 0.1 rad is stored as 3 at 0.1 + pi/2, because cos
// 2(phi - phi0 - pi/2) = -cos 2(phi - phi0).
void AberrationSet::set(Aberration a, double magnitude, double azimuthRad) {
    const int m = aberrationRow(a).symmetry;
    if (m > 0 && magnitude < 0) {
        magnitude = -magnitude;
        azimuthRad += M_PI / m;
    }
    values_[std::size_t(a)] = {magnitude, m > 0 ? azimuthRad : 0.0};
}

AberrationSet AberrationSet::fromPlotValues(double cs, double cs5, double defocus, int defocusSign,
                                            double astigAmp, double astigAngleRad) {
    AberrationSet s;
    // With sign setting 1, a negative defocus means underfocus, so it is negated. C1 holds minus
    // the underfocus, and meanUnderfocus negates it back.
    const double underfocus = defocusSign == 1 ? -defocus : defocus;
    s.set(Aberration::C1, -underfocus);
    // -(A/2) cos 2(theta - thetaA) in chi's two-fold term is (A/2) cos 2(theta - thetaA - pi/2).
    s.set(Aberration::A1, astigAmp / 2, astigAngleRad + M_PI / 2);
    s.set(Aberration::C3, cs);
    s.set(Aberration::C5, cs5);
    return s;
}

void AberrationSet::setCorrectorRows(const CorrectorAberrations& rows, bool angstrom) {
    for (const AberrationRow& row : aberrationTable()) {
        // Rows not in use keep their value; when angstrom is false, the Angstrom magnitudes are
        // divided by 10 to give nm.
        if (rows.inUse(row.id))
            set(row.id, angstrom ? rows[row.id].magnitude : rows[row.id].magnitude / 10,
                rows[row.id].azimuthDeg * M_PI / 180);
    }
}

double AberrationSet::meanUnderfocus() const {
    return -(*this)[Aberration::C1].magnitude;
}

} // namespace aberly
