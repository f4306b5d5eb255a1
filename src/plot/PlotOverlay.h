#pragma once
// An extra series that a plot draws after its own: the phase CTF of another graph, recomputed
// on this plot's frequency axis and in its units, or measured points; each with a style from a
// fixed palette and a legend row. Where a series comes from is the caller's business.

#include "MeasuredSeries.h"
#include "PlotFrame.h"
#include "PlotParameters.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;

namespace aberly {

struct PlotOverlay {
    enum class Kind {
        Graph,  // another graph's phase CTF with its own parameters and envelopes
        Data,   // measured points joined by a thin line
        Closed, // a graph that was overlaid and is gone: only a note in the legend
    };

    Kind kind = Kind::Closed;
    QString label; // the legend row: "#2 Default_300A", a data file's name, or the note
    int style = 0; // index into the overlay palette

    std::shared_ptr<const CurveInputs> graph; // Graph: the drawn source (overlaySource)
    int defocusSign = 0;                      // Graph: the sign convention it is computed with

    std::shared_ptr<const MeasuredSeries> data; // Data
    bool normalise = false; // Data: scaled so that the largest |value| in the plotted range is 1
};

struct OverlayStyle {
    QColor color;
    Qt::PenStyle dash = Qt::SolidLine;
};

// The palette, repeating after its last entry; its colours differ from the default curve styles.
OverlayStyle overlayStyle(int index);

// What a drawn graph lends as an overlay: the curve inputs of its last sampling (of its model
// while it has none).
std::shared_ptr<const CurveInputs> overlaySource(const PlotParameters& drawn);

// The source's phase-CTF series (its envelopes applied as its check boxes say) at the spatial
// frequencies k, which are given in the reciprocal unit of a plot with units.angstrom =
// kInAngstrom. It uses the same curve functions as the sampling step, so at equal k the samples
// are the ones the source drew.
std::vector<double> overlayGraphSamples(const CurveInputs& source, int defocusSign,
                                        const std::vector<double>& k, bool kInAngstrom);

// A data overlay's points with k in the unit of the plot of model m and the values normalised
// if asked.
void measuredPointsInPlot(const PlotOverlay& overlay, const OpticsModel& m, std::vector<double>& k,
                          std::vector<double>& v);

// The number of legend rows the plot's own series take.
int ownLegendRows(const OpticsModel& m);

// Draws every overlay of a laid-out, sampled plot (clipped to the plot area) and its legend row,
// the rows following the plot's own.
void drawOverlays(QPainter& g, const OpticsModel& m, const PlotFrame& frame,
                  const CurveSamples& samples, const std::vector<PlotOverlay>& overlays);

// "label = value" for each overlay that has a value at sample i of the plot's samples.
QStringList overlayReadout(const OpticsModel& m, const CurveSamples& samples,
                           const std::vector<PlotOverlay>& overlays, size_t i);

} // namespace aberly
