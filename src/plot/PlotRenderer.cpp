/*
 * Lays out, samples and paints one plot, and builds the caption texts the plot and other views
 * share. preparePlot lays the plot out before it samples it. paintPlot then draws the legend,
 * title, caption, own curves, overlays and grid, in that order, with one QPainter. The caption is
 * the six classic rows, then the extended values that are not 0, then the corrector rows in use in
 * the table's order, then the direction row. captionRows builds this list, and correctorCaptionRow
 * and stepRowCaptionRow compute positions in it, so all three must keep the same order. drawGraph
 * chains preparing and painting, and flags the record when the picture cannot be made.
 */
#include "PlotRenderer.h"

#include "AberrationTable.h"
#include "CtfCurves.h"
#include "TextFormat.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

// Legend and caption rows sit 15 px apart in frames lower than 200 px, and 20 px apart otherwise.
int rowStep(const PlotFrame& f) {
    return f.height < 200 ? 15 : 20;
}

void drawAxisLine(QPainter& g, const PlotFrame& f, int x1, int y1, int x2, int y2) {
    g.drawLine(plotAreaX(f, float(x1)), plotAreaY(f, float(y1)), plotAreaX(f, float(x2)),
               plotAreaY(f, float(y2)));
}

void printAxisScale(QPainter& g, const PlotFrame& f, int x, int y, const QString& text) {
    g.drawText(QPoint(plotAreaX(f, float(x)), plotAreaY(f, float(y))), text);
}

// Draws vertical lines at every second eighth of the width, five lines in all, labelled s·range/8
// (range 0.5 gives 0, 0.125, 0.25, 0.375 and 0.5); each label ends at its line, at mid height.
// Horizontal lines at quarters of the height are labelled 1, 0.5, 0, -0.5, -1 from top to bottom.
// paintPlot calls this last, so the grid lies over the curves.
void drawAxis(QPainter& g, const PlotFrame& f, double range) {
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QPen(Qt::black, 1));
    const QFontMetrics fm(g.font());
    const double c = f.width / 8.0;
    for (int s = 0; s <= 8; s += 2) {
        const double x = c * s;
        drawAxisLine(g, f, toPixel(x), 0, toPixel(x), f.height);
        const QString label = FormatSignificantFigures((s * range) / 8, 2);
        printAxisScale(g, f, toPixel(x - fm.horizontalAdvance(label)), toPixel(f.height / 2.0),
                       label);
    }
    for (int i = 0; i <= 4; ++i) {
        const double y = (f.height / 4.0) * i;
        drawAxisLine(g, f, toPixel(c * 8), toPixel(y), 0, toPixel(y));
        const QString label = FormatSignificantFigures(-((2.0 * i) / 4 - 1), 2);
        printAxisScale(g, f, toPixel(0.0 - fm.horizontalAdvance(label)), toPixel(y), label);
    }
}

void drawLine(QPainter& g, const PlotFrame& f, const std::vector<double>& k,
              const std::vector<double>& value, const LineStyle& style) {
    // A style width clamped to 0…2 and raised by one, so the pen is 1 to 3 px wide.
    const int width = std::clamp(style.width, 0, 2) + 1;
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(IntToColor(style.color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygon run;
    run.reserve(int(value.size()));
    // Draws the collected run only if it has at least two points; a lone finite point between gaps
    // draws nothing.
    const auto flush = [&] {
        if (run.size() > 1)
            g.drawPolyline(run);
        run.clear();
    };
    for (size_t i = 0; i < value.size(); ++i) {
        const double xs = k[i] * f.pixelsPerK;
        // Screen y grows downwards, so the value is negated and measured from axisY: value 0.5
        // with pixelsPerValue 100 and axisY 150 gives ys = 100.
        const double ys = -(value[i] * f.pixelsPerValue) + f.axisY;
        if (!std::isfinite(xs) || !std::isfinite(ys)) {
            flush(); // a value that is not a number breaks the curve
            continue;
        }
        run.append(QPoint(plotAreaX(f, float(xs)), plotAreaY(f, float(ys))));
    }
    flush();
    // Restores the non-antialiased black pen that the overlays and grid drawn afterwards expect.
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QPen(Qt::black, 1));
}

void drawL_Line_str(QPainter& g, const PlotFrame& f, const QString& label, int32_t color, int row) {
    // The legend's line segment is 15 px long in frames narrower than 250 px, and 30 px otherwise;
    // the label starts at its right end, half a font height lower.
    const int seg = f.width < 250 ? 15 : 30;
    const int x0 = L_AreaX(f, 0);
    const int y = L_AreaY(f, float(row * rowStep(f)));
    const QFontMetrics fm(g.font());
    g.setPen(QPen(Qt::black, 1));
    g.drawText(QPoint(x0 + seg, y + fm.height() / 2), QStringLiteral(" ") + label);
    g.setPen(QPen(IntToColor(color), 1));
    g.drawLine(x0, y, x0 + seg, y);
    g.setPen(QPen(Qt::black, 1));
}

void drawLegend(QPainter& g, const OpticsModel& m, const PlotFrame& f, const LineStyles& styles) {
    g.setRenderHint(QPainter::Antialiasing, false);
    // The row advances only for series that have a label, so hidden series leave no gap in the
    // legend.
    int row = 0;
    for (Series s : kAllSeries) {
        const QString label = legendLabel(m, s);
        if (!label.isEmpty())
            drawL_Line_str(g, f, label, styles[s].color, row++);
    }
}

void printTitle(QPainter& g, const OpticsModel& m, const PlotFrame& f) {
    const QFontMetrics fm(g.font());
    // Centred over the plot; a title wider than the plot is cut to its width, so that it runs
    // neither off the picture nor into the legend.
    QString title = m.title;
    if (fm.horizontalAdvance(title) > f.titleWidth)
        title = fm.elidedText(title, Qt::ElideRight, f.titleWidth);
    // Centres the title, possibly elided, within titleWidth: a 100 px title in a 300 px width
    // starts at x = 100.
    const double x = f.titleWidth / 2.0 - fm.horizontalAdvance(title) / 2.0;
    g.setPen(QPen(Qt::black, 1));
    g.drawText(QPoint(T_AreaX(f, float(x)), T_AreaY(f, 0)), title);
}

void printData(QPainter& g, const OpticsModel& m, const PlotFrame& f) {
    g.setPen(QPen(Qt::black, 1));
    const QStringList rows = captionRows(m);
    // Each caption row is drawn one rowStep below the previous one.
    for (int r = 0; r < rows.size(); ++r)
        g.drawText(QPoint(Data_AreaX(f, 0), Data_AreaY(f, float(r * rowStep(f)))), rows[r]);
}

} // namespace

QFont plotFont() {
    QFont f = QGuiApplication::font();
    // A fixed pixel size keeps text the same size in pixels on every paint device and screen.
    f.setPixelSize(12);
    return f;
}

QColor IntToColor(int32_t n) {
    // Splits n as red + 256·green + 65536·blue: 131844 gives blue 2, green (131844 − 131072)/256 =
    // 3 and red 4. A negative n gives black, and a blue part above 255 is clamped to 255.
    const int64_t v = n;
    const int64_t blue = v >= 0 ? v / 65536 : 0;
    const int64_t green = v >= 0 ? (v - 65536 * blue) / 256 : 0;
    const int64_t red = v >= 0 ? v % 256 : 0;
    const auto c = [](int64_t x) { return int(std::clamp<int64_t>(x, 0, 255)); };
    return QColor(c(red), c(green), c(blue));
}

QString legendLabel(const OpticsModel& p, Series s) {
    QString suffix;
    // The suffix lists the chosen envelopes, each prefixed with '*', only while envelopes are
    // shown. With Ef and EB chosen, the Sin label is "sin*Ef*EB" and the Envelope label is
    // "Ef*EB".
    if (p.showEnvelopes) {
        if (p.withEf)
            suffix += QLatin1Char('*') + QCoreApplication::translate("PlotRenderer", "Ef");
        if (p.withEs)
            suffix += QLatin1Char('*') + QCoreApplication::translate("PlotRenderer", "Es");
        if (p.withEB)
            suffix += QLatin1Char('*') + QCoreApplication::translate("PlotRenderer", "EB");
    }
    switch (s) {
    case Series::Sin:
        return p.showSin ? QCoreApplication::translate("PlotRenderer", "sin") + suffix : QString();
    case Series::Cos:
        return p.showCos ? QCoreApplication::translate("PlotRenderer", "cos") + suffix : QString();
    case Series::Envelope:
        // No envelope row exists when envelopes are hidden or none is chosen.
        if (!p.showEnvelopes || (!p.withEf && !p.withEs && !p.withEB))
            return QString();
        return suffix.mid(1); // "Ef", "Es", "EB" or their product, without the leading "*"
    }
    return QString();
}

namespace {
// The label an aberration's caption row starts with, from the table.
QString rowCaption(Aberration a) {
    return QCoreApplication::translate("PlotRenderer", aberrationRow(a).caption);
}

// Caption rows 0 to 5: Cs, C5, Z, DZ, DQ and A.V.
QString classicCaptionRow(const OpticsModel& p, int r) {
    // Lengths are shown in Å or nm, and beam convergence is shown in mrad or in the reciprocal
    // length unit.
    const QString u = p.units.angstrom ? QStringLiteral("A") : QStringLiteral("nm");
    const QString b = p.units.mrad ? QStringLiteral("mrad") : QStringLiteral("/") + u;
    switch (r) {
    case 0:
        return rowCaption(Aberration::C3) + NumberText(p.c3Mm) + QStringLiteral(" mm");
    case 1:
        return rowCaption(Aberration::C5) + NumberText(p.c5Mm) + QStringLiteral(" mm");
    case 2:
        return rowCaption(Aberration::C1) + NumberText(p.defocus) + QLatin1Char(' ') + u;
    case 3:
        return QCoreApplication::translate("PlotRenderer", "DZ=") + NumberText(p.defocusSpread) +
               QLatin1Char(' ') + u;
    case 4:
        return QCoreApplication::translate("PlotRenderer", "DQ=") + NumberText(p.beamConvergence) +
               QLatin1Char(' ') + b;
    case 5:
        // The voltage as typed is preferred over the formatted number when it is set.
        return QCoreApplication::translate("PlotRenderer", "A.V=") +
               (p.voltageText.isEmpty() ? NumberText(p.voltageKv) : p.voltageText) +
               QStringLiteral(" kV");
    }
    return QString();
}
} // namespace

QStringList captionRows(const OpticsModel& m) {
    QStringList rows;
    for (int r = 0; r < 6; ++r)
        rows << classicCaptionRow(m, r);
    rows += extendedCaptionRows(m);
    // The direction row comes last, so it never shifts the indices that correctorCaptionRow and
    // stepRowCaptionRow compute.
    if (m.curvesAlongAzimuth)
        rows << directionCaption(m);
    return rows;
}

QString captionRow(const OpticsModel& p, int r) {
    // The classic rows are answered without building the whole list.
    if (r >= 0 && r < 6)
        return classicCaptionRow(p, r);
    const QStringList rows = captionRows(p);
    return r >= 0 && r < rows.size() ? rows[r] : QString();
}

QString directionCaption(const OpticsModel& p) {
    return QCoreApplication::translate("PlotRenderer", "along %1 deg")
        .arg(NumberText(p.curveAzimuthDeg));
}

namespace {
// Whether the extended model's value i (W, phase shift, B-factor, astigmatism) has a caption row.
bool extendedValueShown(const OpticsModel& p, int i) {
    // Indices 0 to 3 follow the order of extendedCaptionRows and the count kExtendedValues;
    // correctorCaptionRow and stepRowCaptionRow rely on both.
    switch (i) {
    case 0:
        return p.amplitudeContrast != 0;
    case 1:
        return p.phaseShiftDeg != 0;
    case 2:
        return p.bFactor != 0;
    default:
        return aberrationInUse(p.astigmatism); // an azimuth alone is no astigmatism
    }
}
constexpr int kExtendedValues = 4;
} // namespace

int correctorRowsInUse(const OpticsModel& p) {
    int n = 0;
    for (const AberrationRow& row : aberrationTable())
        n += CorrectorAberrations::isCorrectorRow(row.id) && p.corrector.inUse(row.id) ? 1 : 0;
    return n;
}

QString correctorCaption(const OpticsModel& p, Aberration a) {
    const AberrationRow& row = aberrationRow(a);
    const CorrectorAberrations::Value& v = p.corrector[a];
    // Haider's coefficient is Krivanek's divided by the row's factor (B2 = C21 / 3).
    const QString name = p.haiderNotation
                             ? QString::fromLatin1(row.haiderName) + QLatin1Char('=')
                             : QCoreApplication::translate("PlotRenderer", row.caption);
    // The displayed magnitude is the stored one divided by the size of the row's unit and, in
    // Haider's notation, also by the row's factor: with factor 3, a value showing as C21=12 shows
    // as B2=4.
    const double perUnit = aberrationUnitAngstrom(row.unit, p.units.angstrom) *
                           (p.haiderNotation ? row.haiderFactor : 1.0);
    QString text = name + NumberText(v.magnitude / perUnit) + QLatin1Char(' ') +
                   QLatin1String(aberrationUnitName(row.unit, p.units.angstrom));
    // Only rows with a rotational symmetry above 0 show an azimuth.
    if (row.symmetry > 0)
        text += QCoreApplication::translate("PlotRenderer", " @ ") + NumberText(v.azimuthDeg) +
                QStringLiteral(" deg");
    return text;
}

int correctorCaptionRow(const OpticsModel& p, Aberration a) {
    if (!CorrectorAberrations::isCorrectorRow(a) || !p.corrector.inUse(a))
        return -1;
    // The index is the 6 classic rows, plus the extended values shown, plus the corrector rows in
    // use before a in table order. With W and B shown and one corrector row in use before a, it is
    // 6 + 2 + 1 = 9.
    int row = 6;
    for (int i = 0; i < kExtendedValues; ++i)
        row += int(extendedValueShown(p, i));
    for (const AberrationRow& r : aberrationTable()) {
        if (r.id == a)
            break;
        row += CorrectorAberrations::isCorrectorRow(r.id) && p.corrector.inUse(r.id) ? 1 : 0;
    }
    return row;
}

QStringList extendedCaptionRows(const OpticsModel& p) {
    const QString u = p.units.angstrom ? QStringLiteral("A") : QStringLiteral("nm");
    QStringList rows;
    if (extendedValueShown(p, 0))
        rows << QCoreApplication::translate("PlotRenderer", "W=") + NumberText(p.amplitudeContrast);
    if (extendedValueShown(p, 1))
        rows << QCoreApplication::translate("PlotRenderer", "PS=") + NumberText(p.phaseShiftDeg) +
                    QStringLiteral(" deg");
    if (extendedValueShown(p, 2))
        rows << QCoreApplication::translate("PlotRenderer", "B=") + NumberText(p.bFactor) +
                    QLatin1Char(' ') + u + QStringLiteral("^2");
    if (extendedValueShown(p, 3))
        rows << rowCaption(Aberration::A1) + NumberText(p.astigmatism) + QLatin1Char(' ') + u +
                    QCoreApplication::translate("PlotRenderer", " @ ") +
                    NumberText(p.astigmatismAzimuthDeg) + QStringLiteral(" deg");
    // The corrected lens's rows in use, in the table's order.
    for (const AberrationRow& row : aberrationTable()) {
        if (CorrectorAberrations::isCorrectorRow(row.id) && p.corrector.inUse(row.id))
            rows << correctorCaption(p, row.id);
    }
    return rows;
}

int stepRowCaptionRow(const OpticsModel& p, int r) {
    constexpr int kClassicRows = 6; // Cs, C5, Z, DZ, DQ, then A.V, which has no step row
    // Valid step rows are 0 to 8: the five classic rows that have steps, then the four extended
    // values.
    if (r < 0 || r >= kClassicRows - 1 + kExtendedValues)
        return -1;
    if (r < kClassicRows - 1)
        return r;
    // For example, r = 7 is the B-factor (value 2); if W is shown and the phase shift is not,
    // shownBefore is 1 and the result is caption row 7.
    const int value = r - (kClassicRows - 1);
    if (!extendedValueShown(p, value))
        return -1; // a value not in use has no caption row, and so no step row
    int shownBefore = 0;
    for (int i = 0; i < value; ++i)
        shownBefore += int(extendedValueShown(p, i));
    return kClassicRows + shownBefore;
}

QString plotWindowTitle(const OpticsModel& p) {
    return CutEx(p.fileName) + QLatin1Char('_') + NumberText(p.defocus) +
           (p.units.angstrom ? QStringLiteral("A") : QStringLiteral("nm"));
}

void paintPlot(QPainter& g, const OpticsModel& model, const PlotFrame& frame,
               const CurveSamples& samples, const LineStyles& styles,
               const std::vector<PlotOverlay>& overlays) {
    g.setFont(plotFont());
    g.setPen(QPen(Qt::black, 1));
    drawLegend(g, model, frame, styles);
    printTitle(g, model, frame);
    printData(g, model, frame);
    for (Series s : shownSeries(model))
        drawLine(g, frame, samples.k, seriesValues(model, samples, s), styles[s]);
    drawOverlays(g, model, frame, samples, overlays);
    drawAxis(g, frame, samples.inputs.CalRange);
}

void paintPlot(QPainter& g, const PlotParameters& p, const std::vector<PlotOverlay>& overlays) {
    paintPlot(g, p, p.frame, p.samples, p.styles, overlays);
}

QImage plotPicture(const PlotParameters& p, const std::vector<PlotOverlay>& overlays) {
    QImage picture = blankPicture(windowContentSize(p, p.frame));
    // A null picture is returned unpainted, and drawGraph treats it as out of memory.
    if (picture.isNull())
        return picture;
    QPainter g(&picture);
    paintPlot(g, p, overlays);
    g.end();
    return picture;
}

bool preparePlot(PlotParameters& p, Drawing drawing, const DrawInputs& in,
                 SizeCorrection* correction) {
    // Only a first drawing copies the current styles; later drawings keep the record's own.
    if (drawing == Drawing::First)
        p.styles = in.currentStyles;
    SizeCorrection c;
    // Layout must come before sampling because the sample width comes from the new frame; the
    // corrected size is written back into the model.
    p.frame = layOutPlot(p, in.screen, &c);
    p.plotWidth = c.width;
    p.plotHeight = c.height;
    if (correction)
        *correction = c;
    return sampleCurves(p, sampleWidth(p.frame), in.defocusSign, p.samples);
}

DrawOutcome drawGraph(PlotParameters& p, Drawing drawing, const DrawInputs& in) {
    DrawOutcome out;
    out.sampled = preparePlot(p, drawing, in, &out.size);
    // The picture is painted even when sampling gave no samples; out.sampled reports that case.
    out.picture = plotPicture(p, in.overlays);
    if (out.picture.isNull()) {
        // Both the record and the outcome are flagged, and the window title stays empty.
        p.outOfmemory = true;
        out.outOfMemory = true;
        return out;
    }
    out.windowTitle = plotWindowTitle(p);
    return out;
}

} // namespace aberly
