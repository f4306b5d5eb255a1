#include "GraphWindow.h"

#include "CurveDirectionMenu.h"
#include "CurveReadout.h"
#include "ExportPicture.h"
#include "FileTypes.h"
#include "GraphExportWriters.h"
#include "GraphOverlays.h"
#include "GraphViewWindow.h"
#include "MsgBoxEx.h"
#include "NumEditField.h"
#include "OpenGraphs.h"
#include "PlotCanvas.h"
#include "PlotRenderer.h"
#include "ReadoutPlacement.h"
#include "ScreenPlacement.h"
#include "StepButton.h"
#include "TextFormat.h"
#include "ThonView.h"
#include "ZemlinView.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace aberly {

namespace {

struct StepRow {
    const char* up;
    const char* down;
    const char* field;
    const char* initial;
};

const StepRow kRows[GraphWindow::kStepRows] = {
    {"BtnUpC3", "BtnDownC3", "txtStepC3", "0.1"},
    {"BtnUpC5", "BtnDownC5", "txtStepC5", "10"},
    {"BtnUpDefocusVal", "BtnDownDefocusVal", "txtStepDefocV", "1"},
    {"BtnUpDefocusSpread", "BtnDownDefocusSpread", "txtStepDefocSpread", "1"},
    {"BtnUpBeamConvergence", "BtnDownBeamConvergence", "txtStepBeamConvergence", "0.1"},
};

// The step panel's columns: the Up and Down buttons (narrower where a name stands before them)
// and the step field; the "Step" heading above the fields.
constexpr int kPanelWidth = 99;
constexpr int kFieldLeft = 55;
constexpr int kFieldWidth = 40;
constexpr int kFieldHeight = 20;
constexpr int kHeadingHeight = 20;
// Room between the widest caption row and the panel (enough that a step row's name reads as a
// word of its own, not as the end of "... @ 0 deg"), and around the panel in the window.
constexpr int kCaptionGap = 14;
constexpr int kWindowMargin = 4;

// The extended model's rows, numbered on from the first five; each keeps its value inside the
// range it can be drawn in, and carries a short name. Like the corrected lens's rows, each is
// shown only beside its value's caption row, that is while the value is not 0.
struct ExtraStepRow {
    const char* up;
    const char* down;
    const char* field;
    const char* name;
    const char* tip;
    const char* initial;
    double low;
    double high;
};

const ExtraStepRow kExtraRows[GraphWindow::kExtraStepRows] = {
    {"BtnUpAmpContrast", "BtnDownAmpContrast", "txtStepAmpContrast",
     QT_TRANSLATE_NOOP("GraphWindow", "W"),
     QT_TRANSLATE_NOOP("GraphWindow", "Amplitude contrast W"), "0.01", 0, 1},
    {"BtnUpPhaseShift", "BtnDownPhaseShift", "txtStepPhaseShift",
     QT_TRANSLATE_NOOP("GraphWindow", "PS"), QT_TRANSLATE_NOOP("GraphWindow", "Phase shift (deg)"),
     "10", 0, 180},
    {"BtnUpBfactor", "BtnDownBfactor", "txtStepBfactor", QT_TRANSLATE_NOOP("GraphWindow", "B"),
     QT_TRANSLATE_NOOP("GraphWindow", "B-factor"), "10", 0, HUGE_VAL},
    {"BtnUpAstigAmp", "BtnDownAstigAmp", "txtStepAstigAmp", QT_TRANSLATE_NOOP("GraphWindow", "A"),
     QT_TRANSLATE_NOOP("GraphWindow", "Astigmatism amplitude"), "10", 0, HUGE_VAL},
};

double& stepTarget(PlotParameters& p, int row) {
    switch (row) {
    case 0:
        return p.c3Mm;
    case 1:
        return p.c5Mm;
    case 2:
        return p.defocus;
    case 3:
        return p.defocusSpread;
    case GraphWindow::kStepRows:
        return p.amplitudeContrast;
    case GraphWindow::kStepRows + 1:
        return p.phaseShiftDeg;
    case GraphWindow::kStepRows + 2:
        return p.bFactor;
    case GraphWindow::kStepRows + 3:
        return p.astigmatism;
    default:
        return p.beamConvergence;
    }
}

// Held down, a step button repeats its step, as a spin box does, never faster than the drawing.
StepButton* stepButton(QWidget* parent, const char* name, const QString& icon) {
    auto* b = new StepButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
}

} // namespace

GraphWindow::GraphWindow(OpenGraphs* graphs, int number, GraphWindowHost host)
    : m_graphs(graphs), m_number(number), m_host(std::move(host)) {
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
    // The plot has the focus, so that Ctrl+C copies it.
    m_canvas->setFocusPolicy(Qt::StrongFocus);
    m_canvas->setFocus();
    buildStepPanel();
    m_readout = new QLabel(central);
    m_readout->setObjectName(QStringLiteral("lblReadout"));
    m_readout->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_readout->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255,255,255,230); border: 1px solid #888; padding: 2px; }"));
    m_readout->hide();
    connect(m_canvas, &PlotCanvas::mouseMovedTo, this, &GraphWindow::showReadout);
    connect(m_canvas, &PlotCanvas::mouseLeft, m_readout, &QWidget::hide);
    central->setFixedSize(652, 421);
    buildMenu();
    m_overlays = new GraphOverlays(this);
    m_overlays->addMenuItems(m_viewMenu);
    new CurveDirectionMenu(this, m_viewMenu);
    connect(m_overlays, &GraphOverlays::changed, this, &GraphWindow::followOverlays);
    connect(m_graphs, &OpenGraphs::graphRemoved, this, &GraphWindow::followRemoval);
}

const PlotParameters& GraphWindow::record() const {
    return m_graphs->record(m_number);
}

bool GraphWindow::isModified() const {
    return m_graphs->isModified(m_number);
}

void GraphWindow::setModified(bool modified) {
    m_graphs->setModified(m_number, modified);
}

void GraphWindow::followRemoval(int n) {
    if (n < m_number) {
        --m_number; // an earlier graph went: this one moves one number down
        return;
    }
    if (n != m_number)
        return;
    m_number = 0;
    // Taken out of the document by another than this window (which hides before it removes its
    // graph): nothing is left to ask about, the window closes as a closed graph's does.
    if (isVisible()) {
        hide();
        closeViews();
        // What follows a close once every view has taken its new number.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit closed();
                deleteLater();
            },
            Qt::QueuedConnection);
    }
}

void GraphWindow::closeViews() {
    if (m_view2D)
        m_view2D->close();
    if (m_zemlin)
        m_zemlin->close();
}

void GraphWindow::buildStepPanel() {
    m_panel = new QStackedWidget(centralWidget());
    m_panel->setObjectName(QStringLiteral("PanelBtn"));
    m_panel->setGeometry(496, 155, kPanelWidth, 131);
    auto* page = new QWidget(m_panel);
    m_panel->addWidget(page);
    m_panel->addWidget(new QWidget(m_panel));
    m_stepHeading = new QLabel(tr("Step"), page);
    m_stepHeading->setObjectName(QStringLiteral("LabelStep"));
    QFont small = m_stepHeading->font();
    small.setPixelSize(11);
    for (int row = 0; row < kStepRows; ++row) {
        const StepRow& r = kRows[row];
        buildStepControls(page, row, r.up, r.down, r.field, r.initial, small);
        m_stepFields[row] = m_rowWidgets[row].field;
    }
    buildExtraStepRows(page);
    buildCorrectorStepRows(page);
    for (const StepRowWidgets& w : m_rowWidgets)
        w.field->installEventFilter(this);
    for (const CorrectorStepRow& r : m_correctorRows)
        r.widgets.field->installEventFilter(this);
}

void GraphWindow::buildCorrectorStepRows(QWidget* page) {
    QFont small = page->font();
    small.setPixelSize(11);
    for (const AberrationRow& t : aberrationTable()) {
        if (!CorrectorAberrations::isCorrectorRow(t.id) || t.step <= 0)
            continue;
        const int index = int(m_correctorRows.size());
        const QString key = QString::fromLatin1(t.name);
        StepRowWidgets w;
        w.name = new QLabel(key, page);
        w.name->setFont(small);
        w.name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w.up = stepButton(page, qPrintable(QStringLiteral("BtnUp") + key),
                          QStringLiteral(":/aberly/Up.png"));
        w.down = stepButton(page, qPrintable(QStringLiteral("BtnDown") + key),
                            QStringLiteral(":/aberly/Down.png"));
        w.field = new NumEditField(page);
        w.field->setObjectName(QStringLiteral("txtStep") + key);
        w.field->setText(NumberText(t.step));
        w.field->setFont(small);
        for (QWidget* c : {static_cast<QWidget*>(w.name), static_cast<QWidget*>(w.up),
                           static_cast<QWidget*>(w.down), static_cast<QWidget*>(w.field)})
            c->hide();
        connect(w.up, &StepButton::step, this, [this, index] { stepCorrector(index, +1); });
        connect(w.down, &StepButton::step, this, [this, index] { stepCorrector(index, -1); });
        m_correctorRows.push_back({t.id, w});
    }
}

void GraphWindow::stepCorrector(int index, int direction) {
    const CorrectorStepRow& r = m_correctorRows[size_t(index)];
    const AberrationRow& t = aberrationRow(r.id);
    const double s = Val(r.widgets.field->text());
    // Stepped in the row's own unit and in the notation the caption writes (a step of B2 is a
    // third of one of C21), as a person adds decimals, kept within the row's range.
    PlotParameters p = record();
    const double factor = p.haiderNotation ? t.haiderFactor : 1.0;
    const double perUnit = aberrationUnitAngstrom(t.unit, p.units.angstrom);
    double& magnitude = p.corrector[r.id].magnitude;
    const double next = AddDecimal(magnitude / (perUnit * factor), direction > 0 ? s : -s);
    if (std::isfinite(next))
        magnitude = std::clamp(next * factor, t.minimum, t.maximum) * perUnit;
    drawValues(p);
    emit stepped();
}

void GraphWindow::buildExtraStepRows(QWidget* page) {
    QFont small = page->font();
    small.setPixelSize(11);
    for (int i = 0; i < kExtraStepRows; ++i) {
        const ExtraStepRow& r = kExtraRows[i];
        const int row = kStepRows + i;
        StepRowWidgets& w = m_rowWidgets[row];
        w.name = new QLabel(tr(r.name), page);
        w.name->setFont(small);
        w.name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        buildStepControls(page, row, r.up, r.down, r.field, r.initial, small);
        for (QWidget* c : {static_cast<QWidget*>(w.name), static_cast<QWidget*>(w.up),
                           static_cast<QWidget*>(w.down), static_cast<QWidget*>(w.field)})
            c->setToolTip(tr(r.tip));
        m_extraStepFields[i] = w.field;
    }
}

void GraphWindow::buildStepControls(QWidget* page, int row, const char* up, const char* down,
                                    const char* field, const char* initial, const QFont& font) {
    StepRowWidgets& w = m_rowWidgets[row];
    w.up = stepButton(page, up, QStringLiteral(":/aberly/Up.png"));
    w.down = stepButton(page, down, QStringLiteral(":/aberly/Down.png"));
    w.field = new NumEditField(page);
    w.field->setObjectName(QString::fromUtf8(field));
    w.field->setText(QString::fromUtf8(initial));
    w.field->setFont(font);
    connect(w.up, &StepButton::step, this, [this, row] { step(row, +1); });
    connect(w.down, &StepButton::step, this, [this, row] { step(row, -1); });
}

void GraphWindow::buildMenu() {
    QMenuBar* bar = GraphViewWindow::installPictureMenu(
        m_menu, this, [this] { savePicture(); }, [this] { copyToClipboard(); },
        [this]() -> const QImage& { return picture(); });
    QMenu* view = AppMenu::insertMenu(bar, QStringLiteral("ViewMenu"), tr("&View"));
    m_viewMenu = view;
    QAction* item = view->addAction(tr("2D View"));
    item->setObjectName(QStringLiteral("View2DView"));
    item->setShortcut(QKeySequence(QStringLiteral("Ctrl+2")));
    connect(item, &QAction::triggered, this, [this] { show2DView(); });
    QAction* tableau = view->addAction(tr("Zemlin Tableau"));
    tableau->setObjectName(QStringLiteral("ViewZemlinTableau"));
    connect(tableau, &QAction::triggered, this, [this] { showZemlinTableau(); });
}

ThonView* GraphWindow::view2D() const {
    return m_view2D;
}

ThonView* GraphWindow::show2DView() {
    if (!m_view2D)
        m_view2D = new ThonView(this);
    m_view2D->show();
    m_view2D->raise();
    m_view2D->activateWindow();
    return m_view2D;
}

ZemlinView* GraphWindow::zemlinTableau() const {
    return m_zemlin;
}

ZemlinView* GraphWindow::showZemlinTableau() {
    if (!m_zemlin)
        m_zemlin = new ZemlinView(this);
    m_zemlin->show();
    m_zemlin->raise();
    m_zemlin->activateWindow();
    return m_zemlin;
}

bool GraphWindow::drawGraph(Drawing drawing) {
    return draw(record(), drawing);
}

bool GraphWindow::drawValues(const PlotParameters& values) {
    // The caption shows the voltage as the parameter window shows it.
    PlotParameters p = values;
    p.voltageText = m_graphs->shownVoltage();
    return draw(p, Drawing::Again);
}

bool GraphWindow::draw(PlotParameters p, Drawing drawing) {
    DrawInputs in = m_graphs->drawInputs(m_number, mainScreenSize());
    m_drawnOverlays = in.overlays;
    m_picture = QImage(); // the old picture goes before the new one is made
    DrawOutcome out = aberly::drawGraph(p, drawing, in);
    // A caption wider than its column widens the window by as much; a plot as wide as the
    // screen allows narrows by that, so that the window, buttons and close box included, still
    // fits.
    const int over = stepPanelLeft(p) + kPanelWidth + kWindowMargin - m_host.contentArea().width();
    if (!out.outOfMemory && over > 0 && p.plotWidth > kSmallestPlot.width()) {
        p.plotWidth = std::max(kSmallestPlot.width(), p.plotWidth - over);
        m_picture = QImage();
        out = aberly::drawGraph(p, Drawing::Again, in);
        out.size.widthChanged = true;
        out.size.width = p.plotWidth;
    }
    m_graphs->keepRecord(m_number, p);
    emit sizeCorrected(out.size);
    if (out.outOfMemory) {
        showMessage(this, tr("Out of memory."));
        return false;
    }
    const QSize picture = windowContentSize(p, p.frame);
    m_canvas->setGeometry(QRect(QPoint(0, 0), picture));
    m_picture = out.picture;
    m_canvas->setBackdrop(m_picture);
    placeStepPanel();
    // The window holds the picture and the step buttons, which may reach past a small plot or
    // beside a wide caption.
    const QRect panel = m_panel->geometry();
    const QSize content(std::max(picture.width(), panel.right() + 1 + kWindowMargin),
                        std::max(picture.height(), panel.bottom() + 1 + kWindowMargin));
    centralWidget()->setFixedSize(content);
    setFixedSize(content.width(),
                 content.height() + (menuBar() ? menuBar()->sizeHint().height() : 0));
    setWindowTitle(out.windowTitle);
    m_graphs->setTitle(m_number, out.windowTitle);
    // Drawn from its own values (not following its overlays): the document tells those that
    // follow this graph (its 2D view, its Zemlin tableau, graphs that overlay it).
    if (!m_following)
        m_graphs->setRecord(m_number, p);
    return true;
}

void GraphWindow::followOverlays() {
    // Its own values unchanged, so graphs that overlay this one need not follow in turn.
    if (m_following || m_number <= 0 || !isVisible())
        return;
    m_following = true;
    drawGraph(Drawing::Again);
    m_following = false;
}

int GraphWindow::stepPanelLeft(const PlotParameters& p) const {
    // Right of the widest caption row, so that no caption runs under a button.
    const QFontMetrics fm(plotFont());
    int widest = 0;
    for (const QString& row : captionRows(p))
        widest = std::max(widest, fm.horizontalAdvance(row));
    return std::max(stepPanelPosition(p.frame).x(), Data_AreaX(p.frame, 0) + widest + kCaptionGap);
}

void GraphWindow::placeStepPanel() {
    const PlotParameters& p = record();
    const int left = stepPanelLeft(p);
    const int top = stepPanelPosition(p.frame).y();
    // Each row centred on the caption row of the value it steps.
    const int height = stepRowHeight(p.frame);
    const int fieldHeight = std::min(kFieldHeight, height);
    m_stepHeading->setGeometry(kFieldLeft, 0, kFieldWidth, kHeadingHeight);
    int bottom = kHeadingHeight;
    for (int row = 0; row < kStepRows + kExtraStepRows; ++row) {
        const StepRowWidgets& w = m_rowWidgets[row];
        // A value not in use has no caption row, and no step row beside nothing.
        const int captionRow = stepRowCaptionRow(p, row);
        for (QWidget* c : {static_cast<QWidget*>(w.name), static_cast<QWidget*>(w.up),
                           static_cast<QWidget*>(w.down), static_cast<QWidget*>(w.field)}) {
            if (c)
                c->setVisible(captionRow >= 0);
        }
        if (captionRow < 0)
            continue;
        const int middle = captionRowMiddle(p.frame, captionRow) - top;
        const int rowTop = middle - height / 2;
        if (w.name) {
            w.name->setGeometry(0, rowTop, 16, height);
            w.up->setGeometry(16, rowTop, 19, height);
            w.down->setGeometry(35, rowTop, 19, height);
        } else {
            w.up->setGeometry(7, rowTop, 22, height);
            w.down->setGeometry(28, rowTop, 22, height);
        }
        w.field->setGeometry(kFieldLeft, middle - fieldHeight / 2, kFieldWidth, fieldHeight);
        bottom = std::max(bottom, rowTop + height);
    }
    // The corrected lens's rows beside their caption rows while they are in use, named in the
    // notation the caption writes; a row stepped to 0 leaves the caption, and its buttons with it.
    for (CorrectorStepRow& r : m_correctorRows) {
        const StepRowWidgets& w = r.widgets;
        const int captionRow = correctorCaptionRow(p, r.id);
        const bool shown = captionRow >= 0;
        const AberrationRow& t = aberrationRow(r.id);
        const QString name = QString::fromLatin1(p.haiderNotation ? t.haiderName : t.name);
        const QString other = QString::fromLatin1(p.haiderNotation ? t.name : t.haiderName);
        const QString tip =
            tr("%1 (%2), magnitude in %3")
                .arg(name, other,
                     QString::fromLatin1(aberrationUnitName(t.unit, p.units.angstrom)));
        w.name->setText(name);
        for (QWidget* c : {static_cast<QWidget*>(w.name), static_cast<QWidget*>(w.up),
                           static_cast<QWidget*>(w.down), static_cast<QWidget*>(w.field)}) {
            c->setVisible(shown);
            c->setToolTip(tip);
        }
        if (!shown)
            continue;
        const int middle = captionRowMiddle(p.frame, captionRow) - top;
        const int rowTop = middle - height / 2;
        // A three-character name: narrower buttons than the extended rows' give it room.
        w.name->setGeometry(0, rowTop, 22, height);
        w.up->setGeometry(22, rowTop, 16, height);
        w.down->setGeometry(38, rowTop, 16, height);
        w.field->setGeometry(kFieldLeft, middle - fieldHeight / 2, kFieldWidth, fieldHeight);
        bottom = std::max(bottom, rowTop + height);
    }
    m_panel->setGeometry(left, top, kPanelWidth, bottom);
}

bool GraphWindow::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+C in a step field without a selection copies the plot, as everywhere in the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* field = qobject_cast<NumEditField*>(watched);
        if (field && !field->hasSelectedText() &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
            return true; // not taken by the field: the window's Copy runs
    }
    return QMainWindow::eventFilter(watched, event);
}

void GraphWindow::step(int row, int direction) {
    if (row >= kStepRows) {
        stepExtra(row, direction);
        return;
    }
    const double s = Val(m_stepFields[row]->text());
    PlotParameters p = record();
    double& field = stepTarget(p, row);
    const double next = AddDecimal(field, direction > 0 ? s : -s);
    if (std::isfinite(next)) // a step can't carry a value beyond the numbers
        field = next;
    drawValues(p);
    emit stepped();
}

void GraphWindow::stepExtra(int row, int direction) {
    const ExtraStepRow& r = kExtraRows[row - kStepRows];
    const double s = Val(m_extraStepFields[row - kStepRows]->text());
    PlotParameters p = record();
    double& field = stepTarget(p, row);
    const double next = AddDecimal(field, direction > 0 ? s : -s);
    if (std::isfinite(next)) // kept within what can be drawn: a step past a limit stops there
        field = std::clamp(next, r.low, r.high);
    drawValues(p);
    emit stepped();
}

void GraphWindow::savePicture() {
    if (ExportPicture(this, picture(), windowTitle(), m_graphs->folder(), graphExtraWriters(*this)))
        setModified(false);
}

void GraphWindow::copyToClipboard() {
    QGuiApplication::clipboard()->setImage(picture());
}

void GraphWindow::showReadout(QPoint position) {
    showReadoutBeside(m_readout, curveReadout(record(), position, m_drawnOverlays), position,
                      windowContentSize(record(), record().frame));
}

bool GraphWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && isVisible() && m_number > 0)
        emit activated();
    return QMainWindow::event(event);
}

bool GraphWindow::closeRequestAllowed() {
    if (m_showingSaveDialog)
        return false;
    if (m_host.quitting && m_host.quitting())
        return false;
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
        setModified(false);
        return true;
    }
    if (!isModified())
        return true;
    show();
    m_showingSaveDialog = true;
    const Answer answer = SaveChangesDialog(this, windowTitle());
    m_showingSaveDialog = false;
    if (answer == Answer::Yes) {
        savePicture();
        if (isModified())
            return false;
    } else if (answer == Answer::Cancel) {
        return false;
    }
    setModified(false);
    return true;
}

void GraphWindow::closeEvent(QCloseEvent* event) {
    if (!isVisible()) {
        event->accept(); // a window whose first drawing failed
        return;
    }
    if (!closeRequestAllowed()) {
        event->ignore();
        return;
    }
    hide();
    closeViews();
    m_graphs->remove(m_number); // the later graphs move one number down
    emit closed();
    event->accept();
}

} // namespace aberly
