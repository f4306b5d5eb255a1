/*
 * Draws fit results as points against the micrograph number, with defocus in µm on the left axis
 * and fit resolution in Å on the right. Each paint and each click first builds a Frame from the
 * widget's size, its font and the model's fitted rows. The Frame gives the plot area, the x range
 * and a round top for each axis, and pointsOf maps one row through it. The selection comes in from
 * outside as model rows and is cleared on a model reset. A click emits the nearest point's row and
 * leaves the selection as it is.
 */
#include "ResultsPlot.h"

#include "FitResultsModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

constexpr double kPickRadius = 8; // pixels: how near a click must be to a point
constexpr double kDot = 3;

const QColor kDefocus1(0x1f, 0x5f, 0xbf);
const QColor kDefocus2(0x6f, 0xaf, 0xef);
const QColor kResolution(0xd0, 0x60, 0x10);

// A round top for an axis: 1, 2 or 5 times a power of ten, at least value.
double niceTop(double value) {
    // Zero, negative and NaN, as when no row is fitted, give a top of 1.
    if (!(value > 0))
        return 1;
    // p is the power of ten at or below value: 3.7 gives p = 1 and a top of 5, and 0.042 gives p =
    // 0.01 and a top of 0.05.
    const double p = std::pow(10.0, std::floor(std::log10(value)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= value)
            return m * p;
    return 10 * p;
}

} // namespace

ResultsPlot::ResultsPlot(FitResultsModel* model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setToolTip(tr("Click a point to select its micrograph"));
    connect(model, &QAbstractItemModel::modelReset, this, qOverload<>(&QWidget::update));
    connect(model, &QAbstractItemModel::rowsInserted, this, qOverload<>(&QWidget::update));
    // Row indices in the selection no longer mean anything after a reset, so they are dropped.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_selected.clear(); });
}

QSize ResultsPlot::sizeHint() const {
    return {640, 220};
}

QSize ResultsPlot::minimumSizeHint() const {
    return {240, 120};
}

void ResultsPlot::setMeanDefocus(bool mean) {
    m_mean = mean;
    update();
}

void ResultsPlot::setLastNumber(int last) {
    // Kept at least 1, so the axis always runs from micrograph 1.
    m_lastNumber = std::max(1, last);
    update();
}

void ResultsPlot::setSelectedRows(const std::vector<int>& rows) {
    m_selected = rows;
    update();
}

// With an area 200 px wide the inset is 10. With lastNumber 11, micrograph 6 lands at left + 10 +
// 180 × 5/10 = left + 100, and a single micrograph sits in the middle.
double ResultsPlot::Frame::x(int number) const {
    // The first and last points a little inside the frame, clear of the axes.
    const double inset = std::min(10.0, area.width() / 4);
    if (lastNumber <= 1)
        return area.center().x();
    return area.left() + inset + (area.width() - 2 * inset) * (number - 1) / double(lastNumber - 1);
}

double ResultsPlot::Frame::yDefocus(double angstrom) const {
    // Defocus arrives in Å and the top is in µm, hence the 1e4: 15000 Å with a top of 2 µm sits
    // three quarters of the way up.
    return area.bottom() - area.height() * (angstrom / 1e4) / defocusTop;
}

double ResultsPlot::Frame::yResolution(double angstrom) const {
    return area.bottom() - area.height() * angstrom / resolutionTop;
}

ResultsPlot::Frame ResultsPlot::frame() const {
    Frame f;
    const QFontMetricsF fm(font());
    // The left and right margins match, each with room for a label like 00.0 plus a line's height
    // and 10 px.
    const double left = fm.horizontalAdvance(QStringLiteral("00.0")) + fm.height() + 10;
    const double right = fm.horizontalAdvance(QStringLiteral("00.0")) + fm.height() + 10;
    // One line is kept above for the legend, and two lines plus 14 px below for the number labels
    // and the axis title.
    f.area = QRectF(left, fm.height() + 4, width() - left - right,
                    height() - fm.height() * 2 - 14 - fm.height() - 4);
    f.lastNumber = std::max(m_lastNumber, m_model->lastNumber());
    double defocus = 0, resolution = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const FitResultsRow& r = m_model->resultsRow(row);
        // Failed rows have no values to scale by; when none is fitted, both tops fall back to 1
        // through niceTop.
        if (!r.error.isEmpty())
            continue;
        defocus = std::max(defocus, std::max(r.defocus1, r.defocus2));
        resolution = std::max(resolution, r.fitResolution);
    }
    // The largest defocus, converted from Å to µm, before it is rounded up.
    f.defocusTop = niceTop(defocus / 1e4);
    f.resolutionTop = niceTop(resolution);
    return f;
}

std::vector<QPointF> ResultsPlot::pointsOf(const Frame& f, int row) const {
    const FitResultsRow& r = m_model->resultsRow(row);
    // A failed row has no points; paintEvent draws its red mark instead.
    if (!r.error.isEmpty())
        return {};
    const double x = f.x(m_model->number(row));
    std::vector<QPointF> points;
    if (m_mean)
        points.emplace_back(x, f.yDefocus((r.defocus1 + r.defocus2) / 2));
    else {
        points.emplace_back(x, f.yDefocus(r.defocus1));
        points.emplace_back(x, f.yDefocus(r.defocus2));
    }
    // The resolution is always last and defocus 1 or the mean always first; paintEvent and pointOf
    // rely on that order.
    points.emplace_back(x, f.yResolution(r.fitResolution));
    return points;
}

QPointF ResultsPlot::pointOf(int row) const {
    if (row < 0 || row >= m_model->rowCount())
        return {};
    // Builds a whole Frame on each call, so the point follows the current size and data.
    const std::vector<QPointF> points = pointsOf(frame(), row);
    return points.empty() ? QPointF() : points.front();
}

void ResultsPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Frame f = frame();
    // Too small to draw in, so only the filled background shows.
    if (f.area.width() < 10 || f.area.height() < 10)
        return;
    const QFontMetricsF fm(font());
    const QColor text = palette().color(QPalette::Text);
    // Axes, the ticks at 0, ½ and 1 of each axis's top.
    p.setPen(QPen(text, 1));
    p.drawRect(f.area);
    for (int i = 0; i <= 2; ++i) {
        const double y = f.area.bottom() - f.area.height() * i / 2;
        p.setPen(text);
        // Labels go at 0, half and the full top; 'g' with 3 digits keeps values like 0.05 or 2.5
        // short.
        const QString d = QString::number(f.defocusTop * i / 2, 'g', 3);
        const QString r = QString::number(f.resolutionTop * i / 2, 'g', 3);
        p.drawText(QRectF(0, y - fm.height() / 2, f.area.left() - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, d);
        p.drawText(QRectF(f.area.right() + 4, y - fm.height() / 2, width(), fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, r);
    }
    const QString first = QStringLiteral("1"), last = QString::number(f.lastNumber);
    p.drawText(QRectF(f.area.left() - 20, f.area.bottom() + 2, 40, fm.height()),
               Qt::AlignHCenter | Qt::AlignTop, first);
    // With one micrograph no last-number label is drawn, since it would be 1 again.
    if (f.lastNumber > 1)
        p.drawText(QRectF(f.area.right() - 40, f.area.bottom() + 2, 80, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, last);
    p.drawText(QRectF(f.area.left(), f.area.bottom() + 2, f.area.width(), fm.height()),
               Qt::AlignHCenter | Qt::AlignTop, tr("Micrograph"));
    // The legend above the area.
    const QString legend1 = m_mean ? tr("● Mean defocus (µm)") : tr("● Defocus 1 (µm)");
    double lx = f.area.left();
    // Each legend entry starts 16 px after the previous entry's text.
    const auto legend = [&](const QColor& c, const QString& s) {
        p.setPen(c);
        p.drawText(QPointF(lx, fm.ascent() + 1), s);
        lx += fm.horizontalAdvance(s) + 16;
    };
    legend(kDefocus1, legend1);
    if (!m_mean)
        legend(kDefocus2, tr("● Defocus 2 (µm)"));
    legend(kResolution, tr("■ Fit resolution (Å, right)"));

    // The selected rows: a vertical line through their points.
    const QColor highlight = palette().color(QPalette::Highlight);
    // The lines are drawn before the points, so the dots stay on top of them.
    p.setPen(QPen(highlight, 2));
    for (int row : m_selected)
        if (row >= 0 && row < m_model->rowCount()) {
            const double x = f.x(m_model->number(row));
            p.drawLine(QPointF(x, f.area.top()), QPointF(x, f.area.bottom()));
        }
    // The points; a micrograph not fitted: a red mark on the axis.
    p.setClipRect(f.area.adjusted(-kDot - 1, -kDot - 1, kDot + 1, kDot + 1));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const std::vector<QPointF> points = pointsOf(f, row);
        if (points.empty()) {
            const double x = f.x(m_model->number(row));
            p.setPen(QPen(Qt::red, 2));
            // An 8 px red tick rises from the bottom axis at the failed micrograph's x.
            p.drawLine(QPointF(x, f.area.bottom()), QPointF(x, f.area.bottom() - 8));
            continue;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kDefocus1);
        p.drawEllipse(points[0], kDot, kDot);
        if (!m_mean) {
            p.setBrush(kDefocus2);
            p.drawEllipse(points[1], kDot, kDot);
        }
        p.setBrush(kResolution);
        // points.back() is the resolution point whether or not the mean is shown.
        p.drawRect(QRectF(points.back() - QPointF(kDot, kDot), QSizeF(2 * kDot, 2 * kDot)));
    }
    // The selected points ringed.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(highlight, 2));
    for (int row : m_selected)
        if (row >= 0 && row < m_model->rowCount())
            for (const QPointF& point : pointsOf(f, row))
                p.drawEllipse(point, kDot + 3, kDot + 3);
}

void ResultsPlot::mousePressEvent(QMouseEvent* event) {
    const Frame f = frame();
    const QPointF at = event->position();
    int best = -1;
    double bestDistance = kPickRadius;
    for (int row = 0; row < m_model->rowCount(); ++row)
        for (const QPointF& point : pointsOf(f, row)) {
            // Every point of every fitted row counts, and because the test is <=, a later row wins
            // a tie.
            const double d = std::hypot(point.x() - at.x(), point.y() - at.y());
            if (d <= bestDistance) {
                bestDistance = d;
                best = row;
            }
        }
    // A click farther than kPickRadius from every point emits nothing.
    if (best >= 0)
        emit rowClicked(best);
    QWidget::mousePressEvent(event);
}

} // namespace aberly
