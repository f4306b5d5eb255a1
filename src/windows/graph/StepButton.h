#pragma once
// A graph window's step button: one step as it goes down, then, held, a step after each pause,
// the pause counted from the end of the last step's drawing (the graph and the views that follow
// it), so that steps never queue up behind slow redraws and none lands after the release.

#include <QTimer>
#include <QToolButton>

namespace aberly {

class StepButton : public QToolButton {
    Q_OBJECT
public:
    explicit StepButton(QWidget* parent = nullptr);

    // The pause before the first repeat, and between the end of a step and the next, in ms.
    static constexpr int kFirstPause = 300;
    static constexpr int kPause = 100;

signals:
    // Take one step now (its drawing done when the call returns).
    void step();

private:
    void stepThenPause(int pause);

    QTimer m_repeat;
};

} // namespace aberly
