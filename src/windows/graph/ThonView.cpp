/*
 * Draws a graph's inputs as a square 2D picture in one of two modes, chosen from a View menu, with
 * a range label over its lower left corner, a note under it when thonOddAberrationNote gives one,
 * and a readout that follows the pointer. inputsTaken decides whether the note is shown. render
 * then lays out the note, the square canvas and the scale label from the window's current size,
 * and draws the picture at the device's pixel count. pictureLabel adds the mode, the range and the
 * note to the base class's lines.
 */
#include "ThonView.h"

#include "PlotCanvas.h"
#include "ReadoutPlacement.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

// The side, in logical pixels, passed with kThonMinSize to placeBesideGraph when the window is
// first placed.
constexpr int kInitialSide = 512;

} // namespace

ThonView::ThonView(GraphWindow* graph)
    : GraphViewWindow(graph, QStringLiteral("ThonView"), QStringLiteral("picThon"), Qt::black) {
    // A child of the canvas, so its position is measured from the picture's corner and it moves
    // with it. It is transparent to the mouse, so the pointer over it still reaches the canvas's
    // move and leave signals.
    m_scale = new QLabel(canvas());
    m_scale->setObjectName(QStringLiteral("lblScale"));
    m_scale->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_scale->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0,0,0,150); padding: 1px 3px; }"));
    // A child of the central widget rather than the canvas, so the readout can reach past the
    // picture into the rest of the window.
    m_readout = new QLabel(centralWidget());
    m_readout->setObjectName(QStringLiteral("lblReadout"));
    m_readout->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_readout->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255,255,255,230); border: 1px solid #888; padding: 2px; }"));
    m_readout->hide();
    m_oddNote = new QLabel(centralWidget());
    m_oddNote->setObjectName(QStringLiteral("lblOddAberrations"));
    m_oddNote->setWordWrap(true);
    m_oddNote->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #303030; padding: 3px 5px; }"));
    m_oddNote->hide();
    connect(canvas(), &PlotCanvas::mouseMovedTo, this, &ThonView::showReadout);
    connect(canvas(), &PlotCanvas::mouseLeft, m_readout, &QWidget::hide);
    buildMenu();
    placeBesideGraph(kInitialSide, kThonMinSize);
}

void ThonView::buildMenu() {
    QMenu* view = AppMenu::insertMenu(installMenu(), QStringLiteral("ViewMenu"), tr("&View"));
    // A QActionGroup is exclusive by default, so checking one mode unchecks the other.
    auto* modes = new QActionGroup(view);
    m_ctfItem = view->addAction(tr("CTF"));
    m_ctfItem->setObjectName(QStringLiteral("ViewCTF"));
    m_powerItem = view->addAction(tr("Power Spectrum"));
    m_powerItem->setObjectName(QStringLiteral("ViewPowerSpectrum"));
    for (QAction* item : {m_ctfItem, m_powerItem}) {
        item->setCheckable(true);
        modes->addAction(item);
    }
    // Matches the initial value of m_mode, Power.
    m_powerItem->setChecked(true);
    connect(m_ctfItem, &QAction::triggered, this, [this] { setMode(ThonMode::Ctf); });
    connect(m_powerItem, &QAction::triggered, this, [this] { setMode(ThonMode::Power); });
}

QString ThonView::titleFor(const QString& graphTitle) const {
    return tr("%1 2D").arg(graphTitle);
}

QStringList ThonView::pictureLabel() const {
    QStringList lines = GraphViewWindow::pictureLabel();
    lines << tr("%1, %2")
                 .arg(m_mode == ThonMode::Ctf ? tr("CTF") : tr("Power spectrum"))
                 .arg(thonScaleLabel(inputs().range, unit()));
    // Tested through m_oddNoteShown rather than isVisible, which is false for every child while
    // the window itself is hidden.
    if (m_oddNoteShown)
        lines << m_oddNote->text();
    return lines;
}

void ThonView::inputsTaken() {
    const QString note = thonOddAberrationNote(inputs());
    m_oddNote->setText(note);
    m_oddNoteShown = !note.isEmpty();
    m_oddNote->setVisible(m_oddNoteShown);
}

void ThonView::setMode(ThonMode mode) {
    m_mode = mode;
    (mode == ThonMode::Ctf ? m_ctfItem : m_powerItem)->setChecked(true);
    render();
}

void ThonView::render() {
    // The picture fills the largest centred square above the note (when there is one), one
    // picture pixel per device pixel.
    QSize area = centralWidget()->size();
    if (m_oddNoteShown) {
        // The note gets the height its wrapped text needs at full width, but never more than half
        // the area. For a 600 × 500 area and a note needing 80, the note covers y 420 to 500, and
        // the picture gets a 600 × 420 area, so a 420 square.
        const int height = std::min(m_oddNote->heightForWidth(area.width()), area.height() / 2);
        m_oddNote->setGeometry(0, area.height() - height, area.width(), height);
        area.setHeight(area.height() - height);
    }
    // Kept at least 1, so a collapsed window still gives a non-empty square.
    const int side = std::max(1, std::min(area.width(), area.height()));
    canvas()->setGeometry(centredSquare(area, side));
    const int n =
        std::clamp(int(std::lround(side * devicePixelRatioF())), kThonMinSize, kThonMaxSize);
    setPicture(thonPicture(inputs(), n, m_mode));
    m_scale->setText(thonScaleLabel(inputs().range, unit()));
    m_scale->adjustSize();
    // Places the label at the canvas's bottom left, 4 pixels in from each edge, using the label's
    // size after adjustSize.
    m_scale->move(4, side - m_scale->height() - 4);
}

void ThonView::showReadout(QPoint position) {
    // Beside the cursor, kept inside the window.
    showReadoutBeside(m_readout, thonReadout(inputs().range, unit(), canvas()->width(), position),
                      canvas()->pos() + position, centralWidget()->size());
}

} // namespace aberly
