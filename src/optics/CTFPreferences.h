#pragma once
// A short-lived unit converter: lengths are kept in nm, reciprocal lengths in 1/nm and the beam
// convergence in mrad (and in 1/nm when it was given per length). Set Unit and
// BeamConvergenceInMrad for the source setting, set the values (wavelength before beam
// convergence), switch to the target setting and read them back.

#include "UnitSetting.h"

namespace aberly {

class CTFPreferences {
public:
    LengthUnit Unit = LengthUnit::Angstrom; // a value outside the enum makes lengths give 0
    bool BeamConvergenceInMrad = false;

    double ConvertFromMrad(double x) const;
    double ConvertFromNM(double x) const;
    double ConvertFromNMInv(double x) const;
    double ConvertToMrad(double x) const;
    double ConvertToNM(double x) const;
    double ConvertToNMInv(double x) const;

    double Aperture() const { return ConvertFromNMInv(mAperture); }
    void setAperture(double v) { mAperture = ConvertToNMInv(v); }
    // A beam convergence set and read per length converts between /Angstrom and /nm directly;
    // only a change to or from mrad goes through mrad (and is rounded there).
    double BeamConvergence() const;
    void setBeamConvergence(double v);
    double Defocus() const { return ConvertFromNM(mDefocus); }
    void setDefocus(double v) { mDefocus = ConvertToNM(v); }
    double DefocusSpread() const { return ConvertFromNM(mDefocusSpread); }
    void setDefocusSpread(double v) { mDefocusSpread = ConvertToNM(v); }
    double Wavelength() const { return ConvertFromNM(mWavelength); }
    void setWavelength(double v) { mWavelength = ConvertToNM(v); }

private:
    double mAperture = 0;
    double mBeamConvergence = 0;
    double mBeamConvergencePerNm = 0; // as set, when it was set per length
    bool mBeamConvergenceSetInMrad = false;
    double mDefocus = 0;
    double mDefocusSpread = 0;
    double mWavelength = 0;
};

} // namespace aberly
