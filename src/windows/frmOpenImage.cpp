/*
 * Shows one picture file in a window sized to that picture. LoadImage gets a path, asking for one
 * when none is given. It checks that the file can be read, decodes it under a memory cap and
 * passes the picture to a new window's CreateImagefrm. That method fits the window to the picture
 * plus its menu bar, or to the screen's available area when the picture is larger, with the canvas
 * scrolling inside. Only print and page setup stay active in this window's menu.
 */
#include "frmOpenImage.h"

#include "FileDialogs.h"
#include "FileTypes.h"
#include "MsgBoxEx.h"
#include "PlotCanvas.h"
#include "Printing.h"
#include "ReadProblem.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>

namespace aberly {

// Deletes itself when closed, so a window that LoadImage returns lives only until the user closes
// it. The canvas sits inside a scroll area, so a window shrunk to the screen scrolls over a
// picture that stays at full size.
frmOpenImage::frmOpenImage(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Untitled"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_pic = new PlotCanvas;
    m_pic->setObjectName(QStringLiteral("pic"));
    m_scroll->setWidget(m_pic);
    setCentralWidget(m_scroll);
    for (const char* off :
         {"FileOpen", "FileLoadImage", "FileOpenMicrograph", "FileClose", "FileSave", "FileSaveAs",
          "EditCopy", "EditCut", "EditPaste", "EditClear", "EditPreferences"})
        m_menu.setEnabled(QString::fromUtf8(off), false);
    m_menu.addHandler(QStringLiteral("FilePrint"), [this] { Psetup(picture(), this); });
    m_menu.addHandler(QStringLiteral("FilePageSetup"), [this] { showPageSetup(this); });
    m_menu.install(this);
    // A first size only; CreateImagefrm replaces it with a fixed one.
    resize(292, 199);
}

const QImage& frmOpenImage::picture() const {
    return m_pic->backdrop();
}

void frmOpenImage::CreateImagefrm(const QImage& picture) {
    m_pic->setBackdrop(picture);
    m_pic->setFixedSize(picture.size());
    const int menu = menuBar()->sizeHint().height();
    // Example: an 800 by 600 picture under a 22-pixel menu bar asks for 800 by 622.
    QSize size(picture.width(), picture.height() + menu);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A picture larger than the screen gets a window that fits, and scroll bars.
        const QRect available = screen->availableGeometry();
        // The frame the window system puts around this window; before the window is first
        // shown some window systems know it only for the program's other windows.
        create();
        QMargins frame = windowHandle()->frameMargins();
        if (frame.isNull() && QGuiApplication::focusWindow())
            frame = QGuiApplication::focusWindow()->frameMargins();
        // Example: a 1920 by 1040 available area with margins of 1 left, 1 right, 30 top and 1
        // bottom leaves 1918 by 1009 for the window.
        const QSize room =
            available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        if (size.width() > room.width() || size.height() > room.height()) {
            // Each side is cut on its own, so a wide but short picture keeps its full height.
            size = size.boundedTo(room);
            move(available.topLeft()); // the frame's corner
        }
    }
    // Fixed, so the user can't resize the window away from the picture's size.
    setFixedSize(size);
    show();
}

frmOpenImage* frmOpenImage::LoadImage(QWidget* parent, const QString& chosen,
                                      const QString& folder) {
    QString path = chosen;
    if (path.isEmpty()) {
        path = askOpenFile(parent, tr("Open Picture"), folder,
                           {FileTypes::Bitmap().dialogFilter(),
                            tr("Pictures (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.gif)")});
        if (path.isEmpty())
            return nullptr;
    }
    if (const QString why = whyUnreadable(path, tr("picture")); !why.isEmpty()) {
        showMessage(parent, tr("Can't open %1.").arg(why));
        return nullptr;
    }
    QImageReader reader(path);
    reader.setAllocationLimit(256); // MB: refuse absurd picture sizes instead of exhausting memory
    const QImage picture = reader.read();
    if (picture.isNull()) {
        showMessage(parent, tr("Can't show %1 as a picture: %2.")
                                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                     reader.errorString()));
        return nullptr;
    }
    // No parent, so the window stands alone; it deletes itself on close.
    auto* window = new frmOpenImage;
    window->CreateImagefrm(picture);
    return window;
}

} // namespace aberly
