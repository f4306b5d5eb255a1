#pragma once
// The window shell of a view that follows a graph (its 2D view, its Zemlin tableau): one picture
// on a ground of its own, redrawn whenever the document says the graph was drawn from new values,
// placed beside the graph and closing with it, with Save, Copy and Print of the picture (labelled
// with what it shows). It also
// lends the graph window the File and Edit handlers every picture window shares.

#include "AppMenu.h"
#include "ThonInputs.h"

#include <QImage>
#include <QMainWindow>

#include <functional>

class QColor;
class QMenuBar;

namespace aberly {

class PlotCanvas;
class GraphWindow;

class GraphViewWindow : public QMainWindow {
    Q_OBJECT
public:
    // Takes the graph's current parameters and redraws.
    void follow();

    const QImage& picture() const { return m_picture; }
    const ThonInputs& inputs() const { return m_inputs; }
    PlotCanvas* canvas() const { return m_canvas; }

    // What the saved, copied and printed picture says beneath it: the window's title, then the
    // view's own lines.
    virtual QStringList pictureLabel() const;
    // The picture as Save, Copy and Print give it: with the lines of pictureLabel() beneath.
    QImage labelledPicture() const;
    void save();
    void copyToClipboard();

    // Installs menu on window: the items a picture window can't serve disabled, Close, Save,
    // Save As, Page Setup, Print (of picture()) and Copy handled; returns the menu bar.
    static QMenuBar* installPictureMenu(AppMenu& menu, QMainWindow* window,
                                        const std::function<void()>& save,
                                        const std::function<void()>& copy,
                                        const std::function<const QImage&()>& picture);

protected:
    // A window of graph's, named name, its canvas (named canvasName) on a ground of that colour.
    GraphViewWindow(GraphWindow* graph, const QString& name, const QString& canvasName,
                    const QColor& ground);

    // Builds the menu bar (the view's own menus go after it) and returns it.
    QMenuBar* installMenu();
    // Sizes the window to a square of side initialSide (minSide at least, less where the screen
    // is lower) below its menu and tool bars, beside the graph and on its screen, then follows
    // the graph. The last step of a view's construction.
    void placeBesideGraph(int initialSide, int minSide);
    // A square of that side centred in area.
    static QRect centredSquare(QSize area, int side);
    // Keeps picture as the one shown, saved, copied and printed, and shows it on the canvas.
    void setPicture(QImage picture);

    // The window's title for the graph's title.
    virtual QString titleFor(const QString& graphTitle) const = 0;
    // Called by follow() when the inputs are new, before render().
    virtual void inputsTaken() {}
    // Makes the picture for the window's present size and shows it.
    virtual void render() = 0;

    void resizeEvent(QResizeEvent* event) override;

    GraphWindow* graph() const { return m_graph; }
    const QString& unit() const { return m_unit; }

private:
    GraphWindow* m_graph;
    AppMenu m_menu;
    PlotCanvas* m_canvas = nullptr;
    ThonInputs m_inputs;
    QString m_unit;
    QImage m_picture;
    QImage m_printed; // the labelled picture while it prints
};

} // namespace aberly
