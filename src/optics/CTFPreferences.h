#pragma once
// A short-lived unit converter: lengths are kept in nm, reciprocal lengths in 1/nm and the beam
// convergence in mrad (and in 1/nm when it was given per length). Set Unit and
// BeamConvergenceInMrad for the source setting, set the values (wavelength before beam
// convergence), switch to the target setting and read them back. A value read back in the
// setting it was given in is returned exactly as given, and nothing is rounded on the way: a
// unit change changes how a value is written, never the value.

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

    double Aperture() const { return mAperture.read(*this, &CTFPreferences::ConvertFromNMInv); }
    void setAperture(double v) { mAperture.store(*this, v, ConvertToNMInv(v)); }
    // A beam convergence set and read per length converts between /Angstrom and /nm directly;
    // only a change to or from mrad goes through mrad.
    double BeamConvergence() const;
    void setBeamConvergence(double v);
    double Defocus() const { return mDefocus.read(*this, &CTFPreferences::ConvertFromNM); }
    void setDefocus(double v) { mDefocus.store(*this, v, ConvertToNM(v)); }
    double DefocusSpread() const {
        return mDefocusSpread.read(*this, &CTFPreferences::ConvertFromNM);
    }
    void setDefocusSpread(double v) { mDefocusSpread.store(*this, v, ConvertToNM(v)); }
    double Wavelength() const { return mWavelength.read(*this, &CTFPreferences::ConvertFromNM); }
    void setWavelength(double v) { mWavelength.store(*this, v, ConvertToNM(v)); }

private:
    static bool known(LengthUnit u) {
        return u == LengthUnit::Angstrom || u == LengthUnit::Nanometre;
    }

    // A value in nm (or 1/nm) and the value as it was given, in the unit it was given in.
    struct Stored {
        double nm = 0;
        double given = 0;
        LengthUnit unit = LengthUnit::Angstrom;

        void store(const CTFPreferences& c, double v, double inNm) {
            nm = inNm;
            given = v;
            unit = c.Unit;
        }
        double read(const CTFPreferences& c, double (CTFPreferences::*fromNm)(double) const) const {
            return c.Unit == unit && known(unit) ? given : (c.*fromNm)(nm);
        }
    };

    Stored mAperture;
    Stored mDefocus;
    Stored mDefocusSpread;
    Stored mWavelength;
    double mBeamConvergence = 0;      // mrad
    double mBeamConvergencePerNm = 0; // as set, when it was set per length
    double mBeamConvergenceGiven = 0; // as set, in the setting it was set in
    LengthUnit mBeamConvergenceUnit = LengthUnit::Angstrom;
    bool mBeamConvergenceSetInMrad = false;
};

} // namespace aberly
