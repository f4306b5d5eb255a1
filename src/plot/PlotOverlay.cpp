#include "PlotOverlay.h"

#include "CTFPreferences.h"
#include "CtfCurves.h"
#include "PlotLayout.h"
#include "PlotRenderer.h"
#include "TextFormat.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

// Colour-blind-safe colours, none of them the black, blue and red of the default curve styles.
const OverlayStyle kPalette[] = {
    {QColor(0, 158, 115), Qt::DashLine},         {QColor(230, 159, 0), Qt::DashDotLine},
    {QColor(204, 121, 167), Qt::DotLine},        {QColor(86, 180, 233), Qt::DashDotDotLine},
    {QColor(213, 94, 0), Qt::DashLine},          {QColor(0, 114, 178), Qt::DashDotLine},
    {QColor(120, 120, 120), Qt::DashDotDotLine},
};
constexpr int kPaletteSize = int(sizeof(kPalette) / sizeof(kPalette[0]));

// Factor that turns a reciprocal length in the unit of a plot with units.angstrom = fromAngstrom
// into the unit of one with units.angstrom = toAngstrom, through the converter every unit change
// uses.
double reciprocalFactor(bool fromAngstrom, bool toAngstrom) {
    CTFPreferences from;
    from.Unit = fromAngstrom ? LengthUnit::Angstrom : LengthUnit::Nanometre;
    CTFPreferences to;
    to.Unit = toAngstrom ? LengthUnit::Angstrom : LengthUnit::Nanometre;
    return to.ConvertFromNMInv(from.ConvertToNMInv(1.0));
}

// Clips the segment a-b to r (Liang-Barsky); false when nothing of it lies inside. Vector
// drawings ignore a painter's clip, so the overlays are clipped here for every output.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r) {
    double t0 = 0;
    double t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

// Draws the points (k_i, v_i) joined in order, clipped to the plot area; a value that is not a
// number breaks the line. Consecutive points on the same pixel are drawn once.
void drawClippedLine(QPainter& g, const PlotFrame& f, const std::vector<double>& k,
                     const std::vector<double>& v) {
    const QRectF area(0, 0, f.width, f.height);
    const auto toPicture = [&f](QPointF q) {
        return QPoint(plotAreaX(f, float(q.x())), plotAreaY(f, float(q.y())));
    };
    QPolygon run;
    const auto flush = [&] {
        if (run.size() > 1)
            g.drawPolyline(run);
        run.clear();
    };
    const auto append = [&run](QPoint q) {
        if (run.isEmpty() || run.constLast() != q)
            run.append(q);
    };
    bool havePrevious = false;
    QPointF previous;
    const size_t n = std::min(k.size(), v.size());
    for (size_t i = 0; i < n; ++i) {
        const QPointF here(k[i] * f.pixelsPerK, -(v[i] * f.pixelsPerValue) + f.axisY);
        if (!std::isfinite(here.x()) || !std::isfinite(here.y())) {
            flush();
            havePrevious = false;
            continue;
        }
        if (havePrevious) {
            QPointF a = previous;
            QPointF b = here;
            if (clipSegment(a, b, area)) {
                const QPoint pa = toPicture(a);
                if (!run.isEmpty() && run.constLast() != pa)
                    flush(); // the line left the plot area and comes back elsewhere
                append(pa);
                append(toPicture(b));
            } else {
                flush();
            }
        }
        previous = here;
        havePrevious = true;
    }
    flush();
}

// The points themselves, where they lie inside the plot area and are few enough to tell apart.
void drawMarkers(QPainter& g, const PlotFrame& f, const std::vector<double>& k,
                 const std::vector<double>& v) {
    QPolygon points;
    const size_t n = std::min(k.size(), v.size());
    for (size_t i = 0; i < n; ++i) {
        const double x = k[i] * f.pixelsPerK;
        const double y = -(v[i] * f.pixelsPerValue) + f.axisY;
        if (x >= 0 && x <= f.width && y >= 0 && y <= f.height) {
            points.append(QPoint(plotAreaX(f, float(x)), plotAreaY(f, float(y))));
            if (points.size() > f.width)
                return; // denser than the pixels: the line alone shows them
        }
    }
    g.drawPoints(points);
}

QPen curvePen(const OverlayStyle& s, int width, Qt::PenStyle dash) {
    return QPen(s.color, width, dash, Qt::RoundCap, Qt::RoundJoin);
}

int legendStep(const PlotFrame& f) {
    return f.height < 200 ? 15 : 20;
}

void drawLegendRow(QPainter& g, const OpticsModel& m, const PlotFrame& f, const PlotOverlay& o,
                   int row) {
    const int seg = f.width < 250 ? 15 : 30;
    const int x0 = L_AreaX(f, 0);
    const int y = L_AreaY(f, float(row * legendStep(f)));
    const QFontMetrics fm(g.font());
    const int room = windowContentSize(m, f).width() - (x0 + seg) - 4;
    const QString text = fm.elidedText(QStringLiteral(" ") + o.label, Qt::ElideRight, room);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QPen(o.kind == PlotOverlay::Kind::Closed ? QColor(110, 110, 110) : Qt::black, 1));
    g.drawText(QPoint(x0 + seg, y + fm.height() / 2), text);
    const OverlayStyle s = overlayStyle(o.style);
    if (o.kind == PlotOverlay::Kind::Graph) {
        g.setPen(curvePen(s, 2, s.dash));
        g.drawLine(x0, y, x0 + seg, y);
    } else if (o.kind == PlotOverlay::Kind::Data) {
        g.setPen(curvePen(s, 1, Qt::SolidLine));
        g.drawLine(x0, y, x0 + seg, y);
        g.setPen(curvePen(s, 4, Qt::SolidLine));
        g.drawPoint(x0 + seg / 2, y);
    }
    g.setPen(QPen(Qt::black, 1));
}

// Whether legend row r, descenders included, still lies above the caption block and the heading
// of the step buttons beside it.
bool legendRowFits(const PlotFrame& f, const QFontMetrics& fm, int row) {
    return L_AreaY(f, float(row * legendStep(f))) + fm.height() / 2 + fm.descent() <=
           std::min(Data_AreaY(f, 0) - fm.ascent(), stepHeadingTop(f));
}

// How a data overlay lies in plot p: k in the plot's unit is k * k-scale, the value drawn is
// value / v-scale (the largest |value| in the plotted range when normalised, else 1).
struct DataScale {
    double k = 1;
    double v = 1;
};

DataScale dataScale(const PlotOverlay& o, const OpticsModel& p) {
    DataScale s;
    if (o.data->unit == MeasuredSeries::KUnit::PerAngstrom)
        s.k = reciprocalFactor(true, p.units.angstrom);
    else if (o.data->unit == MeasuredSeries::KUnit::PerNm)
        s.k = reciprocalFactor(false, p.units.angstrom);
    if (!o.normalise)
        return s;
    double largest = 0;
    const size_t n = std::min(o.data->k.size(), o.data->v.size());
    for (size_t i = 0; i < n; ++i) {
        const double k = o.data->k[i] * s.k;
        if (k >= 0 && k <= p.frequencyRange)
            largest = std::max(largest, std::fabs(o.data->v[i]));
    }
    if (largest > 0 && std::isfinite(largest))
        s.v = largest;
    return s;
}

// The value a data overlay shows at k (in p's unit): linear between the first two consecutive
// points around it.
bool measuredValueAt(const PlotOverlay& o, const OpticsModel& p, double at, double& value) {
    const DataScale scale = dataScale(o, p);
    const std::vector<double>& k = o.data->k;
    const std::vector<double>& v = o.data->v;
    const size_t n = std::min(k.size(), v.size());
    for (size_t i = 0; i < n; ++i) {
        const double a = k[i] * scale.k;
        const double b = i + 1 < n ? k[i + 1] * scale.k : a;
        if ((a <= at && at <= b) || (b <= at && at <= a)) {
            const double va = v[i] / scale.v;
            const double vb = i + 1 < n ? v[i + 1] / scale.v : va;
            value = a == b ? va : va + (vb - va) * ((at - a) / (b - a));
            return std::isfinite(value);
        }
    }
    return false;
}

} // namespace

OverlayStyle overlayStyle(int index) {
    const int i = index < 0 ? 0 : index % kPaletteSize;
    return kPalette[i];
}

std::shared_ptr<const CurveInputs> overlaySource(const PlotParameters& drawn) {
    // A graph not sampled yet (a document's graph before its first drawing) lends the inputs its
    // model gives.
    return std::make_shared<const CurveInputs>(drawn.samples.k.empty() ? curveInputs(drawn)
                                                                       : drawn.samples.inputs);
}

std::vector<double> overlayGraphSamples(const CurveInputs& source, int defocusSign,
                                        const std::vector<double>& k, bool kInAngstrom) {
    // The curve inputs are those of the source's last sampling: its model may have been
    // captured again since (rounded by a unit conversion), and its curve shows the old ones.
    CurveSamples s;
    s.inputs = source;
    const double factor = reciprocalFactor(kInAngstrom, source.units.angstrom);
    s.k.resize(k.size());
    for (size_t i = 0; i < k.size(); ++i)
        s.k[i] = k[i] * factor;
    s.count = k.empty() ? 0 : int32_t(k.size() - 1);
    cal_sin(s, defocusSign);
    if (source.showEnvelopes && source.withEf)
        cal_ef(s);
    if (source.showEnvelopes && source.withEs)
        cal_es(s, defocusSign);
    if (source.showEnvelopes && source.withEB)
        cal_eb(s);
    // The phase CTF always, whatever the source shows; its envelope product as it draws it.
    return seriesValues(source, s, Series::Sin);
}

void measuredPointsInPlot(const PlotOverlay& o, const OpticsModel& p, std::vector<double>& k,
                          std::vector<double>& v) {
    k.clear();
    v.clear();
    if (!o.data)
        return;
    const DataScale scale = dataScale(o, p);
    const size_t n = std::min(o.data->k.size(), o.data->v.size());
    k.resize(n);
    v.resize(n);
    for (size_t i = 0; i < n; ++i) {
        k[i] = o.data->k[i] * scale.k;
        v[i] = o.data->v[i] / scale.v;
    }
}

int ownLegendRows(const OpticsModel& p) {
    return int(p.showSin) + int(p.showCos) + int(!legendLabel(p, Series::Envelope).isEmpty());
}

void drawOverlays(QPainter& g, const OpticsModel& p, const PlotFrame& f,
                  const CurveSamples& samples, const std::vector<PlotOverlay>& overlays) {
    if (overlays.empty())
        return;
    std::vector<double> k;
    std::vector<double> v;
    for (const PlotOverlay& o : overlays) {
        const OverlayStyle s = overlayStyle(o.style);
        if (o.kind == PlotOverlay::Kind::Graph && o.graph) {
            g.setRenderHint(QPainter::Antialiasing, true);
            g.setPen(curvePen(s, 2, s.dash));
            drawClippedLine(
                g, f, samples.k,
                overlayGraphSamples(*o.graph, o.defocusSign, samples.k, p.units.angstrom));
        } else if (o.kind == PlotOverlay::Kind::Data && o.data) {
            measuredPointsInPlot(o, p, k, v);
            g.setRenderHint(QPainter::Antialiasing, true);
            g.setPen(curvePen(s, 1, Qt::SolidLine));
            drawClippedLine(g, f, k, v);
            g.setPen(curvePen(s, 4, Qt::SolidLine));
            drawMarkers(g, f, k, v);
        }
    }
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QPen(Qt::black, 1));

    const QFontMetrics fm(g.font());
    int row = ownLegendRows(p);
    for (size_t i = 0; i < overlays.size(); ++i, ++row) {
        const bool last = i + 1 == overlays.size();
        if (!legendRowFits(f, fm, row))
            break; // not even the note fits
        if (!last && !legendRowFits(f, fm, row + 1)) {
            // No room for the rest above the caption: one row says how many are not listed.
            PlotOverlay more;
            more.kind = PlotOverlay::Kind::Closed;
            more.label =
                QCoreApplication::translate("PlotOverlay", "and %1 more").arg(overlays.size() - i);
            drawLegendRow(g, p, f, more, row);
            break;
        }
        drawLegendRow(g, p, f, overlays[i], row);
    }
}

QStringList overlayReadout(const OpticsModel& p, const CurveSamples& samples,
                           const std::vector<PlotOverlay>& overlays, size_t i) {
    QStringList lines;
    if (i >= samples.k.size())
        return lines;
    const double at = samples.k[i];
    for (const PlotOverlay& o : overlays) {
        double value = 0;
        if (o.kind == PlotOverlay::Kind::Graph && o.graph) {
            value = overlayGraphSamples(*o.graph, o.defocusSign, {at}, p.units.angstrom).front();
        } else if (o.kind == PlotOverlay::Kind::Data && o.data) {
            if (!measuredValueAt(o, p, at, value))
                continue;
        } else {
            continue;
        }
        lines << QStringLiteral("%1 = %2").arg(o.label, FormatSignificantFigures(value, 4));
    }
    return lines;
}

} // namespace aberly
