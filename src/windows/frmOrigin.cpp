/*
 * A graph window that draws the plot for its parameter set P with inputs taken from the parameter
 * window. A step panel lies over the plot, and each up or down button changes one value of P by
 * the step typed beside it, then redraws. The row tables give each row's names, positions and
 * first step, and stepTarget maps a row index to its value in P. drawGraph resizes the window to
 * the new plot and moves the panel. It emits sizeCorrected, drawn and, unless the draw only
 * follows a change of overlays, redrawn. Closing asks whether to save a modified graph, and it
 * closes this graph's 2D view.
 */
#include "frmOrigin.h"

#include "CurveReadout.h"
#include "ExportPicture.h"
#include "FileTypes.h"
#include "GraphExportWriters.h"
#include "GraphOverlays.h"
#include "MsgBoxEx.h"
#include "NumEditField.h"
#include "PlotCanvas.h"
#include "PlotRenderer.h"
#include "Printing.h"
#include "ReadoutPlacement.h"
#include "TextFormat.h"
#include "frmCTFmain.h"
#include "frmThon2D.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

// One row of the first five. It holds the object names of its up button, down button and step
// field, the rows where the buttons and the field sit, and the first step text.
struct StepRow {
    const char* up;
    const char* down;
    const char* field;
    int top;
    int fieldTop;
    const char* initial;
};

// The array index is the row number that step() and stepTarget() use: 0 spherical aberration, 1
// fifth-order coefficient, 2 defocus value, 3 defocus spread, 4 beam convergence.
const StepRow kRows[frmOrigin::kStepRows] = {
    {"BtnUpC3", "BtnDownC3", "txtStepC3", 25, 25, "0.1"},
    {"BtnUpC5", "BtnDownC5", "txtStepC5", 45, 44, "10"},
    {"BtnUpDefocusVal", "BtnDownDefocusVal", "txtStepDefocV", 65, 63, "1"},
    {"BtnUpDefocusSpread", "BtnDownDefocusSpread", "txtStepDefocSpread", 85, 82, "1"},
    {"BtnUpBeamConvergence", "BtnDownBeamConvergence", "txtStepBeamConvergence", 105, 101, "0.1"},
};

// The extended model's rows, numbered on from the first five; each keeps its value inside the
// range it can be drawn in, and carries a short name since the caption rows beside the panel
// show these values only while they differ from 0.
struct ExtraStepRow {
    // The object name of the up button; down and field below name the other two controls.
    const char* up;
    const char* down;
    const char* field;
    // Marked with QT_TRANSLATE_NOOP in the frmOrigin context, so the tr() calls in
    // buildExtraStepRows translate name and tip when the panel is built.
    const char* name;
    const char* tip;
    int top;
    const char* initial;
    // The clamp bounds stepExtra applies; HUGE_VAL leaves a row without an upper limit.
    double low;
    double high;
};

// Row i here is panel row kStepRows + i. The tops run 125 to 185 in steps of 20, going on below
// the first five rows.
const ExtraStepRow kExtraRows[frmOrigin::kExtraStepRows] = {
    {"BtnUpAmpContrast", "BtnDownAmpContrast", "txtStepAmpContrast",
     QT_TRANSLATE_NOOP("frmOrigin", "W"), QT_TRANSLATE_NOOP("frmOrigin", "Amplitude contrast W"),
     125, "0.01", 0, 1},
    {"BtnUpPhaseShift", "BtnDownPhaseShift", "txtStepPhaseShift",
     QT_TRANSLATE_NOOP("frmOrigin", "PS"), QT_TRANSLATE_NOOP("frmOrigin", "Phase shift (deg)"), 145,
     "10", 0, 180},
    {"BtnUpBfactor", "BtnDownBfactor", "txtStepBfactor", QT_TRANSLATE_NOOP("frmOrigin", "B"),
     QT_TRANSLATE_NOOP("frmOrigin", "B-factor"), 165, "10", 0, HUGE_VAL},
    {"BtnUpAstigAmp", "BtnDownAstigAmp", "txtStepAstigAmp", QT_TRANSLATE_NOOP("frmOrigin", "A"),
     QT_TRANSLATE_NOOP("frmOrigin", "Astigmatism amplitude"), 185, "10", 0, HUGE_VAL},
};

// Returns a reference into P, so the caller writes the stepped value in place. Row 4, beam
// convergence, falls to the default branch, and so would any row not listed.
double& stepTarget(PlotParameters& p, int row) {
    switch (row) {
    case 0:
        return p.Sph_aber_coeff;
    case 1:
        return p.Sph_aber_coeff5;
    case 2:
        return p.Def_value;
    case 3:
        return p.Def_spread;
    case frmOrigin::kStepRows:
        return p.Amp_contrast;
    case frmOrigin::kStepRows + 1:
        return p.Phase_shift;
    case frmOrigin::kStepRows + 2:
        return p.B_factor;
    case frmOrigin::kStepRows + 3:
        return p.Astig_amp;
    default:
        return p.Beam_conv;
    }
}

// A 22 by 22 button that never takes keyboard focus, so clicking it leaves focus in a step field
// being edited.
QToolButton* stepButton(QWidget* parent, const char* name, const QString& icon, QPoint at) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    b->setGeometry(QRect(at, QSize(22, 22)));
    return b;
}

} // namespace

// MeNumber is this graph's number; event() and followOverlays act only while it is above 0. The
// canvas position and the 652 by 421 content size are first values only, since drawGraph resets
// both to the plot's size.
frmOrigin::frmOrigin(frmCTFmain* main, int number) : MeNumber(number), m_main(main) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Untitled"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, Qt::white);
    central->setPalette(pal);
    setCentralWidget(central);
    m_canvas = new PlotCanvas(central);
    m_canvas->setObjectName(QStringLiteral("picPlot"));
    m_canvas->setGeometry(37, 72, 578, 236);
    buildStepPanel();
    m_readout = new QLabel(central);
    m_readout->setObjectName(QStringLiteral("lblReadout"));
    // Mouse events pass through the readout to the canvas underneath, so hovering over the label
    // still moves the readout.
    m_readout->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_readout->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255,255,255,230); border: 1px solid #888; padding: 2px; }"));
    m_readout->hide();
    connect(m_canvas, &PlotCanvas::mouseMovedTo, this, &frmOrigin::showReadout);
    connect(m_canvas, &PlotCanvas::mouseLeft, m_readout, &QWidget::hide);
    central->setFixedSize(652, 421);
    buildMenu();
    // The overlays are built after the menu, and their items go into the View menu that viewMenu()
    // returns. A change to them replots this graph through followOverlays.
    m_overlays = new GraphOverlays(this, main);
    m_overlays->addMenuItems(viewMenu());
    connect(m_overlays, &GraphOverlays::changed, this, &frmOrigin::followOverlays);
}

// The panel is a child of the canvas, so it moves with the plot. Page 0, shown first, holds every
// row; the second page is empty.
void frmOrigin::buildStepPanel() {
    m_panel = new QStackedWidget(m_canvas);
    m_panel->setObjectName(QStringLiteral("PanelBtn"));
    m_panel->setGeometry(496, 155, 99, 131);
    auto* page = new QWidget(m_panel);
    m_panel->addWidget(page);
    m_panel->addWidget(new QWidget(m_panel));
    auto* label = new QLabel(tr("Step"), page);
    label->setObjectName(QStringLiteral("LabelStep"));
    label->setGeometry(55, 4, 33, 20);
    QFont small = label->font();
    small.setPixelSize(11);
    for (int row = 0; row < kStepRows; ++row) {
        const StepRow& r = kRows[row];
        auto* up = stepButton(page, r.up, QStringLiteral(":/aberly/Up.png"), QPoint(7, r.top));
        auto* down =
            stepButton(page, r.down, QStringLiteral(":/aberly/Down.png"), QPoint(28, r.top));
        auto* field = new NumEditField(page);
        field->setObjectName(QString::fromUtf8(r.field));
        field->setText(QString::fromUtf8(r.initial));
        field->setFont(small);
        field->setGeometry(55, r.fieldTop, 40, 20);
        m_stepFields[row] = field;
        // The row is captured by value, so each button always steps its own row.
        connect(up, &QToolButton::clicked, this, [this, row] { step(row, +1); });
        connect(down, &QToolButton::clicked, this, [this, row] { step(row, -1); });
    }
    buildExtraStepRows(page);
}

// The panel grows to 211 pixels high to hold four more rows; the last one ends at 185 + 22 = 207.
// These buttons are 19 wide and start at x 16 to leave room for the short name at x 0.
void frmOrigin::buildExtraStepRows(QWidget* page) {
    m_panel->resize(m_panel->width(), 211);
    QFont small = page->font();
    small.setPixelSize(11);
    for (int i = 0; i < kExtraStepRows; ++i) {
        const ExtraStepRow& r = kExtraRows[i];
        const int row = kStepRows + i;
        auto* name = new QLabel(tr(r.name), page);
        name->setFont(small);
        name->setGeometry(0, r.top, 16, 22);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* up = stepButton(page, r.up, QStringLiteral(":/aberly/Up.png"), QPoint(16, r.top));
        auto* down =
            stepButton(page, r.down, QStringLiteral(":/aberly/Down.png"), QPoint(35, r.top));
        up->resize(19, 22);
        down->resize(19, 22);
        auto* field = new NumEditField(page);
        field->setObjectName(QString::fromUtf8(r.field));
        field->setText(QString::fromUtf8(r.initial));
        field->setFont(small);
        field->setGeometry(55, r.top, 40, 20);
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(up),
                           static_cast<QWidget*>(down), static_cast<QWidget*>(field)})
            w->setToolTip(tr(r.tip));
        m_extraStepFields[i] = field;
        connect(up, &QToolButton::clicked, this, [this, row] { step(row, +1); });
        connect(down, &QToolButton::clicked, this, [this, row] { step(row, -1); });
    }
}

// Save and Save As both export through Savegraph. The commands that open files or edit text are
// disabled in a graph window.
void frmOrigin::buildMenu() {
    for (const char* off : {"FileOpen", "FileLoadImage", "FileOpenMicrograph", "EditCut",
                            "EditPaste", "EditClear", "EditPreferences"})
        m_menu.setEnabled(QString::fromUtf8(off), false);
    m_menu.addHandler(QStringLiteral("FileClose"), [this] { close(); });
    m_menu.addHandler(QStringLiteral("FileSave"), [this] { Savegraph(); });
    m_menu.addHandler(QStringLiteral("FileSaveas"), [this] { Savegraph(); });
    m_menu.addHandler(QStringLiteral("FilePageSetup"), [this] { showPageSetup(this); });
    m_menu.addHandler(QStringLiteral("FilePrint"), [this] { Psetup(picture(), this); });
    m_menu.addHandler(QStringLiteral("EditCopy"), [this] { copyToClipboard(); });
    m_menu.addHandler(QStringLiteral("EditPreferences"), [] {});
    QMenu* view =
        AppMenu::insertMenu(m_menu.install(this), QStringLiteral("ViewMenu"), tr("&View"));
    QAction* item = view->addAction(tr("2D View"));
    item->setObjectName(QStringLiteral("View2DView"));
    item->setShortcut(QKeySequence(QStringLiteral("Ctrl+2")));
    connect(item, &QAction::triggered, this, [this] { show2DView(); });
}

frmThon2D* frmOrigin::view2D() const {
    return m_view2D;
}

// The window is created once; later calls bring the same window forward.
frmThon2D* frmOrigin::show2DView() {
    if (!m_view2D)
        m_view2D = new frmThon2D(this);
    m_view2D->show();
    m_view2D->raise();
    m_view2D->activateWindow();
    return m_view2D;
}

// Draws P anew and fits the window to the result. sizeCorrected is emitted before the memory
// check, so the size corrections are passed on even when the drawing fails. On out of memory the
// function shows a message, returns false and leaves the window as it was.
bool frmOrigin::drawGraph(Drawing drawing) {
    const DrawOutcome out = aberly::drawGraph(P, drawing, overlaidInputs());
    emit sizeCorrected(out.size);
    if (out.outOfMemory) {
        showMessage(this, tr("Out of memory."));
        return false;
    }
    // The window takes the size of the content worked out from P, and the canvas fills it from the
    // origin.
    const QSize content = windowContentSize(P);
    centralWidget()->setFixedSize(content);
    m_canvas->setGeometry(QRect(QPoint(0, 0), content));
    m_canvas->setBackdrop(P.buffer);
    placeStepPanel();
    // The window's fixed height adds the menu bar to the content height.
    setFixedSize(content.width(),
                 content.height() + (menuBar() ? menuBar()->sizeHint().height() : 0));
    setWindowTitle(out.windowTitle);
    emit drawn();
    // A draw that only follows the overlays emits no redrawn, because this graph's own values are
    // unchanged.
    if (!m_following)
        emit redrawn();
    return true;
}

// Collects the parameter window's inputs for this graph. It keeps the overlays it hands out in
// m_drawnOverlays, so showReadout later reads the same curves that were drawn.
DrawInputs frmOrigin::overlaidInputs() {
    DrawInputs in = m_main->drawInputs();
    // A replot that follows another graph keeps this plot's caption: the parameter window may
    // show another graph's voltage by then.
    if (m_following)
        in.voltageText = m_drawnVoltage;
    else
        m_drawnVoltage = in.voltageText;
    in.overlays = m_overlays->forDrawing(in.defocusSign);
    m_drawnOverlays = in.overlays;
    return in;
}

// Replots this graph when its overlays change. m_following blocks a second entry and tells
// drawGraph and overlaidInputs that this draw only follows the overlays. Unnumbered or hidden
// windows are skipped.
void frmOrigin::followOverlays() {
    // Its own values unchanged, so graphs that overlay this one need not follow in turn.
    if (m_following || MeNumber <= 0 || !isVisible())
        return;
    m_following = true;
    drawGraph(Drawing::Again);
    m_following = false;
}

// Finds the View menu by its object name. If there is none, it makes one and puts it before the
// Help menu, or at the end of the bar when there is no Help menu.
QMenu* frmOrigin::viewMenu() {
    QMenuBar* bar = menuBar();
    if (auto* view = bar->findChild<QMenu*>(QStringLiteral("ViewMenu")))
        return view;
    auto* view = new QMenu(tr("&View"), bar);
    view->setObjectName(QStringLiteral("ViewMenu"));
    auto* help = bar->findChild<QMenu*>(QStringLiteral("HelpMenu"));
    bar->insertMenu(help ? help->menuAction() : nullptr, view);
    return view;
}

void frmOrigin::placeStepPanel() {
    m_panel->move(stepPanelPosition(P));
}

// Rows from kStepRows on are passed to stepExtra. Example: a spherical aberration of 1.2 with step
// 0.1 and the up button becomes AddDecimal(1.2, 0.1). A result that isn't finite leaves the value
// as it was, but the graph is still redrawn.
void frmOrigin::step(int row, int direction) {
    if (row >= kStepRows) {
        stepExtra(row, direction);
        return;
    }
    const double s = Val(m_stepFields[row]->text());
    double& field = stepTarget(P, row);
    const double stepped = AddDecimal(field, direction > 0 ? s : -s);
    if (std::isfinite(stepped)) // a step can't carry a value beyond the numbers
        field = stepped;
    UpdateGraph();
}

// Example: an amplitude contrast of 0.995 stepped up by 0.01 stops at 1; a B-factor of 5 stepped
// down by 10 stops at 0; a phase shift of 175 stepped up by 10 stops at 180.
void frmOrigin::stepExtra(int row, int direction) {
    const ExtraStepRow& r = kExtraRows[row - kStepRows];
    const double s = Val(m_extraStepFields[row - kStepRows]->text());
    double& field = stepTarget(P, row);
    const double stepped = AddDecimal(field, direction > 0 ? s : -s);
    if (std::isfinite(stepped)) // kept within what can be drawn: a step past a limit stops there
        field = std::clamp(stepped, r.low, r.high);
    UpdateGraph();
}

// stepped is emitted even when drawGraph reports a failure.
void frmOrigin::UpdateGraph() {
    drawGraph(Drawing::Again);
    emit stepped();
}

// The modified flag is cleared only when the export reports success. closeRequestAllowed depends
// on this to tell whether a save went through.
void frmOrigin::Savegraph() {
    if (ExportPicture(this, picture(), windowTitle(), m_main->dataFolder(),
                      graphExtraWriters(*this)))
        SetModified(false);
}

void frmOrigin::copyToClipboard() {
    QGuiApplication::clipboard()->setImage(picture());
}

void frmOrigin::showReadout(QPoint position) {
    showReadoutBeside(m_readout, curveReadout(P, position, m_drawnOverlays), position,
                      windowContentSize(P));
}

// activated is emitted only for a visible graph with a number above 0.
bool frmOrigin::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && isVisible() && MeNumber > 0)
        emit activated();
    return QMainWindow::event(event);
}

// Checks run in this order. A close arriving while the save question is open is refused, and so is
// any close while the application quits. Shift drops the changes, and an unmodified graph simply
// closes. Otherwise the user is asked: Yes saves and refuses the close if the graph is still
// modified afterwards, Cancel refuses, and No drops the changes.
bool frmOrigin::closeRequestAllowed() {
    if (m_bIsShowSaveDialog)
        return false;
    if (m_main->isQuitting())
        return false;
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
        SetModified(false);
        return true;
    }
    if (!IsModified())
        return true;
    show();
    m_bIsShowSaveDialog = true;
    const Answer answer = SaveChangesDialog(this, windowTitle());
    m_bIsShowSaveDialog = false;
    if (answer == Answer::Yes) {
        Savegraph();
        if (IsModified())
            return false;
    } else if (answer == Answer::Cancel) {
        return false;
    }
    SetModified(false);
    return true;
}

// An allowed close hides the window first, then closes its 2D view, and only then emits closed.
void frmOrigin::closeEvent(QCloseEvent* event) {
    if (!isVisible()) {
        event->accept(); // a window whose first drawing failed
        return;
    }
    if (!closeRequestAllowed()) {
        event->ignore();
        return;
    }
    hide();
    if (m_view2D)
        m_view2D->close();
    emit closed();
    event->accept();
}

} // namespace aberly
