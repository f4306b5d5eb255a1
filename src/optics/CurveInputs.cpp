/*
 * Copies the model into the curve inputs. It converts C3 and C5 from mm to the model's length
 * unit, and a beam convergence given in mrad to a reciprocal length.
 */
#include "CurveInputs.h"

#include <cmath>

namespace aberly {

CurveInputs curveInputs(const OpticsModel& m) {
    CurveInputs p;
    static_cast<OpticsModel&>(p) = m;
    const double lengthPerMm = p.units.angstrom ? 1e7 : 1e6;
    p.lamda = p.wavelength;
    p.cs = p.c3Mm * lengthPerMm;
    p.cs5 = p.c5Mm * lengthPerMm;
    p.z = p.defocus;
    p.del = defocusSpreadInUse(p);
    if (p.units.mrad && p.wavelength != 0)
        p.q = (p.beamConvergence / p.wavelength) / 1e3;
    else
        p.q = p.beamConvergence;
    p.CalRange = p.frequencyRange;
    p.pai = 4.0 * std::atan(1.0);
    return p;
}

} // namespace aberly
