#pragma once
// The Zemlin tableau of a graph: its diffractogram untilted in the centre and at a ring of beam
// tilts around it, with the tilt and the number of tilted tiles to choose, redrawn whenever the
// graph is, with Save, Copy and Print of the whole tableau as one picture. It belongs to its
// graph and closes with it.

#include "GraphViewWindow.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace aberly {

class ZemlinView : public GraphViewWindow {
    Q_OBJECT
public:
    explicit ZemlinView(GraphWindow* graph);

    void setTilt(double mrad);
    void setCount(int count);
    double tilt() const;
    int count() const;

    int tileSize() const { return m_tileSize; }
    QLabel* caption() const { return m_caption; }

protected:
    QString titleFor(const QString& graphTitle) const override;
    void render() override;

private:
    void buildControls();

    QLabel* m_caption = nullptr;
    QDoubleSpinBox* m_tilt = nullptr;
    QComboBox* m_count = nullptr;
    int m_tileSize = 0;
};

} // namespace aberly
