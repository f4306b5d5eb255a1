#include "CTFPreferences.h"

#include "TextFormat.h"

#include <cmath>

namespace aberly {

namespace {

// x in Angstrom units divided or multiplied by 10, x itself in nm units, 0 in any other unit.
double scaled(LengthUnit unit, double x, bool divide) {
    switch (unit) {
    case LengthUnit::Angstrom:
        return divide ? x / 10 : x * 10;
    case LengthUnit::Nanometre:
        return x;
    }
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

double CTFPreferences::ConvertToMrad(double x) const {
    if (BeamConvergenceInMrad)
        return x;
    if (mWavelength == 0)
        return 0;
    const double b = ConvertToNMInv(x) * mWavelength * 1e3;
    if (b == 0 || !std::isfinite(b))
        return b == 0 ? 0.0 : b;
    const double e = std::floor(std::log(std::fabs(b)) / std::log(10.0));
    if (e < 2) {
        // Three significant figures.
        const double p = std::pow(10.0, e - 2);
        return p * std::round(b / p);
    }
    return std::round(b); // whole mrad from 100 mrad on
}

double CTFPreferences::ConvertFromMrad(double x) const {
    if (BeamConvergenceInMrad)
        return x;
    if (mWavelength == 0)
        return 0;
    const double r = ConvertFromNMInv(x / (mWavelength * 1e3));
    return Val(FormatEx(Format(r, QStringLiteral("0.000000000000000000"))));
}

void CTFPreferences::setBeamConvergence(double v) {
    mBeamConvergence = ConvertToMrad(v);
    mBeamConvergenceSetInMrad = BeamConvergenceInMrad;
    mBeamConvergencePerNm = BeamConvergenceInMrad ? 0.0 : ConvertToNMInv(v);
}

double CTFPreferences::BeamConvergence() const {
    if (!BeamConvergenceInMrad && !mBeamConvergenceSetInMrad)
        return ConvertFromNMInv(mBeamConvergencePerNm);
    return ConvertFromMrad(mBeamConvergence);
}

} // namespace aberly
