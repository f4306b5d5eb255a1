#include "PlotRenderer.h"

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

int rowStep(const PlotParameters& p) {
    return p.WHeight < 200 ? 15 : 20;
}

void drawAxisLine(QPainter& g, const PlotParameters& p, int x1, int y1, int x2, int y2) {
    g.drawLine(plotAreaX(p, float(x1)), plotAreaY(p, float(y1)), plotAreaX(p, float(x2)),
               plotAreaY(p, float(y2)));
}

void printAxisScale(QPainter& g, const PlotParameters& p, int x, int y, const QString& text) {
    g.drawText(QPoint(plotAreaX(p, float(x)), plotAreaY(p, float(y))), text);
}

void drawAxis(QPainter& g, const PlotParameters& p) {
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QPen(Qt::black, 1));
    const QFontMetrics fm(g.font());
    const double c = p.plotW / 8.0;
    for (int s = 0; s <= 8; s += 2) {
        const double x = c * s;
        drawAxisLine(g, p, toPixel(x), 0, toPixel(x), p.plotH);
        const QString label = FormatSignificantFigures((s * p.CalRange) / 8, 2);
        printAxisScale(g, p, toPixel(x - fm.horizontalAdvance(label)), toPixel(p.plotH / 2.0),
                       label);
    }
    for (int i = 0; i <= 4; ++i) {
        const double y = (p.plotH / 4.0) * i;
        drawAxisLine(g, p, toPixel(c * 8), toPixel(y), 0, toPixel(y));
        const QString label = FormatSignificantFigures(-((2.0 * i) / 4 - 1), 2);
        printAxisScale(g, p, toPixel(0.0 - fm.horizontalAdvance(label)), toPixel(y), label);
    }
}

void drawLine(QPainter& g, const PlotParameters& p, const LineStyle& style) {
    const int width = std::clamp(style.width, 0, 2) + 1;
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(IntToColor(style.color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygon run;
    run.reserve(int(p.value.size()));
    const auto flush = [&] {
        if (run.size() > 1)
            g.drawPolyline(run);
        run.clear();
    };
    for (size_t i = 0; i < p.value.size(); ++i) {
        const double xs = p.kval[i] * p.magX;
        const double ys = -(p.value[i] * p.magY) + p.center;
        if (!std::isfinite(xs) || !std::isfinite(ys)) {
            flush(); // a value that is not a number breaks the curve
            continue;
        }
        run.append(QPoint(plotAreaX(p, float(xs)), plotAreaY(p, float(ys))));
    }
    flush();
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QPen(Qt::black, 1));
}

void drawL_Line_str(QPainter& g, const PlotParameters& p, const QString& label, int32_t color,
                    int row) {
    const int seg = p.WWidth < 250 ? 15 : 30;
    const int x0 = L_AreaX(p, 0);
    const int y = L_AreaY(p, float(row * rowStep(p)));
    const QFontMetrics fm(g.font());
    g.setPen(QPen(Qt::black, 1));
    g.drawText(QPoint(x0 + seg, y + fm.height() / 2), QStringLiteral(" ") + label);
    g.setPen(QPen(IntToColor(color), 1));
    g.drawLine(x0, y, x0 + seg, y);
    g.setPen(QPen(Qt::black, 1));
}

void drawLegend(QPainter& g, const PlotParameters& p) {
    g.setRenderHint(QPainter::Antialiasing, false);
    int row = 0;
    for (Series s : kAllSeries) {
        const QString label = legendLabel(p, s);
        if (!label.isEmpty())
            drawL_Line_str(g, p, label, p.styles[s].color, row++);
    }
}

void printTitle(QPainter& g, const PlotParameters& p) {
    const QFontMetrics fm(g.font());
    // Centred over the plot; a title wider than the plot is cut to its width, so that it runs
    // neither off the picture nor into the legend.
    QString title = p.graphTitle;
    if (fm.horizontalAdvance(title) > p.T_W)
        title = fm.elidedText(title, Qt::ElideRight, p.T_W);
    const double x = p.T_W / 2.0 - fm.horizontalAdvance(title) / 2.0;
    g.setPen(QPen(Qt::black, 1));
    g.drawText(QPoint(T_AreaX(p, float(x)), T_AreaY(p, 0)), title);
}

void printData(QPainter& g, const PlotParameters& p, const QString& voltageText) {
    g.setPen(QPen(Qt::black, 1));
    for (int r = 0; r < captionRowCount(p); ++r) {
        g.drawText(QPoint(Data_AreaX(p, 0), Data_AreaY(p, float(r * rowStep(p)))),
                   captionRow(p, r, voltageText));
    }
}

} // namespace

QFont plotFont() {
    QFont f = QGuiApplication::font();
    f.setPixelSize(12);
    return f;
}

QColor IntToColor(int32_t n) {
    const int64_t v = n;
    const int64_t blue = v >= 0 ? v / 65536 : 0;
    const int64_t green = v >= 0 ? (v - 65536 * blue) / 256 : 0;
    const int64_t red = v >= 0 ? v % 256 : 0;
    const auto c = [](int64_t x) { return int(std::clamp<int64_t>(x, 0, 255)); };
    return QColor(c(red), c(green), c(blue));
}

QString legendLabel(const PlotParameters& p, Series s) {
    QString suffix;
    if (p.chkEnv) {
        if (p.chkEf)
            suffix += QLatin1Char('*') + QCoreApplication::translate("PlotRenderer", "Ef");
        if (p.chkEs)
            suffix += QLatin1Char('*') + QCoreApplication::translate("PlotRenderer", "Es");
        if (p.chkEB)
            suffix += QLatin1Char('*') + QCoreApplication::translate("PlotRenderer", "EB");
    }
    switch (s) {
    case Series::Sin:
        return p.chkSin ? QCoreApplication::translate("PlotRenderer", "sin") + suffix : QString();
    case Series::Cos:
        return p.chkCos ? QCoreApplication::translate("PlotRenderer", "cos") + suffix : QString();
    case Series::Envelope:
        if (!p.chkEnv || (!p.chkEf && !p.chkEs && !p.chkEB))
            return QString();
        return suffix.mid(1); // "Ef", "Es", "EB" or their product, without the leading "*"
    }
    return QString();
}

QString captionRow(const PlotParameters& p, int r, const QString& voltageText) {
    const QString u = p.units.angstrom ? QStringLiteral("A") : QStringLiteral("nm");
    const QString b = p.units.mrad ? QStringLiteral("mrad") : QStringLiteral("/") + u;
    switch (r) {
    case 0:
        return QCoreApplication::translate("PlotRenderer", "Cs=") + NumberText(p.Sph_aber_coeff) +
               QStringLiteral(" mm");
    case 1:
        return QCoreApplication::translate("PlotRenderer", "C5=") + NumberText(p.Sph_aber_coeff5) +
               QStringLiteral(" mm");
    case 2:
        return QCoreApplication::translate("PlotRenderer", "Z=") + NumberText(p.Def_value) +
               QLatin1Char(' ') + u;
    case 3:
        return QCoreApplication::translate("PlotRenderer", "DZ=") + NumberText(p.Def_spread) +
               QLatin1Char(' ') + u;
    case 4:
        return QCoreApplication::translate("PlotRenderer", "DQ=") + NumberText(p.Beam_conv) +
               QLatin1Char(' ') + b;
    case 5:
        return QCoreApplication::translate("PlotRenderer", "A.V=") + voltageText +
               QStringLiteral(" kV");
    }
    const QStringList extra = extendedCaptionRows(p);
    if (r >= 6 && r - 6 < extra.size())
        return extra[r - 6];
    return QString();
}

namespace {
// Whether the extended model's value i (W, phase shift, B-factor, astigmatism) has a caption row.
bool extendedValueShown(const PlotParameters& p, int i) {
    switch (i) {
    case 0:
        return p.Amp_contrast != 0;
    case 1:
        return p.Phase_shift != 0;
    case 2:
        return p.B_factor != 0;
    default:
        return p.Astig_amp != 0 || p.Astig_angle != 0;
    }
}
constexpr int kExtendedValues = 4;
} // namespace

int correctorRowsInUse(const PlotParameters& p) {
    int n = 0;
    for (const AberrationRow& row : aberrationTable())
        n += CorrectorAberrations::isCorrectorRow(row.id) && p.corrector.inUse(row.id) ? 1 : 0;
    return n;
}

QString correctorCaption(const PlotParameters& p, Aberration a) {
    const AberrationRow& row = aberrationRow(a);
    const CorrectorAberrations::Value& v = p.corrector[a];
    QString text = QCoreApplication::translate("PlotRenderer", row.caption) +
                   NumberText(v.magnitude / aberrationUnitAngstrom(row.unit, p.units.angstrom)) +
                   QLatin1Char(' ') + QLatin1String(aberrationUnitName(row.unit, p.units.angstrom));
    if (row.symmetry > 0)
        text += QCoreApplication::translate("PlotRenderer", " @ ") + NumberText(v.azimuthDeg) +
                QStringLiteral(" deg");
    return text;
}

int correctorCaptionRow(const PlotParameters& p, Aberration a) {
    if (!CorrectorAberrations::isCorrectorRow(a) || !p.corrector.inUse(a))
        return -1;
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

QStringList extendedCaptionRows(const PlotParameters& p) {
    const QString u = p.units.angstrom ? QStringLiteral("A") : QStringLiteral("nm");
    QStringList rows;
    if (extendedValueShown(p, 0))
        rows << QCoreApplication::translate("PlotRenderer", "W=") + NumberText(p.Amp_contrast);
    if (extendedValueShown(p, 1))
        rows << QCoreApplication::translate("PlotRenderer", "PS=") + NumberText(p.Phase_shift) +
                    QStringLiteral(" deg");
    if (extendedValueShown(p, 2))
        rows << QCoreApplication::translate("PlotRenderer", "B=") + NumberText(p.B_factor) +
                    QLatin1Char(' ') + u + QStringLiteral("^2");
    if (extendedValueShown(p, 3))
        rows << QCoreApplication::translate("PlotRenderer", "Ast=") + NumberText(p.Astig_amp) +
                    QLatin1Char(' ') + u + QCoreApplication::translate("PlotRenderer", " @ ") +
                    NumberText(p.Astig_angle) + QStringLiteral(" deg");
    // The corrected lens's rows in use, in the table's order.
    for (const AberrationRow& row : aberrationTable()) {
        if (CorrectorAberrations::isCorrectorRow(row.id) && p.corrector.inUse(row.id))
            rows << correctorCaption(p, row.id);
    }
    return rows;
}

int stepRowCaptionRow(const PlotParameters& p, int r) {
    constexpr int kClassicRows = 6; // Cs, C5, Z, DZ, DQ, then A.V, which has no step row
    if (r < kClassicRows - 1)
        return r;
    const int value = std::min(r - (kClassicRows - 1), kExtendedValues - 1);
    int shownBefore = 0;
    int hiddenBefore = 0;
    int shown = 0;
    for (int i = 0; i < kExtendedValues; ++i) {
        if (i < value)
            (extendedValueShown(p, i) ? shownBefore : hiddenBefore)++;
        shown += int(extendedValueShown(p, i));
    }
    if (extendedValueShown(p, value))
        return kClassicRows + shownBefore;
    // Below the whole caption, the corrected lens's rows included.
    return kClassicRows + shown + correctorRowsInUse(p) + hiddenBefore;
}

QString plotWindowTitle(const PlotParameters& p) {
    return CutEx(p.frmCaption) + QLatin1Char('_') + NumberText(p.Def_value) +
           (p.units.angstrom ? QStringLiteral("A") : QStringLiteral("nm"));
}

void paintPlot(QPainter& g, PlotParameters& p, const DrawInputs& in) {
    g.setFont(plotFont());
    g.setPen(QPen(Qt::black, 1));
    drawLegend(g, p);
    printTitle(g, p);
    printData(g, p, in.voltageText);
    drawSelectedCurves(p, in.defocusSign, [&](Series s) { drawLine(g, p, p.styles[s]); });
    drawOverlays(g, p, in.overlays);
    drawAxis(g, p);
}

DrawOutcome drawGraph(PlotParameters& p, Drawing drawing, const DrawInputs& in) {
    DrawOutcome out;
    if (drawing == Drawing::First)
        p.styles = in.currentStyles;
    out.size = layOutPlot(p, in.screen);
    out.sampled = sampleCurves(p, sampleWidth(p));
    if (p.buffer.isNull()) {
        p.outOfmemory = true;
        out.outOfMemory = true;
        return out;
    }
    QPainter g(&p.buffer);
    paintPlot(g, p, in);
    g.end();
    out.windowTitle = plotWindowTitle(p);
    return out;
}

} // namespace aberly
