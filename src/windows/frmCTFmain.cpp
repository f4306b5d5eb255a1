/*
 * Runs the main parameter window: a fixed layout of numeric fields, curve check boxes and
 * Draw/Redraw buttons for optical parameters, and the graph windows (frmOrigin) drawn from them
 * and held in m_view. Every edit or activation goes through checkInputs, which builds a
 * ParameterForm snapshot with form(), lets ::nullchk and ::selectChk decide the button states and
 * applies them. Draw creates a numbered graph, copies the form into its P with tmpSave and draws
 * it; Redraw does the same to the graph named by m_frmNumber, and tmpLoad copies a graph's values
 * back and makes it the driven one. Size fields are checked when focus leaves them, using the
 * pending flags, m_inSizeCheck and m_sizeCheckAwaitsRelease to time the check around clicks. Files
 * are read and written through ParameterDocument, and the constructor must build both control sets
 * before connectHandlers, which finds the line edits with findChildren.
 */
#include "frmCTFmain.h"

#include "AberlyCommon.h"
#include "FileDialogs.h"
#include "FileTypes.h"
#include "MsgBoxEx.h"
#include "NumEditField.h"
#include "ParameterDocument.h"
#include "ParameterTransfer.h"
#include "Placed.h"
#include "Printing.h"
#include "SafeWrite.h"
#include "TextFormat.h"
#include "Wavelength.h"
#include "WindowOrder.h"
#include "frmOrigin.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

namespace {

// Unit labels follow their field and are left-aligned; captions precede it and are right-aligned.
// Both are vertically centred so their text lines up with the 20-pixel fields.
QLabel* label(QWidget* parent, const char* name, const QString& text, QRect r, bool unit) {
    auto* l = placed<QLabel>(parent, name, r);
    l->setText(text);
    l->setAlignment((unit ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return l;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text, QRect r) {
    auto* c = placed<QCheckBox>(parent, name, r);
    c->setText(text);
    return c;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& title, QRect r) {
    auto* g = placed<QGroupBox>(parent, name, r);
    g->setTitle(title);
    return g;
}

// Only the file-name part is compared, ignoring case, so a Default file in any folder, in any
// letter case, is recognised.
bool isDefaultFileName(const QString& path) {
    return QFileInfo(path).fileName().compare(
               QStringLiteral("default") + FileTypes::CTF().extension, Qt::CaseInsensitive) == 0;
}

// Compares the last extension.size() characters ignoring case. A name shorter than the extension
// gives the whole name, which matches only when it equals the extension.
bool CheckExt(const QString& name, const QString& extension) {
    return name.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0;
}

// Watches the whole application for the end of the click under way, then runs a function once
// that release has been delivered (so that whatever was clicked has seen it).
class AfterMouseRelease : public QObject {
public:
    // The filter sits on the application object, so it sees the release whichever widget gets it.
    // Parenting to owner ends the watcher with the owner if no release ever comes.
    AfterMouseRelease(QObject* owner, std::function<void()> then)
        : QObject(owner), m_then(std::move(then)) {
        qApp->installEventFilter(this);
    }

protected:
    // The filter is removed before anything else, and std::exchange empties m_then, so a second
    // release arriving before deleteLater takes effect cannot run the function again. The zero
    // timer with parent() as context runs it after the release has been delivered, and not at all
    // if the parent is gone. Returning false never consumes any event.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && m_then) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, parent(), std::exchange(m_then, nullptr));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

// An existing path must be a regular, writable file; a path that does not exist yet needs a
// writable containing folder.
bool IsWriteOK(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return info.isFile() && info.isWritable();
    return QFileInfo(info.absolutePath()).isWritable();
}

} // namespace

// The build steps run in this order: connectHandlers relies on the controls of both build steps
// existing, and setFixedSize reads sizeHint only after every control is placed.
frmCTFmain::frmCTFmain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmCTFmain"));
    setWindowTitle(QStringLiteral("Untit"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setAcceptDrops(true);
    buildControls();
    buildExtendedControls();
    connectHandlers();
    buildMenu();
    // The window takes its size from the finished layout and cannot be resized.
    setFixedSize(sizeHint());
    SetfrmNumber(0); // no graph driven yet
    WindowOrder::instance();
}

// Deletes graphs from the highest index down to 1; index 0 is not deleted here.
frmCTFmain::~frmCTFmain() {
    for (int n = m_view.size() - 1; n >= 1; --n)
        delete m_view.at(n);
}

void frmCTFmain::buildControls() {
    auto* c = new QWidget(this);
    setCentralWidget(c);
    // Size for the basic controls only; buildExtendedControls widens it afterwards.
    c->setFixedSize(418, 444);
    // The layout was designed for 12-pixel text; keep it so that every caption fits.
    QFont font = c->font();
    font.setPixelSize(12);
    c->setFont(font);
    label(c, "Label1", QStringLiteral("Title:"), {4, 12, 40, 20}, false);
    txtTitle = placed<QLineEdit>(c, "txtTitle", {48, 12, 350, 20});
    txtTitle->setMaxLength(72);

    group(c, "Frame1", QStringLiteral("Optical Parameters"), {12, 40, 386, 208});
    label(c, "lblSph", QStringLiteral("Spherical aberration coefficient (C3):"), {14, 60, 223, 20},
          false);
    txtSph = placed<NumEditField>(c, "txtSph", {239, 60, 58, 20});
    label(c, "lblSphU", QStringLiteral("mm"), {302, 60, 64, 20}, true);
    label(c, "lblFifthSphAbe", QStringLiteral("Fifth order Spherical aberration (C5):"),
          {14, 84, 223, 20}, false);
    txtFifthSphAbe = placed<NumEditField>(c, "txtFifthSphAbe", {239, 83, 58, 20});
    // The C5 field starts at 0, so it already holds a value when the user never touches it.
    txtFifthSphAbe->setText(QStringLiteral("0"));
    label(c, "lblFifthSphAbeUnit", QStringLiteral("mm"), {302, 82, 64, 20}, true);
    label(c, "lblDefocV", QStringLiteral("Defocus values:"), {40, 108, 192, 20}, false);
    txtDefocV = placed<NumEditField>(c, "txtDefocV", {239, 108, 58, 20});
    lblDefocVU = label(c, "lblDefocVU", QStringLiteral("Angstrom"), {302, 108, 80, 20}, true);
    label(c, "lblDefocS", QStringLiteral("Defocus spread:"), {40, 136, 192, 20}, false);
    txtDefocS = placed<NumEditField>(c, "txtDefocS", {239, 136, 58, 20});
    lblDefocSU = label(c, "lblDefocSU", QStringLiteral("Angstrom"), {302, 136, 80, 20}, true);
    label(c, "lblBeam", QStringLiteral("Beam convergence:"), {40, 164, 192, 20}, false);
    txtBeam = placed<NumEditField>(c, "txtBeam", {239, 164, 58, 20});
    lblBeamU = label(c, "lblBeamU", QStringLiteral("/Angstrom"), {302, 164, 80, 20}, true);
    label(c, "lblAcc", QStringLiteral("Accelerating voltage:"), {40, 192, 192, 20}, false);
    txtAcc = placed<NumEditField>(c, "txtAcc", {239, 192, 58, 20});
    label(c, "lblAccU", QStringLiteral("kV"), {302, 192, 64, 20}, true);
    label(c, "lblWaveLabel", QStringLiteral("Wave length:"), {40, 220, 192, 20}, false);
    lblWaveLength = label(c, "lblWaveLength", QString(), {239, 220, 66, 20}, true);
    lblWaveLengthU =
        label(c, "lblWaveLengthU", QStringLiteral("Angstrom"), {306, 220, 80, 20}, true);

    group(c, "Frame3", QStringLiteral("Graph selection"), {12, 260, 215, 164});
    chkSin = check(c, "chkSin", QStringLiteral("Phase CTF (sin)"), {24, 280, 196, 20});
    chkCos = check(c, "chkCos", QStringLiteral("Amplitude CTF (cos)"), {24, 308, 196, 20});
    chkEnv = check(c, "chkEnv", QStringLiteral("Envelope "), {24, 336, 196, 20});
    chkEf = check(c, "chkEf", QStringLiteral("Defocus spread (Ef)"), {36, 364, 184, 20});
    chkEs = check(c, "chkEs", QStringLiteral("Beam convergence (Es)"), {36, 392, 184, 20});
    // The envelope box starts disabled; its enabled state is later taken from the form's
    // chkEnvEnabled in applyForm and applyButtons.
    chkEnv->setEnabled(false);

    label(c, "lblAper", QStringLiteral("Calculation range:"), {226, 260, 118, 16}, false);
    txtAper = placed<NumEditField>(c, "txtAper", {246, 280, 54, 20});
    lblAperU = label(c, "lblAperU", QStringLiteral("/Angstrom"), {304, 280, 80, 20}, true);
    group(c, "Frame2", QStringLiteral("Size"), {234, 308, 164, 80});
    label(c, "lblHeight", QStringLiteral("Height:"), {238, 328, 52, 20}, false);
    txtHeight = placed<QLineEdit>(c, "txtHeight", {294, 328, 54, 20});
    // Four characters cap a typed size at 9999; applyForm truncates loaded sizes to the same
    // length.
    txtHeight->setMaxLength(4);
    label(c, "Label2", QStringLiteral("pixel"), {352, 328, 40, 20}, true);
    label(c, "lblWidth", QStringLiteral("Width:"), {238, 356, 52, 20}, false);
    txtWidth = placed<QLineEdit>(c, "txtWidth", {294, 356, 54, 20});
    txtWidth->setMaxLength(4);
    label(c, "Label3", QStringLiteral("pixel"), {352, 356, 40, 20}, true);
    cmdDraw = placed<QPushButton>(c, "cmdDraw", {244, 400, 70, 24});
    cmdDraw->setText(QStringLiteral("Draw"));
    cmdRedraw = placed<QPushButton>(c, "cmdRedraw", {326, 400, 70, 24});
    cmdRedraw->setText(QStringLiteral("Redraw"));
    // Neither button is a default button, so Enter in a field never draws. Both start disabled
    // until checkInputs enables them.
    for (QPushButton* b : {cmdDraw, cmdRedraw}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setEnabled(false);
    }

    QWidget* order[] = {txtTitle, txtSph,    txtFifthSphAbe, txtDefocV, txtDefocS, txtBeam,
                        txtAcc,   chkSin,    chkCos,         chkEnv,    chkEf,     chkEs,
                        txtAper,  txtHeight, txtWidth,       cmdDraw,   cmdRedraw};
    // Chains each control to the next, so Tab runs from the title down to Redraw.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void frmCTFmain::buildExtendedControls() {
    QWidget* c = centralWidget();
    // 738 pixels make room for the extended group, which spans x 410 to 726.
    c->setFixedSize(738, 444); // the group below sits right of everything else
    group(c, "Frame4", QStringLiteral("Extended CTF model"), {410, 40, 316, 208});
    // Each row is a caption, a numeric field preset to 0 and a unit label. The pair is returned so
    // that a caller can also keep the unit label when form() and applyForm read or write it.
    const auto row = [c](const char* labelName, const QString& text, const char* fieldName,
                         const char* unitName, const QString& unit, int top) {
        label(c, labelName, text, {414, top, 176, 20}, false);
        auto* field = placed<NumEditField>(c, fieldName, {594, top, 58, 20});
        field->setText(QStringLiteral("0"));
        QLabel* unitLabel = label(c, unitName, unit, {657, top, 66, 20}, true);
        return std::make_pair(field, unitLabel);
    };
    txtAmpContrast = row("lblAmpContrast", QStringLiteral("Amplitude contrast (W):"),
                         "txtAmpContrast", "lblAmpContrastU", QStringLiteral("0 to 1"), 60)
                         .first;
    txtPhaseShift = row("lblPhaseShift", QStringLiteral("Phase shift (\u03C6):"), "txtPhaseShift",
                        "lblPhaseShiftU", QStringLiteral("deg"), 84)
                        .first;
    std::tie(txtBfactor, lblBfactorU) =
        row("lblBfactor", QStringLiteral("B-factor (B):"), "txtBfactor", "lblBfactorU",
            QStringLiteral("Angstrom\u00B2"), 108);
    std::tie(txtAstigAmp, lblAstigAmpU) =
        row("lblAstigAmp", QStringLiteral("Astigmatism (A):"), "txtAstigAmp", "lblAstigAmpU",
            QStringLiteral("Angstrom"), 136);
    txtAstigAngle = row("lblAstigAngle", QStringLiteral("Astigmatism azimuth (\u03B8A):"),
                        "txtAstigAngle", "lblAstigAngleU", QStringLiteral("deg"), 164)
                        .first;
    chkEB = check(c, "chkEB", QStringLiteral("Envelope: B-factor (EB)"), {424, 192, 260, 20});

    // Starting the chain at cmdRedraw continues the tab order from the last basic control into the
    // extended group.
    QWidget* order[] = {cmdRedraw,   txtAmpContrast, txtPhaseShift, txtBfactor,
                        txtAstigAmp, txtAstigAngle,  chkEB};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    // Extended fields re-check the buttons on every change and get the focus filter, so entering
    // one selects its text.
    for (NumEditField* f :
         {txtAmpContrast, txtPhaseShift, txtBfactor, txtAstigAmp, txtAstigAngle}) {
        connect(f, &QLineEdit::textChanged, this, &frmCTFmain::checkInputs);
        f->installEventFilter(this);
    }
    connect(chkEB, &QCheckBox::clicked, this, [this] { selectChk(); });
}

void frmCTFmain::connectHandlers() {
    for (NumEditField* f : {txtSph, txtFifthSphAbe, txtDefocV, txtDefocS, txtBeam, txtAper})
        connect(f, &QLineEdit::textChanged, this, &frmCTFmain::checkInputs);
    // The voltage field goes through onVoltageChanged, which refreshes the wavelength before
    // checking.
    connect(txtAcc, &QLineEdit::textChanged, this, &frmCTFmain::onVoltageChanged);
    for (QLineEdit* f : {txtHeight, txtWidth}) {
        // Size fields are filtered on every change, including changes made by setText, before
        // checkInputs runs.
        connect(f, &QLineEdit::textChanged, this, [this, f] { filterSizeField(f); });
        f->installEventFilter(this);
    }
    for (QLineEdit* f : {static_cast<QLineEdit*>(txtSph), static_cast<QLineEdit*>(txtFifthSphAbe),
                         static_cast<QLineEdit*>(txtDefocV), static_cast<QLineEdit*>(txtDefocS),
                         static_cast<QLineEdit*>(txtBeam), static_cast<QLineEdit*>(txtAcc),
                         static_cast<QLineEdit*>(txtAper)})
        f->installEventFilter(this);
    // textEdited fires only for typing, not for setText, so values loaded by applyForm do not
    // clear m_redrawHeld; only the user's own edits do.
    for (QLineEdit* f : findChildren<QLineEdit*>())
        connect(f, &QLineEdit::textEdited, this, &frmCTFmain::userEdited);
    // clicked, unlike toggled, comes only from the user, so setChecked in applyForm does not count
    // as an edit.
    for (QCheckBox* c : {chkSin, chkCos, chkEnv, chkEf, chkEs})
        connect(c, &QCheckBox::clicked, this, &frmCTFmain::userEdited);
    // The buttons are watched for losing focus; eventFilter uses that to run size checks the user
    // left pending without drawing.
    cmdDraw->installEventFilter(this);
    cmdRedraw->installEventFilter(this);
    connect(cmdDraw, &QPushButton::clicked, this, [this] { drawCommand(false); });
    connect(cmdRedraw, &QPushButton::clicked, this, [this] { drawCommand(true); });
}

void frmCTFmain::buildMenu() {
    // Print and Close start disabled in this window's menu.
    for (const char* off : {"FilePrint", "FileClose"})
        m_menu.setEnabled(QString::fromUtf8(off), false);
    // Preferences and image loading are forwarded to optional services and do nothing when none is
    // set.
    m_menu.addHandler(QStringLiteral("EditPreferences"), [this] {
        if (m_services.preferences)
            m_services.preferences();
    });
    m_menu.addHandler(QStringLiteral("FileLoadImage"), [this] {
        if (m_services.loadImage)
            m_services.loadImage();
    });
    m_menu.addHandler(QStringLiteral("FileOpen"), [this] {
        txtTitle->setFocus();
        OpenDataFile();
    });
    m_menu.addHandler(QStringLiteral("FilePageSetup"), [this] { showPageSetup(this); });
    // Save writes in place only when the driven graph (or, with no graph driven, the form) has
    // been saved before; otherwise it behaves as Save As.
    m_menu.addHandler(QStringLiteral("FileSave"),
                      [this] { SaveDataFile(savedInPlace(m_frmNumber), m_frmNumber); });
    m_menu.addHandler(QStringLiteral("FileSaveas"), [this] { SaveDataFile(false, m_frmNumber); });
    m_menu.install(this);
}

void frmCTFmain::setFolders(const QString& dataFolder, const QString& resourcesFolder) {
    m_dataFolder = dataFolder;
    m_resourcesFolder = resourcesFolder;
}

QSize frmCTFmain::screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a fixed 3840 by 2160 size stands in.
    return screen ? screen->size() : QSize(3840, 2160);
}

// Space left for a graph's content from the first cascade position to the bottom-right of the
// available area, minus this window's frame and menu bar. Example: available 0..1919 by 0..1039,
// right and bottom frame 8, menu 22, first place (20, 30) give 1920 − 8 − 20 = 1892 by 1040 − 8 −
// 22 − 30 = 980.
QSize frmCTFmain::graphContentArea() const {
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

// A side-effect-free snapshot of every field, check box, unit label and the defocus sign;
// checkInputs, tmpSave and file writing all start from it.
ParameterForm frmCTFmain::form() const {
    ParameterForm f;
    f.windowTitle = windowTitle();
    f.txtTitle = txtTitle->text();
    f.txtSph = txtSph->text();
    f.txtFifthSphAbe = txtFifthSphAbe->text();
    f.txtDefocV = txtDefocV->text();
    f.txtDefocS = txtDefocS->text();
    f.txtBeam = txtBeam->text();
    f.txtAcc = txtAcc->text();
    f.lblWaveLength = lblWaveLength->text();
    f.txtAper = txtAper->text();
    f.txtHeight = txtHeight->text();
    f.txtWidth = txtWidth->text();
    f.chkSin = chkSin->isChecked();
    f.chkCos = chkCos->isChecked();
    f.chkEnv = chkEnv->isChecked();
    f.chkEf = chkEf->isChecked();
    f.chkEs = chkEs->isChecked();
    f.chkEnvEnabled = chkEnv->isEnabled();
    f.lblDefocVU = lblDefocVU->text();
    f.lblDefocSU = lblDefocSU->text();
    f.lblBeamU = lblBeamU->text();
    f.lblAperU = lblAperU->text();
    f.lblWaveLengthU = lblWaveLengthU->text();
    f.defocusSign = m_iDefocusSign;
    f.txtAmpContrast = txtAmpContrast->text();
    f.txtPhaseShift = txtPhaseShift->text();
    f.txtBfactor = txtBfactor->text();
    f.txtAstigAmp = txtAstigAmp->text();
    f.txtAstigAngle = txtAstigAngle->text();
    f.chkEB = chkEB->isChecked();
    f.lblBfactorU = lblBfactorU->text();
    f.lblAstigAmpU = lblAstigAmpU->text();
    return f;
}

void frmCTFmain::applyForm(const ParameterForm& f) {
    // Written in this order so that the wavelength written last wins over the one the voltage
    // would compute; the handlers are not run, the caller runs the checks it needs.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(txtSph),    QSignalBlocker(txtFifthSphAbe), QSignalBlocker(txtDefocV),
        QSignalBlocker(txtDefocS), QSignalBlocker(txtBeam),        QSignalBlocker(txtAcc),
        QSignalBlocker(txtAper),   QSignalBlocker(txtHeight),      QSignalBlocker(txtWidth)};
    // Only the numeric and size fields are blocked here; the title and check boxes have no handler
    // that setText or setChecked would set off.
    setWindowTitle(f.windowTitle);
    txtTitle->setText(f.txtTitle);
    txtSph->setText(f.txtSph);
    txtFifthSphAbe->setText(f.txtFifthSphAbe);
    txtAcc->setText(f.txtAcc);
    // Loaded sizes are cut to four characters to match the fields' maximum length.
    txtHeight->setText(f.txtHeight.left(4));
    txtWidth->setText(f.txtWidth.left(4));
    chkSin->setChecked(f.chkSin);
    chkCos->setChecked(f.chkCos);
    chkEf->setChecked(f.chkEf);
    chkEs->setChecked(f.chkEs);
    chkEnv->setChecked(f.chkEnv);
    chkEnv->setEnabled(f.chkEnvEnabled);
    txtDefocV->setText(f.txtDefocV);
    txtDefocS->setText(f.txtDefocS);
    txtAper->setText(f.txtAper);
    lblWaveLength->setText(f.lblWaveLength);
    txtBeam->setText(f.txtBeam);
    lblDefocVU->setText(f.lblDefocVU);
    lblDefocSU->setText(f.lblDefocSU);
    lblBeamU->setText(f.lblBeamU);
    lblAperU->setText(f.lblAperU);
    lblWaveLengthU->setText(f.lblWaveLengthU);
    m_iDefocusSign = f.defocusSign;
    // The extended fields are also connected to checkInputs, so they are blocked for their writes
    // too.
    const QSignalBlocker extendedBlockers[] = {
        QSignalBlocker(txtAmpContrast), QSignalBlocker(txtPhaseShift), QSignalBlocker(txtBfactor),
        QSignalBlocker(txtAstigAmp), QSignalBlocker(txtAstigAngle)};
    txtAmpContrast->setText(f.txtAmpContrast);
    txtPhaseShift->setText(f.txtPhaseShift);
    txtBfactor->setText(f.txtBfactor);
    txtAstigAmp->setText(f.txtAstigAmp);
    txtAstigAngle->setText(f.txtAstigAngle);
    chkEB->setChecked(f.chkEB);
    lblBfactorU->setText(f.lblBfactorU);
    lblAstigAmpU->setText(f.lblAstigAmpU);
    // With their signals blocked the fields can't see the new text: show each from its start.
    for (NumEditField* field :
         {txtSph, txtFifthSphAbe, txtDefocV, txtDefocS, txtBeam, txtAcc, txtAper, txtAmpContrast,
          txtPhaseShift, txtBfactor, txtAstigAmp, txtAstigAngle})
        field->setCursorPosition(0);
}

// ::nullchk or ::selectChk may have written a wavelength into f; it is copied back only when it
// differs from what is shown.
void frmCTFmain::applyButtons(const ParameterForm& f, const ButtonStates& b) {
    cmdDraw->setEnabled(b.draw);
    cmdRedraw->setEnabled(b.redraw);
    chkEnv->setEnabled(f.chkEnvEnabled);
    if (lblWaveLength->text() != f.lblWaveLength)
        lblWaveLength->setText(f.lblWaveLength);
}

// Draw follows the checks alone; Redraw also needs a driven graph that is still visible and no
// hold from opening a file.
void frmCTFmain::checkInputs() {
    ParameterForm f = form();
    ButtonStates b;
    // selectChk run last gives the whole verdict: a curve chosen and every value present.
    ::nullchk(f, b, cntfrm());
    ::selectChk(f, b, cntfrm());
    // m_frmNumber 0 means no graph is driven.
    const frmOrigin* driven = m_frmNumber > 0 ? m_view.at(m_frmNumber) : nullptr;
    if (!driven || !driven->isVisible() || m_redrawHeld)
        b.redraw = false;
    applyButtons(f, b);
}

// Any user edit releases the Redraw hold, so the edited values can be pushed to the driven graph.
void frmCTFmain::userEdited() {
    m_redrawHeld = false;
    checkInputs();
}

// The wavelength is recomputed from the voltage text on every change; the second argument tells
// WaveLength whether the defocus spread unit label reads Angstrom.
void frmCTFmain::onVoltageChanged() {
    lblWaveLength->setText(
        WaveLength(txtAcc->text(), lblDefocSU->text() == QLatin1String("Angstrom")));
    checkInputs();
}

// setText inside the loop emits textChanged again and re-enters this function; m_filtering makes
// that inner call only run checkInputs. Example: typing a letter into "12" gives "12a" with the
// cursor at 3; the letter is removed, the cursor goes to 2, the "2" passes and the loop stops.
void frmCTFmain::filterSizeField(QLineEdit* f) {
    if (!m_filtering) {
        m_filtering = true;
        // Repeat while the character before the insertion point is one a size can't hold.
        for (;;) {
            const int pos = f->cursorPosition();
            const QString text = f->text();
            // A cursor at 0 or past the end has no character before it, so nothing is removed.
            if (pos < 1 || pos > text.size() || !txtCheck(text, pos).isEmpty())
                break;
            f->setText(text.left(pos - 1) + text.mid(pos));
            f->setCursorPosition(pos - 1);
        }
        m_filtering = false;
    }
    checkInputs();
}

// Selecting on the next event-loop turn lets the focus change and any click that placed the cursor
// finish first; selecting at once would be undone.
bool frmCTFmain::eventFilter(QObject* watched, QEvent* event) {
    auto* f = qobject_cast<QLineEdit*>(watched);
    if (f && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, f, [f] { f->selectAll(); });
    // m_inSizeCheck ignores the focus loss that a size-check message box itself causes, which
    // would otherwise schedule another check.
    if (f && event->type() == QEvent::FocusOut && !m_inSizeCheck &&
        (f == txtHeight || f == txtWidth))
        sizeFieldLeft(f, static_cast<QFocusEvent*>(event)->reason());
    if ((watched == cmdDraw || watched == cmdRedraw) && event->type() == QEvent::FocusOut &&
        (m_widthCheckPending || m_heightCheckPending)) {
        // Left for something other than the other button: the user has not drawn after all.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const QWidget* to = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            to != cmdDraw && to != cmdRedraw)
            scheduleSizeChecks(reason);
    }
    // The event is always passed on; this filter never swallows one.
    return QMainWindow::eventFilter(watched, event);
}

// The pending flag is set before looking at where focus went, so a later focus loss from Draw or
// Redraw can still run the check.
void frmCTFmain::sizeFieldLeft(QLineEdit* field, Qt::FocusReason reason) {
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return; // another window or a menu came up: the user has not left the field
    (field == txtHeight ? m_heightCheckPending : m_widthCheckPending) = true;
    const QWidget* to = QApplication::focusWidget();
    if (to == cmdDraw || to == cmdRedraw)
        return; // the button checks the sizes before it draws; leaving it unpressed checks them
    scheduleSizeChecks(reason);
}

// Other reasons run the checks on the next event-loop turn, after the focus change is complete.
// Only one release watcher exists at a time; fields left during the same click just set their
// flags and are checked by that one run.
void frmCTFmain::scheduleSizeChecks(Qt::FocusReason reason) {
    if (reason == Qt::MouseFocusReason) {
        // A message now would take the mouse release from what was just pressed (a check box
        // would never toggle): check once the click is over.
        if (!m_sizeCheckAwaitsRelease) {
            m_sizeCheckAwaitsRelease = true;
            new AfterMouseRelease(this, [this] {
                m_sizeCheckAwaitsRelease = false;
                runPendingSizeChecks();
            });
        }
        return;
    }
    QTimer::singleShot(0, this, &frmCTFmain::runPendingSizeChecks);
}

// A queued call that arrives while a click is under way returns at once; the release watcher runs
// the checks instead. Width is checked before height, each only when pending.
void frmCTFmain::runPendingSizeChecks() {
    if (m_sizeCheckAwaitsRelease)
        return; // a click is still under way
    if (m_widthCheckPending)
        wsizechk_width();
    if (m_heightCheckPending)
        wsizechk_height();
}

// The flag is cleared first, so checks queued for the same leave do nothing more. The lower bound
// is applied before the upper one. Example: if largestPlotSize gives 900 and 1200 was typed, the
// message names 900 and the field is set to 900. The setText is not blocked, so filterSizeField
// and checkInputs run.
void frmCTFmain::wsizechk_height() {
    m_heightCheckPending = false;
    m_inSizeCheck = true;
    if (Val(txtHeight->text()) < 150) {
        showMessage(this, QStringLiteral("Minimum height is 150 pixel"), true);
        txtHeight->setText(QStringLiteral("150"));
    }
    const int hMax = largestPlotSize(graphContentArea()).height();
    if (Val(txtHeight->text()) > hMax) {
        showMessage(this, QStringLiteral("Maximum height is %1 pixel").arg(hMax), true);
        txtHeight->setText(QString::number(hMax));
    }
    m_inSizeCheck = false;
}

void frmCTFmain::wsizechk_width() {
    m_widthCheckPending = false;
    m_inSizeCheck = true;
    if (Val(txtWidth->text()) < 200) {
        showMessage(this, QStringLiteral("Minimum width is 200 pixel"), true);
        txtWidth->setText(QStringLiteral("200"));
    }
    const int wMax = largestPlotSize(graphContentArea()).width();
    if (Val(txtWidth->text()) > wMax) {
        showMessage(this, QStringLiteral("Maximum width is %1 pixel").arg(wMax), true);
        txtWidth->setText(QString::number(wMax));
    }
    m_inSizeCheck = false;
}

// Checks both sizes whether pending or not, clearing both flags; drawCommand runs it before every
// draw.
void frmCTFmain::Wsizechk() {
    wsizechk_width();
    wsizechk_height();
}

double frmCTFmain::GetDefocusValue() const {
    return Val(txtDefocV->text());
}

void frmCTFmain::SetDefocusValue(double value) {
    txtDefocV->setText(NumberText(value));
}

// The value goes through Val and NumberText, so the new text is NumberText's formatting of the
// negated number, not the typed text with a sign; setText then re-runs the checks.
void frmCTFmain::InvertDefocusValue() {
    SetDefocusValue(-GetDefocusValue());
}

// Sizes are clamped before drawing, so the graph is built from corrected values.
void frmCTFmain::drawCommand(bool redraw) {
    QPushButton* button = redraw ? cmdRedraw : cmdDraw;
    button->setCursor(Qt::WaitCursor);
    Wsizechk();
    if (redraw)
        ReDraw();
    else
        NewDraw();
    button->setCursor(Qt::ArrowCursor);
}

DrawInputs frmCTFmain::drawInputs() const {
    DrawInputs in;
    in.screen = screenSize();
    in.defocusSign = m_iDefocusSign;
    in.voltageText = txtAcc->text();
    in.currentStyles = m_settings.styles;
    return in;
}

// Signals are blocked so writing corrected sizes runs neither filterSizeField nor checkInputs.
void frmCTFmain::applySizeCorrection(const SizeCorrection& c) {
    const QSignalBlocker bw(txtWidth);
    const QSignalBlocker bh(txtHeight);
    if (c.widthChanged)
        txtWidth->setText(QString::number(c.width));
    if (c.heightChanged)
        txtHeight->setText(QString::number(c.height));
}

// ::tmpSave may change chkEnv in its copy of the form; the check box is brought in line with it.
void frmCTFmain::tmpSave(frmOrigin* graph) {
    ParameterForm f = form();
    ::tmpSave(f, graph->P);
    if (chkEnv->isChecked() != f.chkEnv)
        chkEnv->setChecked(f.chkEnv);
}

// Starts from the current form, so fields ::tmpLoad leaves untouched keep their values. The graph
// becomes the driven one before its values are shown.
void frmCTFmain::tmpLoad(frmOrigin* graph) {
    ParameterForm f = form();
    ::tmpLoad(graph->P, f);
    SetfrmNumber(graph->MeNumber);
    applyForm(f);
    m_redrawHeld = false; // the window shows the graph's values again
    checkInputs();
}

void frmCTFmain::Moveform(frmOrigin* graph) {
    // The cascade slot comes from the number of open graphs, keeping the graph's own size.
    graph->setGeometry(QRect(cascadePlace(cntfrm()), graph->size()));
}

bool frmCTFmain::drawableValues(frmOrigin* graph) {
    const QString why = ParameterDocument::valuesRefusal(graph->P);
    if (why.isEmpty())
        return true;
    showMessage(this, why + QStringLiteral(" Nothing was drawn."));
    return false;
}

// The new graph takes the number after the count. The form is copied into it again after drawing,
// so its parameters hold what the form shows once drawGraph has returned.
void frmCTFmain::NewDraw() {
    const int n = cntfrm() + 1;
    const int driven = m_frmNumber;
    SetfrmNumber(n);
    frmOrigin* w = m_view.CreatView(n, this);
    w->P.outOfmemory = false;
    tmpSave(w);
    if (!drawableValues(w) || !w->drawGraph(1)) {
        m_view.release(n);    // the next Draw gets the same number
        SetfrmNumber(driven); // and Redraw still drives the graph it drove
        checkInputs();
        return;
    }
    tmpSave(w);
    Moveform(w);
    m_redrawHeld = false;
    w->show();
    // A fresh graph counts as unsaved and modified.
    w->SavedData = false;
    w->SetModified(true);
    w->activateWindow();
    w->raise();
}

// Does nothing without a visible driven graph. The old parameters are kept, so a refused value set
// leaves the graph as drawn.
void frmCTFmain::ReDraw() {
    frmOrigin* w = m_view.at(m_frmNumber);
    if (!w || !w->isVisible() || m_frmNumber == 0)
        return;
    w->P.outOfmemory = false;
    const PlotParameters before = w->P;
    tmpSave(w);
    if (!drawableValues(w)) {
        w->P = before; // the graph keeps the values it was drawn with
        return;
    }
    if (!w->drawGraph(0))
        return;
    tmpSave(w);
    w->SavedData = false;
    w->SetModified(true);
    w->activateWindow();
    w->raise();
}

// Graph numbers are shifted down to close the gap. When no graph is left, a file named "default"
// beside the program is loaded if it is readable; a read error is ignored. The front-most
// remaining graph then becomes the driven one.
void frmCTFmain::graphClosed(frmOrigin* graph) {
    m_view.shiftdown_frmnumber(graph->MeNumber);
    activateWindow();
    if (cntfrm() == 0) {
        const QString defaultFile =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("default"));
        ParameterDocument document(form(), m_settings);
        QString error;
        if (QFileInfo(defaultFile).isFile() && document.readFile(defaultFile, error)) {
            setDisplaySettings(document.settings());
            applyForm(document.form());
        }
    }
    const int m = AberlyCommon().GetFrontMostFrmOriginNumber();
    if (m > 0)
        tmpLoad(m_view.at(m)); // the front-most graph takes over; its values are shown
    else
        checkInputs();
    emit graphsChanged();
}

// Walks from back to front and closes every visible graph numbered above 0.
void frmCTFmain::CloseAllGraph() {
    const QList<QWidget*> windows = WindowOrder::instance().frontToBack();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        auto* graph = qobject_cast<frmOrigin*>(*it);
        if (graph && graph->MeNumber > 0 && graph->isVisible())
            graph->close();
    }
}

// With Shift held all graphs are closed without checking whether each actually closed. Otherwise
// graphs close back to front, and a graph still visible afterwards (the user kept it) stops the
// whole close. QPointer catches a window deleted while an earlier one closed.
bool frmCTFmain::closeRequestAllowed() {
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
        CloseAllGraph();
        return true;
    }
    const QList<QWidget*> windows = WindowOrder::instance().frontToBack();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QPointer<QWidget> w = *it;
        if (!w || w == this || !w->isVisible())
            continue;
        if (auto* graph = qobject_cast<frmOrigin*>(w.data())) {
            if (graph->isShowingSaveDialog())
                return false;
            graph->close();
            if (w && w->isVisible())
                return false; // Cancel, or Save without saving
        } else if (w->inherits("frmOpenImage")) {
            w->close();
        }
    }
    return true;
}

void frmCTFmain::closeEvent(QCloseEvent* event) {
    if (!closeRequestAllowed()) {
        event->ignore();
        return;
    }
    event->accept();
    // Quitting is queued, so this close event completes first.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool frmCTFmain::event(QEvent* event) {
    // Graphs may have closed or been hidden while another window was active; activation brings the
    // buttons up to date.
    if (event->type() == QEvent::WindowActivate)
        checkInputs();
    return QMainWindow::event(event);
}

// Only the first URL decides, and only a local file ending in ctf or bmp in any case is accepted.
void frmCTFmain::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString ext = QFileInfo(urls.first().toLocalFile()).suffix().toLower();
    if (ext == QLatin1String("ctf") || ext == QLatin1String("bmp"))
        event->acceptProposedAction();
}

// Only the first URL is passed on; without an openDocument service the drop is accepted but
// nothing opens.
void frmCTFmain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    if (m_services.openDocument)
        m_services.openDocument(urls.first().toLocalFile());
}

QString frmCTFmain::defaultCtfFile() const {
    return QDir(m_resourcesFolder).filePath(QStringLiteral("Default") + FileTypes::CTF().extension);
}

void frmCTFmain::setTiedFile(const QString& path) {
    m_projectFile = path;
    // The title shows the file name followed by -CTF.
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("-CTF"));
}

// An empty argument asks for a file, and cancelling returns false. The document starts from the
// current form and settings; if reading fails, nothing in the window changes. After a load, Redraw
// stays held until the user edits, so the file's values are not pushed into the driven graph.
bool frmCTFmain::OpenDataFile(const QString& chosen) {
    QString path = chosen;
    if (path.isEmpty()) {
        path = askOpenFile(this, QStringLiteral("Open"), m_dataFolder,
                           {FileTypes::CTF().dialogFilter()});
        if (path.isEmpty())
            return false;
    }
    ParameterDocument document(form(), m_settings);
    QString error;
    if (!document.readFile(path, error)) {
        showMessage(this, QStringLiteral("Can't open %1. Nothing was changed.").arg(error));
        return false;
    }
    setDisplaySettings(document.settings());
    applyForm(document.form());
    setTiedFile(path);
    m_formSaved = true;
    m_redrawHeld = true;
    checkInputs();
    activateWindow();
    return true;
}

// The driven graph's styles override the window's when that graph exists. The text is built before
// anything is written, so a refusal leaves the file untouched.
bool frmCTFmain::writeParameterFile(const QString& path, int graphNumber) {
    const frmOrigin* graph = m_view.at(graphNumber);
    DisplaySettings settings = m_settings;
    if (graph)
        settings.styles = graph->P.styles;
    const CtfSaveResult result = ParameterDocument(form(), settings).text();
    if (!result.error.isEmpty()) {
        showMessage(this, QStringLiteral("Nothing was saved. ") + result.error);
        return false;
    }
    const QString error = writeFileSafely(path, result.text.toUtf8());
    if (!error.isEmpty()) {
        showMessage(this, error + QStringLiteral(". The file was left as it was."));
        return false;
    }
    return true;
}

// Saved state belongs to the graph when one has this number, otherwise to the form itself.
bool frmCTFmain::savedInPlace(int graphNumber) const {
    const frmOrigin* graph = m_view.at(graphNumber);
    return graph ? graph->SavedData : m_formSaved;
}

void frmCTFmain::markSaved(int graphNumber) {
    if (frmOrigin* graph = m_view.at(graphNumber))
        graph->SavedData = true;
    else
        m_formSaved = true;
}

void frmCTFmain::SaveDataFile(bool saveInPlace, int graphNumber) {
    // Saving in place needs a tied file, refuses the Default file, a path that is now a folder and
    // a read-only file, and ties and marks the file only after a successful write.
    if (saveInPlace && !m_projectFile.isEmpty()) {
        if (isDefaultFileName(m_projectFile)) {
            showMessage(this, QStringLiteral("Data can't be saved on the Default file."));
            return;
        }
        if (QFileInfo(m_projectFile).isDir()) {
            showMessage(this, QStringLiteral("\"%1\" is a folder now. Nothing was saved.")
                                  .arg(QFileInfo(m_projectFile).fileName()));
            return;
        }
        if (!IsWriteOK(m_projectFile)) {
            showMessage(this, QStringLiteral("File was read only."));
            return;
        }
        if (!writeParameterFile(m_projectFile, graphNumber))
            return;
        setTiedFile(m_projectFile);
        markSaved(graphNumber);
        return;
    }
    for (;;) {
        // The suggested name comes from the window title through cutCTF, and an empty path means
        // the dialog was cancelled.
        const QString path = askSaveFile(this, QStringLiteral("Save As"), m_dataFolder,
                                         cutCTF(windowTitle()), {FileTypes::CTF().dialogFilter()});
        if (path.isEmpty())
            return;
        // The replace question is asked only for an existing file whose name does not end in the
        // CTF extension; an answer of 2 opens the dialog again.
        if (!CheckExt(path, FileTypes::CTF().extension) && QFileInfo::exists(path)) {
            if (MsgBoxEx(QStringLiteral("Do you want to replace the data with the old one?"),
                         QString(), 1 + 32, this) == 2)
                continue;
        }
        // A Default file name is refused and the dialog is shown again.
        if (isDefaultFileName(path)) {
            showMessage(this, QStringLiteral("Data can't be saved on the Default file."));
            continue;
        }
        if (!writeParameterFile(path, graphNumber))
            return;
        setTiedFile(path);
        markSaved(graphNumber);
        return;
    }
}
