/*
 * Draws a Zemlin tableau of a graph's inputs, with a toolbar for the beam tilt and the number of
 * tilted tiles, a caption over the tableau's lower left corner, and a warning under it where the
 * tiles alias. Each change of either control redraws through render. render works out the tile
 * size from the window's size and device pixel ratio and asks whether that size aliases. If it
 * does, it shrinks the area by the warning's height and works both out again. pictureLabel and the
 * accessors report the caption, warning and tile size that render leaves behind.
 */
#include "ZemlinView.h"

#include "PlotCanvas.h"
#include "ThonPicture.h"
#include "ZemlinTableau.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

// The side, in logical pixels, passed to placeBesideGraph when the window is first placed. The
// minimum passed with it is five of the smallest tiles.
constexpr int kInitialSide = 640;

} // namespace

ZemlinView::ZemlinView(GraphWindow* graph)
    : GraphViewWindow(graph, QStringLiteral("ZemlinView"), QStringLiteral("picZemlin"),
                      QColor(kZemlinGround, kZemlinGround, kZemlinGround)) {
    m_caption = new QLabel(canvas());
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    // Transparent to the mouse, so the pointer over the caption still reaches the canvas.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0,0,0,150); padding: 1px 3px; }"));
    m_aliasingNote = new QLabel(centralWidget());
    m_aliasingNote->setObjectName(QStringLiteral("lblAliasing"));
    m_aliasingNote->setWordWrap(true);
    m_aliasingNote->setStyleSheet(
        QStringLiteral("QLabel { color: #ffd070; background: #303030; padding: 3px 5px; }"));
    m_aliasingNote->hide();
    // The window gets the shared menus but adds no menu of its own.
    installMenu();
    buildControls();
    // Square below the controls.
    placeBesideGraph(kInitialSide, kZemlinMinTile * 5);
}

void ZemlinView::buildControls() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("barTableau"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // Hidden so the bar cannot be switched off from the window's context menu, which would leave
    // no way to change the tilt or the count.
    bar->toggleViewAction()->setVisible(false);
    auto* tiltLabel = new QLabel(tr("Beam tilt:"), bar);
    m_tilt = new QDoubleSpinBox(bar);
    m_tilt->setObjectName(QStringLiteral("spnTilt"));
    m_tilt->setRange(0, kZemlinMaxTiltMrad);
    m_tilt->setDecimals(1);
    m_tilt->setSingleStep(1);
    m_tilt->setSuffix(tr(" mrad"));
    m_tilt->setValue(kZemlinDefaultTiltMrad);
    // With tracking off, valueChanged comes on Enter, on focus loss or from the arrows, not on
    // each typed digit. Typing out 12.5 therefore does not redraw for 1, 12 and 12.5 in turn.
    m_tilt->setKeyboardTracking(false);
    tiltLabel->setBuddy(m_tilt);
    auto* countLabel = new QLabel(tr("Tilted tiles:"), bar);
    m_count = new QComboBox(bar);
    m_count->setObjectName(QStringLiteral("cboCount"));
    for (int n : {6, 8, 12})
        m_count->addItem(QString::number(n), n);
    m_count->setCurrentIndex(m_count->findData(kZemlinDefaultCount));
    countLabel->setBuddy(m_count);
    bar->addWidget(tiltLabel);
    bar->addWidget(m_tilt);
    bar->addSeparator();
    bar->addWidget(countLabel);
    bar->addWidget(m_count);
    addToolBar(Qt::TopToolBarArea, bar);
    // Both controls redraw the whole tableau. setTilt and setCount from code redraw through these
    // same signals, but only when the value actually changes.
    connect(m_tilt, &QDoubleSpinBox::valueChanged, this, [this] { render(); });
    connect(m_count, &QComboBox::currentIndexChanged, this, [this] { render(); });
}

double ZemlinView::tilt() const {
    return m_tilt->value();
}

int ZemlinView::count() const {
    return m_count->currentData().toInt();
}

void ZemlinView::setTilt(double mrad) {
    // The spin box clamps the value to 0 to kZemlinMaxTiltMrad and rounds it to one decimal.
    m_tilt->setValue(mrad);
}

void ZemlinView::setCount(int count) {
    const int index = m_count->findData(count);
    // A count that is not offered (anything but 6, 8 or 12) is ignored and the current count
    // stays.
    if (index >= 0)
        m_count->setCurrentIndex(index);
}

QString ZemlinView::titleFor(const QString& graphTitle) const {
    return tr("%1 Zemlin Tableau").arg(graphTitle);
}

QStringList ZemlinView::pictureLabel() const {
    QStringList lines = GraphViewWindow::pictureLabel();
    lines << m_caption->text();
    // Tested through m_aliasingFrom, the value render decided on, rather than through the note's
    // visibility.
    if (m_aliasingFrom > 0)
        lines << m_aliasingNote->text();
    return lines;
}

void ZemlinView::render() {
    // The tableau fills the largest centred square above the aliasing warning (when there is
    // one), one picture pixel per device pixel. The warning takes room, which makes the tiles
    // smaller and their aliasing no less: it is worked out for the whole area first.
    QSize area = centralWidget()->size();
    const double ratio = devicePixelRatioF();
    const PhaseFunction phase = thonPhase(inputs());
    // Gives the tile size for an area: the shorter side, at least 1, converted to device pixels.
    // For example, 640 × 600 at ratio 1.5 gives 900, which is handed to zemlinTileFitting with the
    // count.
    const auto tileFor = [this, ratio](QSize a) {
        return zemlinTileFitting(
            count(), int(std::lround(std::max(1, std::min(a.width(), a.height())) * ratio)));
    };
    m_tileSize = tileFor(area);
    m_aliasingFrom = zemlinTableauAliasingFrom(inputs(), phase, tilt(), count(), m_tileSize);
    // The first pass is over the whole area. Only when it aliases does the warning take room.
    if (m_aliasingFrom > 0) {
        m_aliasingNote->setText(zemlinAliasingNote(m_aliasingFrom, unit()));
        const int height =
            std::min(m_aliasingNote->heightForWidth(area.width()), area.height() / 2);
        m_aliasingNote->setGeometry(0, area.height() - height, area.width(), height);
        area.setHeight(area.height() - height);
        // The second pass gives smaller tiles for the reduced area. The warning's text is redone
        // so it names where this tile size starts aliasing.
        m_tileSize = tileFor(area);
        m_aliasingFrom = zemlinTableauAliasingFrom(inputs(), phase, tilt(), count(), m_tileSize);
        m_aliasingNote->setText(zemlinAliasingNote(m_aliasingFrom, unit()));
    }
    m_aliasingNote->setVisible(m_aliasingFrom > 0);
    setPicture(zemlinTableau(inputs(), phase, tilt(), count(), m_tileSize));
    // The tableau's width converted back to logical pixels. The fitted tiles need not fill the
    // area, so the canvas is sized to the picture and centred, not stretched to the area.
    const int shown = int(std::lround(picture().width() / ratio));
    canvas()->setGeometry(centredSquare(area, shown));
    m_caption->setText(tr("%1 mrad, %2 tilts, each tile %3")
                           .arg(QString::number(tilt(), 'g', 4))
                           .arg(count())
                           .arg(thonScaleLabel(inputs().range, unit())));
    m_caption->adjustSize();
    // Places the caption at the tableau's bottom left, 4 pixels in from each edge.
    m_caption->move(4, shown - m_caption->height() - 4);
}

} // namespace aberly
