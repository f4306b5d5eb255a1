#include "PlotParameters.h"

#include <cmath>

void convValue(PlotParameters& p) {
    const double lengthPerMm = p.optAng ? 1e7 : 1e6;
    p.lamda = p.WaveLength;
    p.cs = p.Sph_aber_coeff * lengthPerMm;
    p.cs5 = p.Sph_aber_coeff5 * lengthPerMm;
    p.z = p.Def_value;
    p.del = p.Def_spread;
    if (p.chkmrad && p.WaveLength != 0)
        p.q = (p.Beam_conv / p.WaveLength) / 1e3;
    else
        p.q = p.Beam_conv;
    p.CalRange = p.Cal_range;
    p.pai = 4.0 * std::atan(1.0);
}

QString firstNonFiniteInput(const PlotParameters& p) {
    const struct {
        double v;
        const char* name;
    } values[] = {{p.Sph_aber_coeff, "C3"},
                  {p.Sph_aber_coeff5, "C5"},
                  {p.Def_value, "defocus"},
                  {p.Def_spread, "defocus spread"},
                  {p.Beam_conv, "beam convergence"},
                  {p.Cal_range, "calculation range"},
                  {p.Acc_volt, "accelerating voltage"},
                  {p.WaveLength, "wavelength"}};
    for (const auto& value : values) {
        if (!std::isfinite(value.v))
            return QLatin1String(value.name);
    }
    return QString();
}
