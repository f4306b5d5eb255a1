#pragma once
// A picture window: shows one picture file at its own size and prints it.

#include "AppMenu.h"

#include <QImage>
#include <QMainWindow>

class PlotCanvas;

class frmOpenImage : public QMainWindow {
    Q_OBJECT
public:
    explicit frmOpenImage(QWidget* parent = nullptr);

    // Sizes the window to the picture and shows it.
    void CreateImagefrm(const QImage& picture);
    const QImage& picture() const;

    // Asks for a picture file when path is empty, reads it and shows it in a new picture window.
    // Returns the window, or null when cancelled or the file can't be read (after a message).
    static frmOpenImage* LoadImage(QWidget* parent, const QString& path, const QString& folder);

private:
    AppMenu m_menu;
    PlotCanvas* m_pic;
};
