#include "PlotLayout.h"

#include "PlotRenderer.h"
#include "TextFormat.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {
constexpr int kStepLabelHeight = 20;
constexpr int kStepButtonHeight = 22;
// Half the height of a capital or a digit of the 12-pixel plot font: the middle of a caption
// row lies this far above its baseline.
constexpr int kCaptionHalfHeight = 4;
constexpr double kPixelLimit = 1e6;
constexpr int kCaptionDescent = 6; // room below the last caption row's baseline
// Larger pictures (256 MB) are refused as out of memory rather than risking the whole program.
constexpr qint64 kMaxPicturePixels = qint64(1) << 26;
} // namespace

int toPixel(double v) {
    if (std::isnan(v))
        return 0;
    if (v > kPixelLimit)
        return int(kPixelLimit);
    if (v < -kPixelLimit)
        return -int(kPixelLimit);
    return int(v);
}

SizeCorrection layOutPlot(PlotParameters& p, QSize screen) {
    SizeCorrection c;
    if (screen.width() < p.WWidth) {
        p.WWidth = screen.width();
        c.widthChanged = true;
    }
    if (screen.height() < p.WHeight) {
        p.WHeight = screen.height();
        c.heightChanged = true;
    }
    if (p.WWidth <= 200) {
        p.WWidth = 200;
        c.widthChanged = true;
    }
    if (p.WHeight <= 150) {
        p.WHeight = 150;
        c.heightChanged = true;
    }
    c.width = p.WWidth;
    c.height = p.WHeight;

    p.plotH = p.WHeight;
    p.plotW = p.WWidth;
    p.L_H = p.plotH / 2;
    p.L_W = p.WWidth < 250 ? 90 : 100;
    p.T_W = p.plotW;
    p.Y_marg = int(p.plotH * 0.05);

    p.buffer = QImage(); // drop the previous picture before making the new one
    const QSize size = windowContentSize(p);
    if (qint64(size.width()) * size.height() <= kMaxPicturePixels)
        p.buffer = QImage(size, QImage::Format_RGB32);
    if (!p.buffer.isNull())
        p.buffer.fill(Qt::white);
    return c;
}

int sampleWidth(const PlotParameters& p) {
    return p.plotW + p.L_W + 160;
}

QSize windowContentSize(const PlotParameters& p) {
    // The caption column ends where its widest row does, with a little room after it. Text is
    // measured (and drawn) only in a program with a GUI application; without one the samples
    // and curves alone are wanted, and no caption is drawn.
    int captionRight = 0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QFontMetrics fm(plotFont());
        const QString voltage = NumberText(p.Acc_volt);
        for (int r = 0; r < captionRowCount(p); ++r)
            captionRight = std::max(
                captionRight, Data_AreaX(p, 0) + fm.horizontalAdvance(captionRow(p, r, voltage)) +
                                  kCaptionDescent);
    }
    const int width = std::max(sampleWidth(p), captionRight);
    const int extraRows = captionRowCount(p) - 6;
    if (extraRows > 0) {
        const int lastBaseline = Data_AreaY(p, float((5 + extraRows) * captionRowStep(p)));
        return QSize(width, std::max(p.plotH + 3 * p.Y_marg, lastBaseline + kCaptionDescent));
    }
    return QSize(width, p.plotH + 3 * p.Y_marg);
}

int captionRowCount(const PlotParameters& p) {
    return 6 + int(extendedCaptionRows(p).size());
}

int captionRowStep(const PlotParameters& p) {
    return p.WHeight < 200 ? 15 : 20;
}

QSize largestPlotSize(QSize area) {
    // Beside the plot: the legend column (90 or 100 pixels, by the plot's width) and the caption
    // with the step buttons (160).
    int width = area.width() - (100 + 160);
    if (width < 250)
        width = std::min(249, area.width() - (90 + 160));
    // Above and below the plot: three margins of 5 % of its height each, in whole pixels.
    int height = area.height();
    while (height > 150 && height + 3 * int(height * 0.05) > area.height())
        --height;
    return QSize(std::max(width, 200), std::max(height, 150));
}

int captionRowMiddle(const PlotParameters& p, int row) {
    return Data_AreaY(p, float(row * captionRowStep(p))) - kCaptionHalfHeight;
}

int stepRowHeight(const PlotParameters& p) {
    return std::min(kStepButtonHeight, captionRowStep(p));
}

int stepHeadingTop(const PlotParameters& p) {
    return captionRowMiddle(p, 0) - stepRowHeight(p) / 2 - kStepLabelHeight;
}

QPoint stepPanelPosition(const PlotParameters& p) {
    return QPoint(Data_AreaX(p, 0) + 110, stepHeadingTop(p));
}

int plotAreaX(const PlotParameters&, float x) {
    return toPixel(double(x) + 30);
}
int plotAreaY(const PlotParameters& p, float y) {
    return toPixel(2.0 * p.Y_marg + double(y));
}
int T_AreaX(const PlotParameters&, float x) {
    return toPixel(double(x) + 30);
}
int T_AreaY(const PlotParameters& p, float y) {
    return toPixel(double(p.Y_marg) + double(y) + 5);
}
int L_AreaX(const PlotParameters& p, float x) {
    return toPixel(double(p.plotW) + 40 + double(x));
}
int L_AreaY(const PlotParameters& p, float y) {
    return toPixel(2.0 * p.Y_marg + double(y));
}
int Data_AreaX(const PlotParameters& p, float x) {
    return toPixel(double(p.plotW) + 40 + double(x));
}
int Data_AreaY(const PlotParameters& p, float y) {
    return toPixel(2.0 * p.Y_marg + double(p.L_H) + double(y));
}

} // namespace aberly
