#pragma once
// A fit's profiles as a graph window's measured-data overlays: the background-subtracted average
// along the fitted ellipses, the fitted CTF² and the fit's windowed correlation, k in 1/Å.

#include "FitResult.h"
#include "MeasuredSeries.h"

#include <QString>

#include <vector>

namespace aberly {

struct FitOverlay {
    QString label;
    MeasuredSeries series;
};

// From the fit's low-frequency end (the first bin above 0) to its box's Nyquist frequency; none
// when the fit has no profiles.
std::vector<FitOverlay> fitOverlays(const FitResult& fit, const QString& micrograph);

} // namespace aberly
