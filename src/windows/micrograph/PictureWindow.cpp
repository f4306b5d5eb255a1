/*
 * Shows one image file in a scrolling canvas, with a menu in which only Close, Print and Page
 * Setup act. LoadImage takes a path or asks for one, checks the file, reads it with a memory cap
 * and passes the image to a new window's showPicture. showPicture fixes the canvas to the image
 * size, creates the native window, sizes the window with fitToScreen and shows it. Frame margins
 * are known only after showing, so event() runs fitToScreen once more at the first move, resize or
 * activation that brings non-null margins.
 */
#include "PictureWindow.h"

#include "FileDialogs.h"
#include "FileTypes.h"
#include "MsgBoxEx.h"
#include "PlotCanvas.h"
#include "Printing.h"
#include "ReadProblem.h"
#include "ScreenPlacement.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMenuBar>
#include <QScrollArea>
#include <QWindow>

namespace aberly {

PictureWindow::PictureWindow(QWidget* parent) : QMainWindow(parent) {
    // Closing frees the window, so a pointer returned by LoadImage is no longer valid after the
    // user closes it.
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
    for (MenuItem off : {MenuItem::Open, MenuItem::LoadImage, MenuItem::OpenMicrograph,
                         MenuItem::OpenResults, MenuItem::Save, MenuItem::SaveAs, MenuItem::Copy,
                         MenuItem::Cut, MenuItem::Paste, MenuItem::Clear, MenuItem::Preferences})
        m_menu.setEnabled(off, false);
    m_menu.addHandler(MenuItem::Close, [this] { close(); });
    m_menu.addHandler(MenuItem::Print, [this] { printPicture(picture(), this); });
    m_menu.addHandler(MenuItem::PageSetup, [this] { showPageSetup(this); });
    m_menu.install(this);
    // Size until a picture is shown; showPicture replaces it with a fixed size.
    resize(292, 199);
}

const QImage& PictureWindow::picture() const {
    return m_pic->backdrop();
}

void PictureWindow::showPicture(const QImage& picture) {
    m_pic->setBackdrop(picture);
    m_pic->setFixedSize(picture.size());
    // The native window is created before fitToScreen so that it has a window handle to measure
    // the frame from.
    create();
    fitToScreen();
    show();
}

void PictureWindow::fitToScreen() {
    // A picture larger than the screen gets a window whose frame fits the available area, and
    // scroll bars.
    const QSize wanted(m_pic->width(), m_pic->height() + menuBar()->sizeHint().height());
    const QMargins frame = frameMarginsOf(this);
    // The screen is the one under the window's centre once it is visible, before that the one at
    // its position.
    const QRect available = availableAreaAt(isVisible() ? frameGeometry().center() : pos());
    const QSize room =
        available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // boundedTo takes the smaller value in each dimension: a 3000×622 request in 1900×1000 of room
    // becomes 1900×622, and the scroll area adds scroll bars inside that size.
    setFixedSize(wanted.boundedTo(room));
    // The window is moved only when it was cut down: it keeps its own top-left once visible, and
    // starts at the available area's top-left before.
    if (wanted.width() > room.width() || wanted.height() > room.height())
        placeInsideScreen(this, isVisible() ? geometry().topLeft() : available.topLeft());
}

bool PictureWindow::event(QEvent* event) {
    // A deferred delete destroys the window inside the base class's handler: nothing of it may
    // be touched afterwards.
    if (event->type() == QEvent::DeferredDelete)
        return QMainWindow::event(event);
    const bool handled = QMainWindow::event(event);
    // The window system tells the frame only once the window is shown; the fit is checked
    // again then.
    if (!m_frameKnown && isVisible() && windowHandle() &&
        !windowHandle()->frameMargins().isNull() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::WindowActivate)) {
        m_frameKnown = true;
        fitToScreen();
    }
    return handled;
}

PictureWindow* PictureWindow::LoadImage(QWidget* parent, const QString& chosen,
                                        const QString& folder) {
    QString path = chosen;
    // An empty path opens the file dialog; cancelling it returns null without a message.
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
    auto* window = new PictureWindow;
    window->showPicture(picture);
    return window;
}

} // namespace aberly
