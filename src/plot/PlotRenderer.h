#pragma once
// The drawing of one plot: compute (layout gives the frame, sampling the samples), then paint
// legend, title, caption, curves and grid from frame and samples into a picture or any paint
// device with QPainter.

#include "CtfCurves.h"
#include "PlotLayout.h"
#include "PlotOverlay.h"
#include "PlotParameters.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

namespace aberly {

// What the drawing needs from outside the record.
struct DrawInputs {
    QSize screen;             // main screen size, for the size limits
    int defocusSign = 0;      // 1: the curves negate the defocus
    LineStyles currentStyles; // the styles a first drawing copies (the display settings)
    // Extra series drawn after the plot's own: other graphs, measured data.
    std::vector<PlotOverlay> overlays;
};

struct DrawOutcome {
    SizeCorrection size;
    bool outOfMemory = false; // the picture could not be made (the record is laid out, sampled)
    bool sampled = false;     // false: the values gave no samples, so no curve was drawn
    QString windowTitle;      // set only when the picture was drawn
    QImage picture;           // the drawing, of the window's content size
};

// Whether a drawing is a plot's first: the first copies the current line styles
// (in.currentStyles) into the record before drawing, later ones keep the plot's own.
enum class Drawing { First, Again };

// The computing step: lays the plot out into p.frame (writing a corrected plot size back into the
// model) and samples it into p.samples; the first drawing copies the current line styles first.
// Returns whether the values gave samples.
bool preparePlot(PlotParameters& p, Drawing drawing, const DrawInputs& in,
                 SizeCorrection* correction = nullptr);

// Prepares p and paints it into a new picture (DrawOutcome::picture). Sets p.outOfmemory when the
// picture can't be made.
DrawOutcome drawGraph(PlotParameters& p, Drawing drawing, const DrawInputs& in);

// Paints legend, title, caption, curves, overlays and grid of a laid-out, sampled plot onto any
// paint device of the window's content size (picture, SVG, PDF): every export paints this way.
void paintPlot(QPainter& painter, const OpticsModel& model, const PlotFrame& frame,
               const CurveSamples& samples, const LineStyles& styles,
               const std::vector<PlotOverlay>& overlays);
// The same from a prepared record.
void paintPlot(QPainter& painter, const PlotParameters& p,
               const std::vector<PlotOverlay>& overlays);

// The picture of a prepared record (a null picture when there is not enough memory for it).
QImage plotPicture(const PlotParameters& p, const std::vector<PlotOverlay>& overlays);

// The colour of a colour number (red + 256 green + 65536 blue).
QColor IntToColor(int32_t n);

// Legend label of each series for the selected curves and envelopes (empty: no legend row).
QString legendLabel(const OpticsModel& m, Series s);

// The caption of a model, one text per row: "Cs=", "C5=", "Z=", "DZ=", "DQ=", "A.V=", then the
// rows of extendedCaptionRows, then, for curves along a direction, directionCaption. The
// picture, the vector files and the graph window's step panel all take it from here.
QStringList captionRows(const OpticsModel& m);
// Text of caption row r (0 ... 5, then the rows that follow); empty past the last.
QString captionRow(const OpticsModel& m, int r);

// The caption row of curves taken along a direction ("along 17 deg"); the azimuthal mean has
// none.
QString directionCaption(const OpticsModel& m);

// The caption rows of the extended model's values in use (not 0), in the order W, phase shift,
// B-factor, astigmatism ("W=0.07", "PS=90 deg", "B=50 A^2", "Ast=100 A @ 30 deg"), then the
// corrected lens's rows in use (correctorCaption).
QStringList extendedCaptionRows(const OpticsModel& p);

// The caption row beside which step row r sits, or -1 when it has none: rows 0 to 4 (C3, C5,
// defocus, defocus spread, beam convergence) beside their own; the extended model's W, phase
// shift, B-factor and astigmatism (step rows 5 to 8) beside theirs while the value is in use,
// and none (the step row is not shown) while it is 0.
int stepRowCaptionRow(const OpticsModel& p, int r);

// The corrected lens's rows (C21 ... C56) in use, and the caption row of one of them (after the
// extended model's rows, in the table's order; -1 when the row is not in use) with its text: the
// name and the magnitude in the row's unit in the notation the model's haiderNotation says,
// Krivanek's ("C21=12 nm @ 30 deg") or Haider's ("B2=4 nm @ 30 deg").
int correctorRowsInUse(const OpticsModel& p);
int correctorCaptionRow(const OpticsModel& p, Aberration a);
QString correctorCaption(const OpticsModel& p, Aberration a);

// The window title after a drawing, e.g. "Default_500A".
QString plotWindowTitle(const OpticsModel& p);

// The font every plot text uses.
QFont plotFont();

} // namespace aberly
