#pragma once
// The View menu's choice of how a graph window's curves take chi: the azimuthal mean (the
// default) or the direction at an azimuth theta that a small dialog asks for.

#include <QObject>

class QAction;
class QMenu;

namespace aberly {

class GraphWindow;

class CurveDirectionMenu : public QObject {
    Q_OBJECT
public:
    // Adds the items to view; they act on graph's display state and redraw it.
    CurveDirectionMenu(GraphWindow* graph, QMenu* view);

    // Shows the graph's curves along the direction at thetaDeg (degrees), or as the mean.
    void showAlong(double thetaDeg);
    void showMean();

private:
    void askDirection();
    void showChoice();

    GraphWindow* m_graph;
    QAction* m_mean = nullptr;
    QAction* m_direction = nullptr;
};

} // namespace aberly
