#pragma once
// The 2D view of a graph: the Thon rings of the graph's parameters as a diffractogram shows
// them, redrawn whenever the graph is, with Save, Copy and Print. It belongs to its graph and
// closes with it.

#include "AppMenu.h"
#include "ThonPicture.h"

#include <QMainWindow>

class QAction;
class QLabel;

namespace aberly {

class PlotCanvas;
class frmOrigin;

class frmThon2D : public QMainWindow {
    Q_OBJECT
public:
    explicit frmThon2D(frmOrigin* graph);

    // Takes the graph's current parameters and redraws.
    void follow();
    void setMode(ThonMode mode);
    ThonMode mode() const { return m_mode; }

    const QImage& picture() const { return m_picture; }
    const ThonInputs& inputs() const { return m_inputs; }
    PlotCanvas* canvas() const { return m_canvas; }
    QLabel* scaleLabel() const { return m_scale; }
    QLabel* readout() const { return m_readout; }
    // The note under the picture when the lens has odd aberrations; hidden otherwise.
    QLabel* oddAberrationNote() const { return m_oddNote; }

    void save();
    void copyToClipboard();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenu();
    void render();
    void showReadout(QPoint position);

    frmOrigin* m_graph;
    AppMenu m_menu;
    PlotCanvas* m_canvas = nullptr;
    QLabel* m_scale = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_oddNote = nullptr;
    bool m_oddNoteShown = false;
    QAction* m_ctfItem = nullptr;
    QAction* m_powerItem = nullptr;
    ThonInputs m_inputs;
    QString m_unit;
    ThonMode m_mode = ThonMode::Power;
    QImage m_picture;
};

} // namespace aberly
