/*
 * A 2D window tied to one graph window. It shows a square picture computed from that graph's P and
 * defocus sign, in CTF or power spectrum mode, with a scale label, a hover readout and a note when
 * thonOddAberrationNote returns text. follow() reads the graph again each time the graph emits
 * drawn. render() rebuilds the picture after every follow, mode change and resize.
 */
#include "frmThon2D.h"

#include "ExportPicture.h"
#include "PlotCanvas.h"
#include "Printing.h"
#include "ReadoutPlacement.h"
#include "frmCTFmain.h"
#include "frmOrigin.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

// The preferred side in pixels before the screen's height is checked.
constexpr int kInitialSide = 512;
// The gap in pixels between the graph's frame and this window.
constexpr int kGap = 8;

} // namespace

// The graph is the parent but Qt::Window makes this a separate top-level window. As a child of the
// graph it is still deleted along with the graph.
frmThon2D::frmThon2D(frmOrigin* graph) : QMainWindow(graph, Qt::Window), m_graph(graph) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmThon2D"));
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, Qt::black);
    central->setPalette(pal);
    setCentralWidget(central);
    m_canvas = new PlotCanvas(central);
    m_canvas->setObjectName(QStringLiteral("picThon"));
    m_scale = new QLabel(m_canvas);
    m_scale->setObjectName(QStringLiteral("lblScale"));
    m_scale->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_scale->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0,0,0,150); padding: 1px 3px; }"));
    m_readout = new QLabel(central);
    m_readout->setObjectName(QStringLiteral("lblReadout"));
    m_readout->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_readout->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255,255,255,230); border: 1px solid #888; padding: 2px; }"));
    m_readout->hide();
    m_oddNote = new QLabel(central);
    m_oddNote->setObjectName(QStringLiteral("lblOddAberrations"));
    m_oddNote->setWordWrap(true);
    m_oddNote->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #303030; padding: 3px 5px; }"));
    m_oddNote->hide();
    connect(m_canvas, &PlotCanvas::mouseMovedTo, this, &frmThon2D::showReadout);
    connect(m_canvas, &PlotCanvas::mouseLeft, m_readout, &QWidget::hide);
    connect(graph, &frmOrigin::drawn, this, &frmThon2D::follow);
    buildMenu();

    // Square, beside the graph, kept on the graph's screen.
    const QRect screen = graph->screen() ? graph->screen()->availableGeometry() : QRect();
    const int bar = menuBar()->sizeHint().height();
    int side = kInitialSide;
    if (screen.isValid())
        side = std::max(kThonMinSize, std::min(side, screen.height() - bar - 60));
    resize(side, side + bar);
    // The frame is not known before the window is shown; the graph's serves as its measure.
    const QSize frame = graph->frameGeometry().size() - graph->size() + size();
    // The window is placed right of the graph's frame by kGap with the same top. Each coordinate
    // is then clamped so the whole frame stays on screen, and the left or top edge wins when the
    // window is larger than the screen.
    QPoint at(graph->frameGeometry().right() + 1 + kGap, graph->frameGeometry().top());
    if (screen.isValid()) {
        at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - frame.width())));
        at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - frame.height())));
    }
    move(at);
    // Draws the first picture before the window is shown.
    follow();
}

void frmThon2D::buildMenu() {
    for (const char* off : {"FileOpen", "FileLoadImage", "FileOpenMicrograph", "FileOpenResults", "EditCut",
                            "EditPaste", "EditClear", "EditPreferences"})
        m_menu.setEnabled(QString::fromUtf8(off), false);
    m_menu.addHandler(QStringLiteral("FileClose"), [this] { close(); });
    m_menu.addHandler(QStringLiteral("FileSave"), [this] { save(); });
    m_menu.addHandler(QStringLiteral("FileSaveas"), [this] { save(); });
    m_menu.addHandler(QStringLiteral("FilePageSetup"), [this] { showPageSetup(this); });
    m_menu.addHandler(QStringLiteral("FilePrint"), [this] { Psetup(m_picture, this); });
    m_menu.addHandler(QStringLiteral("EditCopy"), [this] { copyToClipboard(); });
    m_menu.addHandler(QStringLiteral("EditPreferences"), [] {});
    QMenu* view =
        AppMenu::insertMenu(m_menu.install(this), QStringLiteral("ViewMenu"), tr("&View"));
    // The group makes the two modes exclusive, and Power Spectrum starts checked.
    auto* modes = new QActionGroup(view);
    m_ctfItem = view->addAction(tr("CTF"));
    m_ctfItem->setObjectName(QStringLiteral("ViewCTF"));
    m_powerItem = view->addAction(tr("Power Spectrum"));
    m_powerItem->setObjectName(QStringLiteral("ViewPowerSpectrum"));
    for (QAction* item : {m_ctfItem, m_powerItem}) {
        item->setCheckable(true);
        modes->addAction(item);
    }
    m_powerItem->setChecked(true);
    connect(m_ctfItem, &QAction::triggered, this, [this] { setMode(ThonMode::Ctf); });
    connect(m_powerItem, &QAction::triggered, this, [this] { setMode(ThonMode::Power); });
}

// Reads the graph's values and defocus sign afresh. The scale and readout use Å or nm according to
// the graph's units.
void frmThon2D::follow() {
    m_inputs = thonInputs(m_graph->P, m_graph->mainWindow()->GetDefocusSign());
    m_unit = m_graph->P.units.angstrom ? QStringLiteral("A") : QStringLiteral("nm");
    setWindowTitle(tr("%1 2D").arg(m_graph->windowTitle()));
    const QString note = thonOddAberrationNote(m_inputs);
    m_oddNote->setText(note);
    m_oddNoteShown = !note.isEmpty();
    m_oddNote->setVisible(m_oddNoteShown);
    render();
}

void frmThon2D::setMode(ThonMode mode) {
    m_mode = mode;
    (mode == ThonMode::Ctf ? m_ctfItem : m_powerItem)->setChecked(true);
    render();
}

// Example: a 512 by 512 area whose note needs 40 pixels leaves 512 by 472 above it. The canvas is
// then 472 square at x 20, and on a device pixel ratio of 2 the picture is computed at 944, inside
// kThonMinSize to kThonMaxSize.
void frmThon2D::render() {
    // The picture fills the largest centred square above the note (when there is one), one
    // picture pixel per device pixel.
    QSize area = centralWidget()->size();
    if (m_oddNoteShown) {
        // The note takes at most half the height, so some picture always remains.
        const int height = std::min(m_oddNote->heightForWidth(area.width()), area.height() / 2);
        m_oddNote->setGeometry(0, area.height() - height, area.width(), height);
        area.setHeight(area.height() - height);
    }
    const int side = std::max(1, std::min(area.width(), area.height()));
    m_canvas->setGeometry((area.width() - side) / 2, (area.height() - side) / 2, side, side);
    const int n =
        std::clamp(int(std::lround(side * devicePixelRatioF())), kThonMinSize, kThonMaxSize);
    m_picture = thonPicture(m_inputs, n, m_mode);
    m_canvas->setBackdrop(m_picture);
    m_scale->setText(thonScaleLabel(m_inputs.range, m_unit));
    m_scale->adjustSize();
    // The scale label sits in the canvas's bottom-left corner, inset by 4 pixels.
    m_scale->move(4, side - m_scale->height() - 4);
}

void frmThon2D::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    render();
}

void frmThon2D::save() {
    ExportPicture(this, m_picture, windowTitle(), m_graph->mainWindow()->dataFolder());
}

void frmThon2D::copyToClipboard() {
    QGuiApplication::clipboard()->setImage(m_picture);
}

// The position comes in canvas coordinates and is shifted by the canvas's place, since the readout
// label belongs to the central widget.
void frmThon2D::showReadout(QPoint position) {
    // Beside the cursor, kept inside the window.
    showReadoutBeside(m_readout, thonReadout(m_inputs.range, m_unit, m_canvas->width(), position),
                      m_canvas->pos() + position, centralWidget()->size());
}

} // namespace aberly
