/*
 * Turns a fit's three profiles into labelled overlay series, with k in 1/Å. It makes at most three
 * overlays, in the order along-rings, fitted CTF², correlation, and leaves out any profile that
 * ends up with no points.
 */
#include "FitOverlays.h"

#include <QCoreApplication>

#include <cmath>

namespace aberly {

std::vector<FitOverlay> fitOverlays(const FitResult& fit, const QString& micrograph) {
    std::vector<FitOverlay> out;
    // A failed fit, or one without k values, gives no overlays.
    if (!fit.error.isEmpty() || fit.k.empty())
        return out;
    const auto series = [&](const char* what, const std::vector<double>& values) {
        FitOverlay o;
        o.label = QCoreApplication::translate("FitOverlays", what).arg(micrograph);
        o.series.unit = MeasuredSeries::KUnit::PerAngstrom;
        // Bin 0 (k = 0) holds what the background subtraction left of the mean: not a spectrum
        // value worth a point.
        for (size_t i = 1; i < fit.k.size() && i < values.size(); ++i) {
            // A pair with a non-finite k or value is dropped, and the pairs around it are kept.
            if (std::isfinite(fit.k[i]) && std::isfinite(values[i])) {
                o.series.k.push_back(fit.k[i]);
                o.series.v.push_back(values[i]);
            }
        }
        if (!o.series.k.empty())
            out.push_back(std::move(o));
    };
    // The label is marked for translation here and translated when the overlay is built, with the
    // micrograph's name put in for %1.
    series(QT_TRANSLATE_NOOP("FitOverlays", "%1: average along the fitted rings"), fit.alongRings);
    series(QT_TRANSLATE_NOOP("FitOverlays", "%1: fitted CTF\u00b2"), fit.fit);
    series(QT_TRANSLATE_NOOP("FitOverlays", "%1: fit correlation"), fit.correlation);
    return out;
}

} // namespace aberly
