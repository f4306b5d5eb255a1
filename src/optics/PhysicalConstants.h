#pragma once
// The physical constants every computation takes (CODATA 2018): the electron wavelength and the
// focus spread's relativistic factor read them from here, and nowhere else.

namespace aberly {

constexpr double kPlanckJs = 6.62607015e-34;            // h, J s (exact)
constexpr double kLightSpeedMs = 299792458.0;           // c, m/s (exact)
constexpr double kElementaryChargeC = 1.602176634e-19;  // e, C (exact)
constexpr double kElectronMassKg = 9.1093837015e-31;    // m_e, kg
constexpr double kElectronRestEnergyKev = 510.99895000; // m_e c^2, keV

} // namespace aberly
