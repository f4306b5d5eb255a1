/*
 * Runs the parameter window: it hosts a ParameterPanel, hands all graph work to a GraphController,
 * and judges the panel's inputs to enable Draw and Redraw. The panel's inputsChanged signal first
 * passes the defocus sign and voltage to the open graphs and then runs the checks. userEdited
 * releases a held redraw before checking. drawClicked leads through drawCommand to the controller.
 * The same window reads and writes parameter files, tying itself to one project file that it
 * shares with the graphs through setFolders. It also opens micrographs, folder fits and results
 * windows, whose fitted values come back through useFittedValues and drawFit. Closing it closes
 * the graph windows from back to front, and any one of them can stop the quit.
 */
#include "ParameterWindow.h"

#include "DialogReturn.h"
#include "FileDialogs.h"
#include "FileTypes.h"
#include "FitOverlays.h"
#include "FitSettingsDialog.h"
#include "FitSettingsMemory.h"
#include "FittedParameters.h"
#include "GraphController.h"
#include "GraphOverlays.h"
#include "GraphWindow.h"
#include "MicrographFolder.h"
#include "MicrographWindow.h"
#include "MsgBoxEx.h"
#include "OpenGraphs.h"
#include "ParameterDocument.h"
#include "ParameterPanel.h"
#include "Printing.h"
#include "ResultsWindow.h"
#include "SafeWrite.h"
#include "ScreenPlacement.h"
#include "SizeFieldGuard.h"
#include "TextFormat.h"
#include "WindowOrder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace aberly {

namespace {

// A path that exists must be a writable regular file. A new path needs a writable parent folder;
// for a missing "/data/run.ctf", that is "/data".
bool canWriteFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return info.isFile() && info.isWritable();
    return QFileInfo(info.absolutePath()).isWritable();
}

} // namespace

// Connection order matters: on inputsChanged, Qt runs showToGraphs before checkInputs, so the
// graphs already hold the current sign and voltage when the buttons are judged. The size guard
// gets a lambda, so the largest plot size is worked out from the screen each time a size is
// checked, not once here. The fixed size is taken after the menu is built, so the menu bar's
// height counts. The two instance() calls are made only for their side effect; their results are
// discarded.
ParameterWindow::ParameterWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("ParameterWindow"));
    setWindowTitle(QStringLiteral("Untit"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setAcceptDrops(true);
    m_panel = new ParameterPanel(this);
    setCentralWidget(m_panel);
    m_graphs = new GraphController(this);
    connect(m_panel, &ParameterPanel::inputsChanged, this, &ParameterWindow::showToGraphs);
    connect(m_panel, &ParameterPanel::inputsChanged, this, &ParameterWindow::checkInputs);
    connect(m_panel, &ParameterPanel::userEdited, this, &ParameterWindow::userEdited);
    m_sizes = new SizeFieldGuard(this, m_panel->heightField(), m_panel->widthField(),
                                 m_panel->drawButton(), m_panel->redrawButton(),
                                 [this] { return largestPlotSize(graphContentArea()); });
    connect(m_sizes, &SizeFieldGuard::sizeEdited, this, &ParameterWindow::checkInputs);
    connect(m_panel, &ParameterPanel::drawClicked, this, &ParameterWindow::drawCommand);
    connect(m_panel, &ParameterPanel::resized, this, &ParameterWindow::fitToPanel);
    buildMenu();
    showToGraphs();
    setFixedSize(sizeHint());
    WindowOrder::instance();
    DialogReturn::instance();
}

// Deleting the controller in the destructor body runs its teardown before this window's members
// and QMainWindow base are destroyed.
ParameterWindow::~ParameterWindow() {
    delete m_graphs; // the graph windows go first, while this window is whole
    m_graphs = nullptr;
}

// Print and Close start disabled. Preferences and LoadImage do nothing unless their service
// callback is set.
void ParameterWindow::buildMenu() {
    for (MenuItem off : {MenuItem::Print, MenuItem::Close})
        m_menu.setEnabled(off, false);
    m_menu.addHandler(MenuItem::Preferences, [this] {
        if (m_services.preferences)
            m_services.preferences();
    });
    m_menu.addHandler(MenuItem::LoadImage, [this] {
        if (m_services.loadImage)
            m_services.loadImage();
    });
    m_menu.addHandler(MenuItem::Open, [this] {
        m_panel->titleField()->setFocus();
        OpenDataFile();
    });
    m_menu.addHandler(MenuItem::OpenMicrograph, [this] {
        const QStringList paths = askOpenFiles(
            this, tr("Open Micrograph"), dataFolder(),
            {tr("Micrographs (*.mrc *.mrcs *.map *.st *.tif *.tiff)"), tr("All files (*)")});
        // One chosen file opens a window with the remembered fit settings. Several go through the
        // batch settings dialog into a results window. A cancelled dialog gives no paths and does
        // nothing.
        if (paths.size() == 1)
            openMicrograph(paths.constFirst());
        else if (paths.size() > 1)
            openMicrographs(paths);
    });
    m_menu.addHandler(MenuItem::FitFolder, [this] {
        const QString folder = askFolder(this, tr("Fit Folder"), dataFolder());
        if (!folder.isEmpty())
            fitFolder(folder);
    });
    m_menu.addHandler(MenuItem::OpenResults, [this] {
        const QStringList paths = askOpenFiles(this, tr("Open Results"), dataFolder(),
                                               {tr("Results (*.txt *.star)"), tr("All files (*)")});
        if (!paths.isEmpty())
            openResults(paths);
    });
    m_menu.addHandler(MenuItem::PageSetup, [this] { showPageSetup(this); });
    // Save writes in place only when the controller reports it for the driven graph. Otherwise,
    // SaveDataFile falls through to the Save As dialog.
    m_menu.addHandler(MenuItem::Save, [this] {
        SaveDataFile(m_graphs->savedInPlace(drivenGraph()), drivenGraph());
    });
    m_menu.addHandler(MenuItem::SaveAs, [this] { SaveDataFile(false, drivenGraph()); });
    m_menu.install(this);
}

// Dialogs start in the folder reported by the open graphs, which setFolders and setTiedFile keep
// supplied with the project file and data folder.
QString ParameterWindow::dataFolder() const {
    return graphs().folder();
}

void ParameterWindow::setFolders(const QString& dataFolder, const QString& resourcesFolder) {
    m_dataFolder = dataFolder;
    m_resourcesFolder = resourcesFolder;
    graphs().setFolders(m_projectFile, m_dataFolder);
}

QSize ParameterWindow::screenSize() {
    return mainScreenSize();
}

// The largest client area of a graph window placed at the first cascade position. It runs from
// that window's top-left to the available area's right and bottom edges, less this window's right
// or bottom frame and the menu bar. QRect's right() and bottom() are inclusive, hence the +1.
// Example: right 1919, frame 8, x 40 gives width 1920−8−40=1872; bottom 1039, frame 8, menu 22, y
// 40 gives height 1040−8−22−40=970. With no primary screen, 3840×2160 is assumed.
QSize ParameterWindow::graphContentArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(3840, 2160);
    const QRect available = screen->availableGeometry();
    // A graph window has the frame and the menu bar this window has.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const int menu = menuBar() ? menuBar()->sizeHint().height() : 0;
    const QPoint first = cascadePlace(0);
    return QSize(available.right() + 1 - frame.right() - first.x(),
                 available.bottom() + 1 - frame.bottom() - menu - first.y());
}

ParameterForm ParameterWindow::form() const {
    return m_panel->form();
}

// The panel writes the form without running its handlers, so the graphs are updated here. The
// button checks are left to the caller.
void ParameterWindow::applyForm(const ParameterForm& form) {
    m_panel->applyForm(form);
    showToGraphs();
}

// The voltage goes to the graphs as the text typed, not as a parsed number.
void ParameterWindow::showToGraphs() {
    graphs().setDefocusSign(m_panel->defocusSign());
    graphs().setShownVoltage(m_panel->form().txtAcc.text());
}

void ParameterWindow::setEnvelopeChecked(bool checked) {
    m_panel->setEnvelopeChecked(checked);
}

void ParameterWindow::checkInputs() {
    ParameterForm f = form();
    ButtonStates b;
    // checkCurveChoice run last gives the whole verdict: a curve chosen and every value present.
    aberly::checkRequiredValues(f, b, graphCount());
    aberly::checkCurveChoice(f, b, graphCount());
    // Even when the form would allow Redraw, the controller can veto it; for example, after a file
    // was opened and the redraw is held.
    if (!m_graphs->redrawAvailable())
        b.redraw = false;
    m_panel->applyButtons(f, b);
}

// The redraw is released first, so the check that follows sees an edit as ending the hold that
// OpenDataFile set.
void ParameterWindow::userEdited() {
    m_graphs->releaseRedraw();
    checkInputs();
}

// drawCommand calls this before drawing, so both size fields are checked against the screen before
// any graph is made.
void ParameterWindow::checkPlotSize() {
    m_sizes->checkBoth();
}

void ParameterWindow::checkPlotHeight() {
    m_sizes->checkHeight();
}

void ParameterWindow::checkPlotWidth() {
    m_sizes->checkWidth();
}

int ParameterWindow::GetDefocusSign() const {
    return m_panel->defocusSign();
}

void ParameterWindow::SetDefocusSign(int sign) {
    m_panel->setDefocusSign(sign);
    showToGraphs();
}

double ParameterWindow::GetDefocusValue() const {
    return m_panel->defocusValue();
}

void ParameterWindow::SetDefocusValue(double value) {
    m_panel->setDefocusValue(value);
}

// Only the value flips, for example 1.5 becomes −1.5; the defocus sign the graphs use is left as
// it is.
void ParameterWindow::InvertDefocusValue() {
    SetDefocusValue(-GetDefocusValue());
}

void ParameterWindow::fitToPanel() {
    // The window has a fixed size and does not follow the panel by itself, so the size is taken
    // again from the new size hint.
    setFixedSize(sizeHint());
    // The window grown by the aberrations group stays whole on the screen it is on.
    if (isVisible())
        placeInsideScreen(this, geometry().topLeft());
}

// If the panel refuses the aberration inputs, the reason is shown, and neither the cursor nor the
// graphs are touched. Otherwise, only the clicked button shows the wait cursor while the size
// check and drawing run.
void ParameterWindow::drawCommand(bool redraw) {
    if (const QString why = m_panel->aberrationRefusal(); !why.isEmpty()) {
        showMessage(this, tr("%1 Nothing was drawn.").arg(why));
        return;
    }
    QPushButton* button = redraw ? m_panel->redrawButton() : m_panel->drawButton();
    button->setCursor(Qt::WaitCursor);
    checkPlotSize();
    if (redraw)
        redrawGraph();
    else
        drawNewGraph();
    button->setCursor(Qt::ArrowCursor);
}

void ParameterWindow::drawNewGraph() {
    m_graphs->drawNewGraph();
}

void ParameterWindow::redrawGraph() {
    m_graphs->redrawGraph();
}

void ParameterWindow::closeAllGraphs() {
    m_graphs->closeAllGraphs();
}

int ParameterWindow::drivenGraph() const {
    return m_graphs->drivenGraph();
}

void ParameterWindow::setDrivenGraph(int n) {
    m_graphs->setDrivenGraph(n);
}

OpenGraphs& ParameterWindow::graphs() const {
    return m_graphs->graphs();
}

GraphWindow* ParameterWindow::graphWindow(int n) const {
    return m_graphs->graphWindow(n);
}

int ParameterWindow::graphCount() const {
    return m_graphs->graphCount();
}

void ParameterWindow::captureForm(GraphWindow* graph) {
    m_graphs->captureForm(graph);
}

void ParameterWindow::restoreForm(GraphWindow* graph) {
    m_graphs->restoreForm(graph);
}

const DisplaySettings& ParameterWindow::displaySettings() const {
    return m_graphs->displaySettings();
}

void ParameterWindow::setDisplaySettings(const DisplaySettings& settings) {
    m_graphs->setDisplaySettings(settings);
}

bool ParameterWindow::formSaved() const {
    return m_graphs->formSaved();
}

void ParameterWindow::applySizeCorrection(const SizeCorrection& c) {
    m_panel->applySizeCorrection(c);
}

bool ParameterWindow::closeRequestAllowed() {
    // A results window still fitting asks first (quit and stop its run, or go on); its run stops
    // only once nothing else keeps the application open.
    QList<QPointer<QWidget>> others;
    // A first pass collects the visible results and micrograph windows. Any results window that
    // will not quit stops the whole close before anything is closed. QPointer lets a window
    // deleted by a later close be skipped instead of reached.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        if (auto* results = qobject_cast<ResultsWindow*>(w)) {
            if (!results->mayQuit())
                return false;
            others << w;
        } else if (qobject_cast<MicrographWindow*>(w)) {
            others << w;
        }
    }
    const auto closeOthers = [&others] {
        for (const QPointer<QWidget>& w : std::as_const(others))
            if (w)
                w->close();
    };
    // With Shift held, every graph is closed without the per-window questions, then the collected
    // windows, and the quit goes ahead.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
        m_graphs->closeAllGraphs();
        closeOthers();
        return true;
    }
    // Windows are closed from the back to the front of the window order. A graph window that is
    // showing its save dialog, or still visible after close(), stops the quit. The windows not
    // reached yet stay open.
    const QList<QWidget*> windows = WindowOrder::instance().frontToBack();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QPointer<QWidget> w = *it;
        if (!w || w == this || !w->isVisible())
            continue;
        if (auto* graph = qobject_cast<GraphWindow*>(w.data())) {
            if (graph->isShowingSaveDialog())
                return false;
            graph->close();
            if (w && w->isVisible())
                return false; // Cancel, or Save without saving
        } else if (w->inherits("aberly::PictureWindow")) {
            w->close();
        }
    }
    // The results and micrograph windows close only after every graph window has let itself be
    // closed.
    closeOthers();
    return true;
}

void ParameterWindow::closeEvent(QCloseEvent* event) {
    if (!closeRequestAllowed()) {
        event->ignore();
        return;
    }
    event->accept();
    // The quit is queued, so it runs after this close event has been accepted and returned to the
    // event loop.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool ParameterWindow::event(QEvent* event) {
    // The verdict depends on graphCount() and the controller's redraw state, which can change
    // while another window is active. Checking again on activation brings the buttons up to date.
    if (event->type() == QEvent::WindowActivate)
        checkInputs();
    return QMainWindow::event(event);
}

// The names File > Open Micrograph... offers; dropped, they open micrograph windows.
static bool isMicrographName(const QString& path) {
    return MicrographFolder::isMicrographName(path);
}

// Only the first URL decides. Its suffix is compared in lower case, so "Run.CTF" counts as "ctf".
// Anything not accepted here makes the drop refused.
void ParameterWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString path = urls.first().toLocalFile();
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("ctf") || ext == QLatin1String("bmp") || isMicrographName(path))
        event->acceptProposedAction();
}

// When the first file is a micrograph, every micrograph in the drop is opened and the other files
// are skipped. Otherwise, only the first file goes to the openDocument service, and nothing
// happens if that service is unset.
void ParameterWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString path = urls.first().toLocalFile();
    if (isMicrographName(path)) {
        // Every micrograph dropped gets its window.
        for (const QUrl& url : urls) {
            if (url.isLocalFile() && isMicrographName(url.toLocalFile()))
                openMicrograph(url.toLocalFile());
        }
        return;
    }
    if (m_services.openDocument)
        m_services.openDocument(path);
}

QString ParameterWindow::defaultCtfFile() const {
    // "Default" plus the CTF extension, inside the resources folder.
    return QDir(m_resourcesFolder).filePath(QStringLiteral("Default") + FileTypes::CTF().extension);
}

// The title is the file name with "-CTF" appended. Save As offers cutCTF() of this title as the
// suggested name.
void ParameterWindow::setTiedFile(const QString& path) {
    m_projectFile = path;
    graphs().setFolders(m_projectFile, m_dataFolder);
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("-CTF"));
}

bool ParameterWindow::OpenDataFile(const QString& chosen) {
    QString path = chosen;
    if (path.isEmpty()) {
        path = askOpenFile(this, tr("Open"), dataFolder(), {FileTypes::CTF().dialogFilter()});
        if (path.isEmpty())
            return false;
    }
    // The document starts from the current form and display settings. If reading fails, it is
    // dropped, and neither the window nor the tie to a file changes.
    ParameterDocument document(form(), displaySettings());
    QString error;
    if (!document.readFile(path, error)) {
        showMessage(this, tr("Can't open %1. Nothing was changed.").arg(error));
        return false;
    }
    // Settings are applied before the form, and applyForm passes the new sign and voltage to the
    // graphs. The redraw is held before checkInputs, so Redraw stays off until the user edits.
    setDisplaySettings(document.settings());
    applyForm(document.form());
    setTiedFile(path);
    m_graphs->setFormSaved(true);
    m_graphs->holdRedraw();
    checkInputs();
    activateWindow();
    return true;
}

// The text is built in full before anything is written, so an error in the form leaves the file on
// disk untouched. Both steps report failure as a non-empty error string.
bool ParameterWindow::writeParameterFile(const QString& path, int graphNumber) {
    const CtfSaveResult result =
        ParameterDocument(form(), m_graphs->settingsToSave(graphNumber)).text();
    if (!result.error.isEmpty()) {
        showMessage(this, tr("Nothing was saved. %1").arg(result.error));
        return false;
    }
    const QString error = writeFileSafely(path, result.text.toUtf8());
    if (!error.isEmpty()) {
        showMessage(this, tr("%1. The file was left as it was.").arg(error));
        return false;
    }
    return true;
}

void ParameterWindow::SaveDataFile(bool saveInPlace, int graphNumber) {
    // An empty project file turns Save into Save As, even when saving in place was asked for.
    if (saveInPlace && !m_projectFile.isEmpty()) {
        if (ParameterDocument::isDefaultFileName(m_projectFile)) {
            showMessage(this, tr("Data can't be saved on the Default file."));
            return;
        }
        // The tied path may have been replaced by a folder since it was opened or saved.
        if (QFileInfo(m_projectFile).isDir()) {
            showMessage(this, tr("\"%1\" is a folder now. Nothing was saved.")
                                  .arg(QFileInfo(m_projectFile).fileName()));
            return;
        }
        if (!canWriteFile(m_projectFile)) {
            showMessage(this, tr("File was read only."));
            return;
        }
        if (!writeParameterFile(m_projectFile, graphNumber))
            return;
        setTiedFile(m_projectFile);
        m_graphs->markSaved(graphNumber, m_projectFile);
        return;
    }
    // The dialog opens again when the replace question is cancelled or the Default file is chosen.
    // It ends when the dialog itself is cancelled or after one write attempt, whether that write
    // succeeds or fails.
    for (;;) {
        const QString path = askSaveFile(this, tr("Save As"), dataFolder(), cutCTF(windowTitle()),
                                         {FileTypes::CTF().dialogFilter()});
        if (path.isEmpty())
            return;
        // An existing file without the CTF extension gets an extra replace question before it is
        // written over.
        if (!ParameterDocument::hasCtfExtension(path) && QFileInfo::exists(path)) {
            if (MsgBoxEx(tr("Do you want to replace the data with the old one?"), QString(),
                         Buttons::OkCancel, Icon::Question, this) == Answer::Cancel)
                continue;
        }
        if (ParameterDocument::isDefaultFileName(path)) {
            showMessage(this, tr("Data can't be saved on the Default file."));
            continue;
        }
        if (!writeParameterFile(path, graphNumber))
            return;
        setTiedFile(path);
        // setTiedFile has just set m_projectFile to the chosen path, so the graph is marked as
        // saved in that file.
        m_graphs->markSaved(graphNumber, m_projectFile);
        return;
    }
}

} // namespace aberly

namespace aberly {

void ParameterWindow::openMicrograph(const QString& path) {
    // The last fit's settings, not the plotting values: a micrograph is most often of the
    // microscope the last one was.
    openMicrograph(path, FitSettingsMemory::startingSettings());
}

// If the window cannot be made, only the error is shown. A saved row, passed when a results window
// reopens a micrograph, shows its earlier fit. The window's two callbacks send fitted values back
// into this form and draw a fit under the micrograph's file name.
void ParameterWindow::openMicrograph(const QString& path, const FitSettings& prefill,
                                     const FitResultsRow* saved, const FitResult* fit) {
    QString error;
    MicrographWindow* window = MicrographWindow::open(path, prefill, &error);
    if (!window) {
        QMessageBox::warning(this, tr("Open Micrograph"), error);
        return;
    }
    if (saved)
        window->showSavedFit(*saved, fit);
    window->setUseValues([this](const CtfPhase& fit) { useFittedValues(fit); });
    const QString name = QFileInfo(path).fileName();
    window->setShowGraph([this, name](const FitResult& fit, const FitSettings& settings) {
        drawFit(fit, settings, name);
    });
    // Cascaded from the micrograph windows already open, as graph windows are, on the screen.
    QList<QPoint> taken;
    // The top-left corners of the visible micrograph windows are the places the cascade must not
    // reuse.
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && qobject_cast<MicrographWindow*>(other))
            taken << other->geometry().topLeft();
    }
    window->adjustSize();
    // Never larger than the screen it opens on (a narrow screen takes a narrower window).
    const QMargins frame = frameMarginsOf(window);
    const QSize room = availableAreaAt(pos()).size() -
                       QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    window->resize(window->size().boundedTo(room));
    // Candidates start 40 pixels right of and below this window and step by 30; each one is moved
    // inside the screen it falls on.
    const QPoint at = freeCascadePlace(
        pos() + QPoint(40, 40), QPoint(30, 30),
        [window](QPoint p) {
            return clientPlaceInside(p, window->size(), frameMarginsOf(window), availableAreaAt(p));
        },
        taken);
    window->setGeometry(QRect(at, window->size()));
    window->show();
}

void ParameterWindow::openMicrographs(const QStringList& paths) {
    FitSettings settings = FitSettingsMemory::startingSettings();
    // Zero leaves each micrograph its own pixel size unless the dialog is given one.
    settings.pixelSize = 0; // each micrograph's own, unless one is given
    if (!FitSettingsDialog::ask(this, int(paths.size()), settings))
        return;
    // The settings are remembered before the run, so the next single micrograph opens with them.
    FitSettingsMemory::setLastFit(settings);
    showResults(ResultsWindow::fitMicrographs(paths, settings));
}

void ParameterWindow::fitFolder(const QString& folder) {
    QString error;
    const QStringList paths = MicrographFolder::list(folder, &error);
    if (paths.isEmpty()) {
        QMessageBox::warning(this, tr("Fit Folder"), error);
        return;
    }
    openMicrographs(paths);
}

void ParameterWindow::openResults(const QStringList& paths) {
    QString error;
    ResultsWindow* window = ResultsWindow::openFiles(paths, &error);
    if (window)
        showResults(window);
    // With a window, the errors name the files that were left out and appear over that window.
    // Without one, the error alone appears over this window.
    if (!error.isEmpty())
        QMessageBox::warning(window ? static_cast<QWidget*>(window) : this, tr("Open Results"),
                             window ? tr("Not opened:\n%1").arg(error) : error);
}

void ParameterWindow::showResults(ResultsWindow* window) {
    // Rows in the results window reopen their micrograph with the saved fit shown.
    window->setOpenMicrograph(
        [this](const QString& path, const FitSettings& prefill, const FitResultsRow& saved,
               const FitResult* fit) { openMicrograph(path, prefill, &saved, fit); });
    placeInsideScreen(window, pos() + QPoint(40, 40));
    window->show();
}

// The fit's values drawn as Draw draws them, for the microscope it was fitted for and without the
// plotting envelopes, in a new graph window that overlays the spectrum's average along the fitted
// rings, the fitted CTF² and the fit's correlation as measured data.
void ParameterWindow::drawFit(const FitResult& fit, const FitSettings& settings,
                              const QString& micrograph) {
    // Starting from the current form keeps every field that the fit does not set.
    ParameterForm f = form();
    // Written as the fit window shows them, and read as the fields read them.
    f.txtAcc = FormValue::typed(QString::number(settings.voltage));
    f.txtSph = FormValue::typed(QString::number(settings.cs)); // mm in either unit system
    f.txtAmpContrast = FormValue::typed(QString::number(settings.amplitudeContrast));
    // The plotting envelopes are not the micrograph's: drawn with them the theory would die
    // where the fitted rings still show. The fit's own CTF², scaled to the data, goes with it.
    f.chkEnv = f.chkEB = false;
    // The form must be applied first: useFittedValues reads form() again and would otherwise undo
    // these fields.
    applyForm(f);
    useFittedValues(fit.ctf);
    // A refused or failed draw leaves the graph count unchanged, and that is how it is recognised
    // here. After a successful draw, the driven graph is the new one, and it gets the overlays.
    const int before = graphCount();
    drawCommand(false);
    GraphWindow* graph = graphCount() > before ? graphWindow(drivenGraph()) : nullptr;
    if (!graph)
        return; // the parameter window says why nothing was drawn
    for (FitOverlay& o : fitOverlays(fit, micrograph))
        graph->overlays()->addSeries(o.label, std::move(o.series));
}

void ParameterWindow::useFittedValues(const CtfPhase& fit) {
    ParameterForm f = form();
    // The sign goes with the form's defocus sign, so the fitted numbers are read in the same sign
    // convention the fields use.
    const FittedParameters p = FittedParameters::of(fit, f.defocusSign);
    // Lengths in the unit setting of the window (Angstrom or nm).
    const double scale = f.units().angstrom ? 1.0 : 0.1;
    // Rounded as the fit shows them; the fields stand for the rounded numbers.
    const auto text = [](double v, int decimals) {
        return FormValue::typed(QString::number(v, 'f', decimals));
    };
    // Nanometres get two decimals and Angstrom one: 15234.56 Å is shown as "1523.46" in nm and
    // "15234.6" in Angstrom. Angles and phase shift are not scaled.
    f.txtDefocV = text(p.defocus * scale, scale < 1 ? 2 : 1);
    f.txtAstigAmp = text(p.astigmatism * scale, scale < 1 ? 2 : 1);
    f.txtAstigAngle = text(p.astigmatismAngle, 1);
    f.txtPhaseShift = text(p.phaseShift, 1);
    applyForm(f);
    // The fitted values count as a user edit: a held redraw is released, and the buttons are
    // judged again.
    userEdited();
}

} // namespace aberly
