#pragma once
// A small spinning progress indicator.

#include <QWidget>

namespace aberly {

class SpinningWheel : public QWidget {
    Q_OBJECT
public:
    explicit SpinningWheel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_step = 0;
};

} // namespace aberly
