#include "StepButton.h"

#include <QPointer>

namespace aberly {

StepButton::StepButton(QWidget* parent) : QToolButton(parent) {
    // Qt's own repeat restarts its timer before the step: a step slower than the interval is
    // followed at once by the next, and the release comes after the steps already due.
    setAutoRepeat(false);
    m_repeat.setSingleShot(true);
    m_repeat.setTimerType(Qt::PreciseTimer);
    connect(this, &QAbstractButton::pressed, this, [this] { stepThenPause(kFirstPause); });
    connect(this, &QAbstractButton::released, &m_repeat, &QTimer::stop);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        if (isDown())
            stepThenPause(kPause);
    });
}

void StepButton::stepThenPause(int pause) {
    m_repeat.stop();
    const QPointer<StepButton> alive(this);
    emit step();
    // Released while the step drew (its events came in a message's loop): no more steps.
    if (alive && isDown())
        m_repeat.start(pause);
}

} // namespace aberly
