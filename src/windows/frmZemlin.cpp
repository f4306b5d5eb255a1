/*
 * Builds the Zemlin tableau window for one graph and keeps it drawn. The constructor builds the
 * canvas, caption, menu and tool bar, hooks the graph's drawn signal to follow(), sizes and places
 * the window, then calls follow() once. follow() takes the graph's parameters into m_inputs and
 * m_unit, and render() turns them plus the tool bar's tilt and count into m_picture. Save, Copy
 * and Print all hand out that last picture, so each gives whatever the latest render() made.
 */
#include "frmZemlin.h"

#include "ExportPicture.h"
#include "PlotCanvas.h"
#include "Printing.h"
#include "ThonPicture.h"
#include "ZemlinTableau.h"
#include "frmCTFmain.h"
#include "frmOrigin.h"

#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

// Starting side of the square picture area in pixels, before the screen's height can shrink it.
constexpr int kInitialSide = 640;
constexpr int kGap = 8;

} // namespace

frmZemlin::frmZemlin(frmOrigin* graph) : QMainWindow(graph, Qt::Window), m_graph(graph) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmZemlin"));
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, QColor(kZemlinGround, kZemlinGround, kZemlinGround));
    central->setPalette(pal);
    setCentralWidget(central);
    m_canvas = new PlotCanvas(central);
    m_canvas->setObjectName(QStringLiteral("picZemlin"));
    // The caption is a child of the canvas, so it moves with the picture and sits over its
    // lower-left corner.
    m_caption = new QLabel(m_canvas);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    // Clicks and hovers pass through the caption to the canvas beneath.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0,0,0,150); padding: 1px 3px; }"));
    buildMenu();
    buildControls();
    // From here on, every drawing of the graph redraws the tableau through follow().
    connect(graph, &frmOrigin::drawn, this, &frmZemlin::follow);

    // Square below the controls, beside the graph, kept on the graph's screen.
    const QRect screen = graph->screen() ? graph->screen()->availableGeometry() : QRect();
    // The menu bar and the one tool bar from buildControls() add to the height, so buildControls()
    // must run before this line.
    const int bars = menuBar()->sizeHint().height() + findChild<QToolBar*>()->sizeHint().height();
    int side = kInitialSide;
    if (screen.isValid())
        side = std::max(kZemlinMinTile * 5, std::min(side, screen.height() - bars - 60));
    resize(side, side + bars);
    // The window's own frame is not known before it is shown, so the graph's frame margins are
    // added to this window's size to estimate it.
    const QSize frame = graph->frameGeometry().size() - graph->size() + size();
    QPoint at(graph->frameGeometry().right() + 1 + kGap, graph->frameGeometry().top());
    if (screen.isValid()) {
        // The window opens just right of the graph, then is pulled left and up until its estimated
        // frame fits inside the screen's available area.
        at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - frame.width())));
        at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - frame.height())));
    }
    move(at);
    // Draws the first tableau, now that the window has its size.
    follow();
}

void frmZemlin::buildMenu() {
    for (const char* off : {"FileOpen", "FileLoadImage", "FileOpenMicrograph", "EditCut",
                            "EditPaste", "EditClear", "EditPreferences"})
        m_menu.setEnabled(QString::fromUtf8(off), false);
    m_menu.addHandler(QStringLiteral("FileClose"), [this] { close(); });
    m_menu.addHandler(QStringLiteral("FileSave"), [this] { save(); });
    m_menu.addHandler(QStringLiteral("FileSaveas"), [this] { save(); });
    m_menu.addHandler(QStringLiteral("FilePageSetup"), [this] { showPageSetup(this); });
    m_menu.addHandler(QStringLiteral("FilePrint"), [this] { Psetup(m_picture, this); });
    m_menu.addHandler(QStringLiteral("EditCopy"), [this] { copyToClipboard(); });
    m_menu.addHandler(QStringLiteral("EditPreferences"), [] {});
    m_menu.install(this);
}

void frmZemlin::buildControls() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("barTableau"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    auto* tiltLabel = new QLabel(tr("Beam tilt:"), bar);
    m_tilt = new QDoubleSpinBox(bar);
    m_tilt->setObjectName(QStringLiteral("spnTilt"));
    // The tilt runs from 0 up to kZemlinMaxTiltMrad, in steps of 1 shown to one decimal.
    m_tilt->setRange(0, kZemlinMaxTiltMrad);
    m_tilt->setDecimals(1);
    m_tilt->setSingleStep(1);
    m_tilt->setSuffix(tr(" mrad"));
    m_tilt->setValue(kZemlinDefaultTiltMrad);
    // With keyboard tracking off, a typed value redraws only when editing ends, not at each
    // keystroke.
    m_tilt->setKeyboardTracking(false);
    tiltLabel->setBuddy(m_tilt);
    auto* countLabel = new QLabel(tr("Tilted tiles:"), bar);
    m_count = new QComboBox(bar);
    m_count->setObjectName(QStringLiteral("cboCount"));
    for (int n : {6, 8, 12})
        m_count->addItem(QString::number(n), n);
    // If kZemlinDefaultCount is not one of 6, 8 or 12, findData gives -1 and no item is selected.
    m_count->setCurrentIndex(m_count->findData(kZemlinDefaultCount));
    countLabel->setBuddy(m_count);
    bar->addWidget(tiltLabel);
    bar->addWidget(m_tilt);
    bar->addSeparator();
    bar->addWidget(countLabel);
    bar->addWidget(m_count);
    addToolBar(Qt::TopToolBarArea, bar);
    // A change to either control redraws at once, without taking the graph's parameters again.
    connect(m_tilt, &QDoubleSpinBox::valueChanged, this, [this] { render(); });
    connect(m_count, &QComboBox::currentIndexChanged, this, [this] { render(); });
}

double frmZemlin::tilt() const {
    return m_tilt->value();
}

int frmZemlin::count() const {
    return m_count->currentData().toInt();
}

void frmZemlin::setTilt(double mrad) {
    // Redraws through valueChanged only when the value actually changes; values outside the range
    // are clamped by the spin box.
    m_tilt->setValue(mrad);
}

void frmZemlin::setCount(int count) {
    const int index = m_count->findData(count);
    // A count not offered in the list is ignored, and the current choice stays.
    if (index >= 0)
        m_count->setCurrentIndex(index);
}

void frmZemlin::follow() {
    // The defocus sign comes from the main window, so the tableau follows the same sign convention
    // as the graph.
    m_inputs = thonInputs(m_graph->P, m_graph->mainWindow()->GetDefocusSign());
    // The unit text is used only for the caption's scale label.
    m_unit = m_graph->P.units.angstrom ? QStringLiteral("A") : QStringLiteral("nm");
    setWindowTitle(tr("%1 Zemlin Tableau").arg(m_graph->windowTitle()));
    render();
}

void frmZemlin::render() {
    // The tableau fills the largest centred square, one picture pixel per device pixel.
    const QSize area = centralWidget()->size();
    const double ratio = devicePixelRatioF();
    const int side = std::max(1, std::min(area.width(), area.height()));
    // The tile size is chosen for the square in device pixels, so on a ratio-2 screen a 500 px
    // square asks for tiles that fit 1000 pixels.
    m_tileSize = zemlinTileFitting(count(), int(std::lround(side * ratio)));
    m_picture = zemlinTableau(m_inputs, tilt(), count(), m_tileSize);
    // Divides back into logical pixels; if the picture comes back 990 px wide at ratio 2, shown is
    // 495.
    const int shown = int(std::lround(m_picture.width() / ratio));
    // Continuing that example in a 700 × 500 area, the canvas goes to (102, 2) at 495 × 495.
    m_canvas->setGeometry((area.width() - shown) / 2, (area.height() - shown) / 2, shown, shown);
    m_canvas->setBackdrop(m_picture);
    m_caption->setText(tr("%1 mrad, %2 tilts, each tile %3")
                           .arg(QString::number(tilt(), 'g', 4))
                           .arg(count())
                           .arg(thonScaleLabel(m_inputs.range, m_unit)));
    m_caption->adjustSize();
    // Keeps the caption 4 px in from the left and bottom edges of the canvas.
    m_caption->move(4, shown - m_caption->height() - 4);
}

void frmZemlin::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Each resize makes a new tableau sized to fit the new area.
    render();
}

void frmZemlin::save() {
    // Saves the picture without the caption, starting in the main window's data folder.
    ExportPicture(this, m_picture, windowTitle(), m_graph->mainWindow()->dataFolder());
}

void frmZemlin::copyToClipboard() {
    QGuiApplication::clipboard()->setImage(m_picture);
}

} // namespace aberly
