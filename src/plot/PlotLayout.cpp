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

PlotFrame layOutPlot(const OpticsModel& m, QSize screen, SizeCorrection* correction) {
    SizeCorrection c;
    int32_t width = m.plotWidth;
    int32_t height = m.plotHeight;
    if (screen.width() < width) {
        width = screen.width();
        c.widthChanged = true;
    }
    if (screen.height() < height) {
        height = screen.height();
        c.heightChanged = true;
    }
    if (width <= 200) {
        width = 200;
        c.widthChanged = true;
    }
    if (height <= 150) {
        height = 150;
        c.heightChanged = true;
    }
    c.width = width;
    c.height = height;
    if (correction)
        *correction = c;

    PlotFrame f;
    f.height = height;
    f.width = width;
    f.captionOffset = f.height / 2;
    f.legendWidth = width < 250 ? 90 : 100;
    f.titleWidth = f.width;
    f.margin = int(f.height * 0.05);
    f.pixelsPerValue = f.height / 2.0;
    // The scale of a range that gives samples; without any there is no curve to place.
    if (std::isfinite(m.frequencyRange) && m.frequencyRange != 0)
        f.pixelsPerK = f.width / m.frequencyRange;
    f.axisY = f.height / 2.0;
    return f;
}

QImage blankPicture(QSize size) {
    QImage picture;
    if (qint64(size.width()) * size.height() <= kMaxPicturePixels)
        picture = QImage(size, QImage::Format_RGB32);
    if (!picture.isNull())
        picture.fill(Qt::white);
    return picture;
}

int sampleWidth(const PlotFrame& f) {
    return f.width + f.legendWidth + 160;
}

QSize windowContentSize(const OpticsModel& m, const PlotFrame& f) {
    // The caption column ends where its widest row does, with a little room after it. Text is
    // measured (and drawn) only in a program with a GUI application; without one the samples
    // and curves alone are wanted, and no caption is drawn.
    int captionRight = 0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QFontMetrics fm(plotFont());
        for (const QString& row : captionRows(m))
            captionRight = std::max(captionRight,
                                    Data_AreaX(f, 0) + fm.horizontalAdvance(row) + kCaptionDescent);
    }
    const int width = std::max(sampleWidth(f), captionRight);
    const int extraRows = captionRowCount(m) - 6;
    if (extraRows > 0) {
        const int lastBaseline = Data_AreaY(f, float((5 + extraRows) * captionRowStep(f)));
        return QSize(width, std::max(f.height + 3 * f.margin, lastBaseline + kCaptionDescent));
    }
    return QSize(width, f.height + 3 * f.margin);
}

int captionRowCount(const OpticsModel& m) {
    return 6 + int(extendedCaptionRows(m).size());
}

int captionRowStep(const PlotFrame& f) {
    return f.height < 200 ? 15 : 20;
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

int captionRowMiddle(const PlotFrame& f, int row) {
    return Data_AreaY(f, float(row * captionRowStep(f))) - kCaptionHalfHeight;
}

int stepRowHeight(const PlotFrame& f) {
    return std::min(kStepButtonHeight, captionRowStep(f));
}

int stepHeadingTop(const PlotFrame& f) {
    return captionRowMiddle(f, 0) - stepRowHeight(f) / 2 - kStepLabelHeight;
}

QPoint stepPanelPosition(const PlotFrame& f) {
    return QPoint(Data_AreaX(f, 0) + 110, stepHeadingTop(f));
}

int plotAreaX(const PlotFrame&, float x) {
    return toPixel(double(x) + 30);
}
int plotAreaY(const PlotFrame& f, float y) {
    return toPixel(2.0 * f.margin + double(y));
}
int T_AreaX(const PlotFrame&, float x) {
    return toPixel(double(x) + 30);
}
int T_AreaY(const PlotFrame& f, float y) {
    return toPixel(double(f.margin) + double(y) + 5);
}
int L_AreaX(const PlotFrame& f, float x) {
    return toPixel(double(f.width) + 40 + double(x));
}
int L_AreaY(const PlotFrame& f, float y) {
    return toPixel(2.0 * f.margin + double(y));
}
int Data_AreaX(const PlotFrame& f, float x) {
    return toPixel(double(f.width) + 40 + double(x));
}
int Data_AreaY(const PlotFrame& f, float y) {
    return toPixel(2.0 * f.margin + double(f.captionOffset) + double(y));
}

} // namespace aberly
