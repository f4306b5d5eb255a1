#pragma once
// A picture window: shows one picture file at its own size (with scroll bars when the picture
// is larger than the screen), prints it and closes like every window.

#include "AppMenu.h"

#include <QImage>
#include <QMainWindow>

class QScrollArea;

namespace aberly {

class PlotCanvas;

class PictureWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PictureWindow(QWidget* parent = nullptr);

    // Sizes the window to the picture, or its frame to the screen's available area when the picture
    // is larger, and shows it.
    void showPicture(const QImage& picture);
    const QImage& picture() const;
    QScrollArea* scrollArea() const { return m_scroll; }

    // Asks for a picture file when path is empty, reads it and shows it in a new picture window.
    // Returns the window, or null when cancelled or the file can't be read (after a message).
    static PictureWindow* LoadImage(QWidget* parent, const QString& path, const QString& folder);

protected:
    bool event(QEvent* event) override;

private:
    void fitToScreen();

    AppMenu m_menu;
    QScrollArea* m_scroll;
    PlotCanvas* m_pic;
    bool m_frameKnown = false;
};

} // namespace aberly
