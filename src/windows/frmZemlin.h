#pragma once
// The Zemlin tableau of a graph: its diffractogram untilted in the centre and at a ring of beam
// tilts around it, with the tilt and the number of tilted tiles to choose, redrawn whenever the
// graph is, with Save, Copy and Print of the whole tableau as one picture. It belongs to its
// graph and closes with it.

#include "AppMenu.h"
#include "ThonInputs.h"

#include <QImage>
#include <QMainWindow>

class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace aberly {

class PlotCanvas;
class frmOrigin;

class frmZemlin : public QMainWindow {
    Q_OBJECT
public:
    explicit frmZemlin(frmOrigin* graph);

    // Takes the graph's current parameters and redraws.
    void follow();
    void setTilt(double mrad);
    void setCount(int count);
    double tilt() const;
    int count() const;

    const QImage& picture() const { return m_picture; }
    const ThonInputs& inputs() const { return m_inputs; }
    int tileSize() const { return m_tileSize; }
    PlotCanvas* canvas() const { return m_canvas; }
    QLabel* caption() const { return m_caption; }

    void save();
    void copyToClipboard();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenu();
    void buildControls();
    void render();

    frmOrigin* m_graph;
    AppMenu m_menu;
    PlotCanvas* m_canvas = nullptr;
    QLabel* m_caption = nullptr;
    QDoubleSpinBox* m_tilt = nullptr;
    QComboBox* m_count = nullptr;
    ThonInputs m_inputs;
    QString m_unit;
    QImage m_picture;
    int m_tileSize = 0;
};

} // namespace aberly
