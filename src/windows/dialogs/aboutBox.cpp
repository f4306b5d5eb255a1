/*
 * Builds the About window: a fixed 362 by 186 white tool window with the logo, the name, the short
 * version, the long version's tail and an OK button. showAbout keeps a single window in a static
 * QPointer. Because the window deletes itself on close, the pointer becomes null then, and the
 * next call builds a new window.
 */
#include "aboutBox.h"

#include "AppMenu.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace aberly {

namespace {

// Paints the logo centred, its white pixels transparent.
class LogoCanvas : public QWidget {
public:
    // If the resource can't be loaded, m_logo stays null and nothing is painted. The white mask
    // lets the dialog's white background show through.
    explicit LogoCanvas(QWidget* parent) : QWidget(parent) {
        const QImage logo(QStringLiteral(":/aberly/LOGOLumora.bmp"));
        if (!logo.isNull()) {
            m_logo = QPixmap::fromImage(logo);
            m_logo.setMask(m_logo.createMaskFromColor(Qt::white));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_logo.isNull())
            return;
        QPainter p(this);
        p.drawPixmap((width() - m_logo.width()) / 2, (height() - m_logo.height()) / 2, m_logo);
    }

private:
    QPixmap m_logo;
};

QLabel* text(QWidget* parent, const char* name, const QString& t, QRect r, Qt::Alignment a,
             int px) {
    auto* l = new QLabel(t, parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(r);
    l->setAlignment(a);
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    return l;
}

} // namespace

QString aboutBox::longVersion() {
    return tr("Aberly %1, contrast transfer functions for TEM")
        .arg(QCoreApplication::applicationVersion());
}

// Returns the text after the first ", ", so "Aberly %1, contrast transfer functions for TEM" gives
// "contrast transfer functions for TEM".
QString aboutBox::longVersionTail(const QString& longVersion) {
    const int comma = longVersion.indexOf(QStringLiteral(", "));
    return comma < 0 ? longVersion.mid(1) : longVersion.mid(comma + 2);
}

aboutBox::aboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    AppMenu::addCloseShortcut(this);
    setWindowTitle(tr("About Aberly"));
    // A tool window with only a title and a close button, no minimise or maximise.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(362, 186);
    auto* logo = new LogoCanvas(this);
    logo->setObjectName(QStringLiteral("Canvas1"));
    logo->setGeometry(12, 12, 205, 60);
    text(this, "StaticText1", QStringLiteral("Aberly"), {222, 8, 128, 32},
         Qt::AlignRight | Qt::AlignVCenter, 26);
    text(this, "ShortVersion", QCoreApplication::applicationVersion(), {250, 50, 100, 18},
         Qt::AlignRight | Qt::AlignVCenter, 12);
    auto* tail = text(this, "LongVersion", longVersionTail(longVersion()), {200, 80, 150, 48},
                      Qt::AlignLeft | Qt::AlignTop, 12);
    tail->setWordWrap(true);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Separator1"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(12, 137, 338, 4);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("PushButton1"));
    ok->setGeometry(279, 150, 71, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // rect() already has the fixed size, so the window's centre lands on the primary screen's
    // centre.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// A second call brings the open window forward rather than opening another; the window is shown
// without modality.
aboutBox* aboutBox::showAbout() {
    static QPointer<aboutBox> box;
    if (!box)
        box = new aboutBox;
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

} // namespace aberly
