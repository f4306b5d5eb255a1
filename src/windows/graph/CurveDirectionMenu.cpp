/*
 * Adds two checkable View items that switch a graph window's curves between the azimuthal mean and
 * one chosen direction. Both items write to a copy of the graph's record and redraw through
 * drawValues(). showChoice() then sets the check marks and the Direction item's text from the
 * record.
 */
#include "CurveDirectionMenu.h"

#include "GraphWindow.h"
#include "TextFormat.h"

#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>

namespace aberly {

CurveDirectionMenu::CurveDirectionMenu(GraphWindow* graph, QMenu* view)
    : QObject(graph), m_graph(graph) {
    view->addSeparator();
    // Because the group is exclusive, only one of the two items is checked at a time.
    auto* group = new QActionGroup(this);
    m_mean = view->addAction(tr("Azimuthal Mean"));
    m_mean->setObjectName(QStringLiteral("ViewAzimuthalMean"));
    m_mean->setToolTip(tr("The curves take the round aberrations alone (the mean over every "
                          "direction)"));
    m_direction = view->addAction(tr("Direction..."));
    m_direction->setObjectName(QStringLiteral("ViewDirection"));
    m_direction->setToolTip(tr("The curves along one direction at an azimuth you give, with "
                               "every aberration"));
    for (QAction* a : {m_mean, m_direction}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    connect(m_mean, &QAction::triggered, this, &CurveDirectionMenu::showMean);
    connect(m_direction, &QAction::triggered, this, &CurveDirectionMenu::askDirection);
    // The first check marks come from the record the graph already has.
    showChoice();
}

void CurveDirectionMenu::askDirection() {
    bool ok = false;
    const double theta = QInputDialog::getDouble(
        m_graph, tr("Direction"),
        tr("Azimuth %1 of the direction, in degrees from kx towards ky:").arg(QChar(0x03B8)),
        m_graph->record().curveAzimuthDeg, -360, 360, 3, &ok);
    if (ok)
        showAlong(theta);
    else
        showChoice();
}

void CurveDirectionMenu::showAlong(double thetaDeg) {
    PlotParameters p = m_graph->record();
    p.curvesAlongAzimuth = true;
    p.curveAzimuthDeg = thetaDeg;
    m_graph->drawValues(p);
    // Reads the record again after the redraw, so the items show what the graph now holds.
    showChoice();
}

void CurveDirectionMenu::showMean() {
    PlotParameters p = m_graph->record();
    p.curvesAlongAzimuth = false;
    m_graph->drawValues(p);
    showChoice();
}

void CurveDirectionMenu::showChoice() {
    const PlotParameters& p = m_graph->record();
    const bool along = p.curvesAlongAzimuth;
    m_mean->setChecked(!along);
    m_direction->setChecked(along);
    // Example: an azimuth of 30 reads "Direction (30 deg)...".
    m_direction->setText(along ? tr("Direction (%1 deg)...").arg(Str(p.curveAzimuthDeg))
                               : tr("Direction..."));
}

} // namespace aberly
