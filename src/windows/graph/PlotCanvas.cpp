/*
 * Paints the picture it is given, stretched over the whole widget on white, and reports each mouse
 * move and the mouse leaving, which the graph window turns into showing and hiding its readout.
 */
#include "PlotCanvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace aberly {

PlotCanvas::PlotCanvas(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    // Without tracking, moves would be reported only while a button is held.
    setMouseTracking(true);
}

void PlotCanvas::setBackdrop(const QImage& picture) {
    m_picture = picture;
    update();
}

void PlotCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        painter.drawImage(rect(), m_picture);
}

void PlotCanvas::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMovedTo(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void PlotCanvas::leaveEvent(QEvent* event) {
    emit mouseLeft();
    QWidget::leaveEvent(event);
}

} // namespace aberly
