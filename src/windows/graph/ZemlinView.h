#pragma once
// The Zemlin tableau of a graph: its diffractogram untilted in the centre and at a ring of beam
// tilts around it, with the tilt and the number of tilted tiles to choose, redrawn whenever the
// graph is, with Save, Copy and Print of the whole tableau as one picture (labelled with the tilt,
// the tiles and the range), and a warning under it where the tiles alias. It belongs to its graph
// and closes with it.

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
    // The warning under the tableau where its tiles alias; hidden otherwise.
    QLabel* aliasingNote() const { return m_aliasingNote; }
    // Where aliasing begins, |k| in the plot's unit; 0 when no tile aliases.
    double aliasingFrom() const { return m_aliasingFrom; }

    QStringList pictureLabel() const override;

protected:
    QString titleFor(const QString& graphTitle) const override;
    void render() override;

private:
    void buildControls();

    QLabel* m_caption = nullptr;
    QLabel* m_aliasingNote = nullptr;
    double m_aliasingFrom = 0;
    QDoubleSpinBox* m_tilt = nullptr;
    QComboBox* m_count = nullptr;
    int m_tileSize = 0;
};

} // namespace aberly
