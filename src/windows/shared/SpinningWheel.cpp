/*
 * Animates twelve spokes: an 80 ms timer steps m_step through 0..11 and repaints, and each paint
 * shades the spokes so the darkest one moves on by one spoke per tick.
 */
#include "SpinningWheel.h"

#include <QPainter>

namespace aberly {

SpinningWheel::SpinningWheel(QWidget* parent) : QWidget(parent) {
    startTimer(80);
}

void SpinningWheel::timerEvent(QTimerEvent*) {
    m_step = (m_step + 1) % 12;
    update();
}

void SpinningWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double r = qMin(width(), height()) / 2.0;
    for (int i = 0; i < 12; ++i) {
        // Spoke m_step gets alpha 40 and the spoke before it 255; with m_step 0, spoke 11 is the
        // darkest.
        const int alpha = 40 + 215 * ((i + 12 - m_step) % 12) / 11;
        p.setPen(QPen(QColor(60, 60, 60, alpha), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.95));
        p.rotate(30);
    }
}

} // namespace aberly
