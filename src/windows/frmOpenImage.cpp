#include "frmOpenImage.h"

#include "FileDialogs.h"
#include "FileTypes.h"
#include "MsgBoxEx.h"
#include "PlotCanvas.h"
#include "Printing.h"
#include "ReadProblem.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMenuBar>

frmOpenImage::frmOpenImage(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    m_pic = new PlotCanvas(this);
    m_pic->setObjectName(QStringLiteral("pic"));
    setCentralWidget(m_pic);
    for (const char* off : {"FileOpen", "FileLoadImage", "FileClose", "FileSave", "FileSaveAs",
                            "EditCopy", "EditCut", "EditPaste", "EditClear", "EditPreferences"})
        m_menu.setEnabled(QString::fromUtf8(off), false);
    m_menu.addHandler(QStringLiteral("FilePrint"), [this] { Psetup(picture(), this); });
    m_menu.addHandler(QStringLiteral("FilePageSetup"), [this] { showPageSetup(this); });
    m_menu.install(this);
    resize(292, 199);
}

const QImage& frmOpenImage::picture() const {
    return m_pic->backdrop();
}

void frmOpenImage::CreateImagefrm(const QImage& picture) {
    m_pic->setBackdrop(picture);
    m_pic->setFixedSize(picture.size());
    setFixedSize(picture.width(), picture.height() + menuBar()->sizeHint().height());
    show();
}

frmOpenImage* frmOpenImage::LoadImage(QWidget* parent, const QString& chosen,
                                      const QString& folder) {
    QString path = chosen;
    if (path.isEmpty()) {
        path =
            askOpenFile(parent, QStringLiteral("Open Picture"), folder,
                        {FileTypes::Bitmap().dialogFilter(),
                         QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.gif)")});
        if (path.isEmpty())
            return nullptr;
    }
    if (const QString why = whyUnreadable(path, QStringLiteral("picture")); !why.isEmpty()) {
        showMessage(parent, QStringLiteral("Can't open %1.").arg(why));
        return nullptr;
    }
    QImageReader reader(path);
    reader.setAllocationLimit(256); // MB: refuse absurd picture sizes instead of exhausting memory
    const QImage picture = reader.read();
    if (picture.isNull()) {
        showMessage(parent, QStringLiteral("Can't show %1 as a picture: %2.")
                                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                     reader.errorString()));
        return nullptr;
    }
    auto* window = new frmOpenImage;
    window->CreateImagefrm(picture);
    return window;
}
