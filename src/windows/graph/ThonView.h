#pragma once
// The 2D view of a graph: the Thon rings of the graph's parameters as a diffractogram shows
// them, redrawn whenever the graph is, with Save, Copy and Print (labelled with what it shows and
// its range). It belongs to its graph and closes with it.

#include "GraphViewWindow.h"
#include "ThonPicture.h"

class QAction;
class QLabel;

namespace aberly {

class ThonView : public GraphViewWindow {
    Q_OBJECT
public:
    explicit ThonView(GraphWindow* graph);

    void setMode(ThonMode mode);
    ThonMode mode() const { return m_mode; }

    QLabel* scaleLabel() const { return m_scale; }
    QLabel* readout() const { return m_readout; }
    // The note under the picture when the lens has odd aberrations; hidden otherwise.
    QLabel* oddAberrationNote() const { return m_oddNote; }

    QStringList pictureLabel() const override;

protected:
    QString titleFor(const QString& graphTitle) const override;
    void inputsTaken() override;
    void render() override;

private:
    void buildMenu();
    void showReadout(QPoint position);

    QLabel* m_scale = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_oddNote = nullptr;
    bool m_oddNoteShown = false;
    QAction* m_ctfItem = nullptr;
    QAction* m_powerItem = nullptr;
    ThonMode m_mode = ThonMode::Power;
};

} // namespace aberly
