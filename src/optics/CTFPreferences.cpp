/*
 * Converts the stored values between the Angstrom and nm settings, and between reciprocal lengths
 * and mrad. The beam convergence is kept three ways, so a read in the setting it was set in
 * returns the given number. The helper scaled does every length conversion. The mrad conversions
 * go through the stored wavelength, so the wavelength must be set first; with a wavelength of zero
 * they give 0.
 */
#include "CTFPreferences.h"

#include <cmath>

namespace aberly {

namespace {

// x in Angstrom units divided or multiplied by 10, x itself in nm units, 0 in any other unit.
double scaled(LengthUnit unit, double x, bool divide) {
    // Angstrom to nm divides by 10 (25 A is 2.5 nm). A reciprocal length goes the other way (0.5
    // per A is 5 per nm), which is why the Inv converters pass the opposite flag.
    switch (unit) {
    case LengthUnit::Angstrom:
        return divide ? x / 10 : x * 10;
    case LengthUnit::Nanometre:
        return x;
    }
    // Reached only for an unknown unit, so every length read in such a unit is 0.
    return 0.0;
}

} // namespace

double CTFPreferences::ConvertToNM(double x) const {
    return scaled(Unit, x, true);
}

double CTFPreferences::ConvertFromNM(double x) const {
    return scaled(Unit, x, false);
}

double CTFPreferences::ConvertToNMInv(double x) const {
    return scaled(Unit, x, false);
}

double CTFPreferences::ConvertFromNMInv(double x) const {
    return scaled(Unit, x, true);
}

// Angle = k times lambda. With k in 1/nm and lambda in nm, multiplying by 1e3 gives mrad: 5/nm at
// 0.00197 nm is 9.85 mrad.
double CTFPreferences::ConvertToMrad(double x) const {
    if (BeamConvergenceInMrad)
        return x;
    if (mWavelength.nm == 0)
        return 0;
    // A reciprocal radius times the wavelength is the angle in rad.
    return ConvertToNMInv(x) * mWavelength.nm * 1e3;
}

double CTFPreferences::ConvertFromMrad(double x) const {
    if (BeamConvergenceInMrad)
        return x;
    if (mWavelength.nm == 0)
        return 0;
    return ConvertFromNMInv(x / (mWavelength.nm * 1e3));
}

// Keeps the mrad form, the per-nm form and the given number, along with the setting and unit they
// came from.
void CTFPreferences::setBeamConvergence(double v) {
    mBeamConvergence = ConvertToMrad(v);
    mBeamConvergenceSetInMrad = BeamConvergenceInMrad;
    mBeamConvergencePerNm = BeamConvergenceInMrad ? 0.0 : ConvertToNMInv(v);
    mBeamConvergenceGiven = v;
    mBeamConvergenceUnit = Unit;
}

// In the same setting and unit, the read returns the number as given. When both the set and read
// settings are per length, it converts the length directly without the wavelength. Only a change
// to or from mrad goes through mrad.
double CTFPreferences::BeamConvergence() const {
    if (BeamConvergenceInMrad == mBeamConvergenceSetInMrad &&
        (BeamConvergenceInMrad || (Unit == mBeamConvergenceUnit && known(Unit))))
        return mBeamConvergenceGiven;
    if (!BeamConvergenceInMrad && !mBeamConvergenceSetInMrad)
        return ConvertFromNMInv(mBeamConvergencePerNm);
    return ConvertFromMrad(mBeamConvergence);
}

} // namespace aberly
