#pragma once
// Measured values against spatial frequency, such as the rotational average of a power
// spectrum, as read from a data file: one value per k, in file order.

#include <vector>

namespace aberly {

struct MeasuredSeries {
    // The unit of k: the plot's own reciprocal unit unless the file names one.
    enum class KUnit { PlotUnit, PerAngstrom, PerNm };

    KUnit unit = KUnit::PlotUnit;
    std::vector<double> k;
    std::vector<double> v; // same length as k
};

} // namespace aberly
