/*
 * Builds a fixed-pixel panel of CTF parameter fields, units, graph choices and size fields, adds
 * an extended model group to its right, widens the numeric fields to fit their digits and wires
 * everything to the panel's signals. Construction order matters: fitNumberFields needs the final
 * geometry of both groups, and connectHandlers finds the extended fields only because they already
 * exist. form and applyForm copy every text, check state and stored member out and back, so the
 * panel's state travels as one ParameterForm.
 */
#include "ParameterPanel.h"

#include "NumEditField.h"
#include "Placed.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <tuple>
#include <utility>

namespace aberly {

namespace {

// Captions are right-aligned and units left-aligned, so each sits against its field.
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

} // namespace

ParameterPanel::ParameterPanel(QWidget* parent) : QWidget(parent) {
    buildControls();
    // Runs before fitNumberFields, which also shifts and widens this group, and before
    // connectHandlers, whose findChildren pass picks up its fields.
    buildExtendedControls();
    fitNumberFields();
    connectHandlers();
}

void ParameterPanel::buildControls() {
    QWidget* c = this;
    // This is only the first width: buildExtendedControls resizes to 738, and fitNumberFields adds
    // to that.
    c->setFixedSize(418, 444);
    // The layout was designed for 12-pixel text; keep it so that every caption fits.
    QFont font = c->font();
    font.setPixelSize(12);
    c->setFont(font);
    label(c, "Label1", tr("Title:"), {4, 12, 40, 20}, false);
    txtTitle = placed<QLineEdit>(c, "txtTitle", {48, 12, 350, 20});
    txtTitle->setMaxLength(72);

    group(c, "Frame1", tr("Optical Parameters"), {12, 40, 386, 208});
    label(c, "lblSph", tr("Spherical aberration coefficient (C3):"), {14, 60, 223, 20}, false);
    txtSph = placed<NumEditField>(c, "txtSph", {239, 60, 58, 20});
    label(c, "lblSphU", tr("mm"), {302, 60, 64, 20}, true);
    label(c, "lblFifthSphAbe", tr("Fifth order Spherical aberration (C5):"), {14, 84, 223, 20},
          false);
    txtFifthSphAbe = placed<NumEditField>(c, "txtFifthSphAbe", {239, 83, 58, 20});
    // Set before any connection exists, so no change signal fires during construction.
    txtFifthSphAbe->setText(QStringLiteral("0"));
    label(c, "lblFifthSphAbeUnit", tr("mm"), {302, 82, 64, 20}, true);
    // The length unit labels stay untranslated: unit switching and the parameter file read them.
    label(c, "lblDefocV", tr("Defocus values:"), {40, 108, 192, 20}, false);
    txtDefocV = placed<NumEditField>(c, "txtDefocV", {239, 108, 58, 20});
    lblDefocVU = label(c, "lblDefocVU", QStringLiteral("Angstrom"), {302, 108, 80, 20}, true);
    label(c, "lblDefocS", tr("Defocus spread:"), {40, 136, 192, 20}, false);
    txtDefocS = placed<NumEditField>(c, "txtDefocS", {239, 136, 58, 20});
    lblDefocSU = label(c, "lblDefocSU", QStringLiteral("Angstrom"), {302, 136, 80, 20}, true);
    label(c, "lblBeam", tr("Beam convergence:"), {40, 164, 192, 20}, false);
    txtBeam = placed<NumEditField>(c, "txtBeam", {239, 164, 58, 20});
    lblBeamU = label(c, "lblBeamU", QStringLiteral("/Angstrom"), {302, 164, 80, 20}, true);
    label(c, "lblAcc", tr("Accelerating voltage:"), {40, 192, 192, 20}, false);
    txtAcc = placed<NumEditField>(c, "txtAcc", {239, 192, 58, 20});
    label(c, "lblAccU", tr("kV"), {302, 192, 64, 20}, true);
    label(c, "lblWaveLabel", tr("Wave length:"), {40, 220, 192, 20}, false);
    lblWaveLength = label(c, "lblWaveLength", QString(), {239, 220, 66, 20}, true);
    lblWaveLengthU =
        label(c, "lblWaveLengthU", QStringLiteral("Angstrom"), {306, 220, 80, 20}, true);

    group(c, "Frame3", tr("Graph selection"), {12, 260, 215, 164});
    chkSin = check(c, "chkSin", tr("Phase CTF (sin)"), {24, 280, 196, 20});
    chkCos = check(c, "chkCos", tr("Amplitude CTF (cos)"), {24, 308, 196, 20});
    chkEnv = check(c, "chkEnv", tr("Envelope "), {24, 336, 196, 20});
    chkEf = check(c, "chkEf", tr("Defocus spread (Ef)"), {36, 364, 184, 20});
    chkEs = check(c, "chkEs", tr("Beam convergence (Es)"), {36, 392, 184, 20});
    // Starts disabled; applyForm and applyButtons set its state from the form.
    chkEnv->setEnabled(false);

    label(c, "lblAper", tr("Calculation range:"), {226, 260, 118, 16}, false);
    txtAper = placed<NumEditField>(c, "txtAper", {246, 280, 54, 20});
    lblAperU = label(c, "lblAperU", QStringLiteral("/Angstrom"), {304, 280, 80, 20}, true);
    group(c, "Frame2", tr("Size"), {234, 308, 164, 80});
    label(c, "lblHeight", tr("Height:"), {238, 328, 52, 20}, false);
    txtHeight = placed<QLineEdit>(c, "txtHeight", {294, 328, 54, 20});
    txtHeight->setMaxLength(4);
    label(c, "Label2", tr("pixel"), {352, 328, 40, 20}, true);
    label(c, "lblWidth", tr("Width:"), {238, 356, 52, 20}, false);
    txtWidth = placed<QLineEdit>(c, "txtWidth", {294, 356, 54, 20});
    txtWidth->setMaxLength(4);
    label(c, "Label3", tr("pixel"), {352, 356, 40, 20}, true);
    cmdDraw = placed<QPushButton>(c, "cmdDraw", {244, 400, 70, 24});
    cmdDraw->setText(tr("Draw"));
    cmdRedraw = placed<QPushButton>(c, "cmdRedraw", {326, 400, 70, 24});
    cmdRedraw->setText(tr("Redraw"));
    // Neither button takes Return as a default button would, and both stay disabled until
    // applyButtons enables them.
    for (QPushButton* b : {cmdDraw, cmdRedraw}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setEnabled(false);
    }

    QWidget* order[] = {txtTitle, txtSph,    txtFifthSphAbe, txtDefocV, txtDefocS, txtBeam,
                        txtAcc,   chkSin,    chkCos,         chkEnv,    chkEf,     chkEs,
                        txtAper,  txtHeight, txtWidth,       cmdDraw,   cmdRedraw};
    // Chains consecutive pairs, so Tab moves through the fields in reading order.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void ParameterPanel::fitNumberFields() {
    // The designed layout: numeric fields 58 pixels wide (the calculation range 54), the upper
    // group's units from x 300, the lower right block from x 226, the extended group from x 410
    // with its units from x 657.
    constexpr int kDesigned = 58;
    const QLineEdit* probe = txtSph;
    const int frame = probe->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, probe);
    const QMargins margins = probe->textMargins() + probe->contentsMargins();
    // 12 digits, the line edit's inner margin of 2 on each side, the cursor and the frame.
    const int needed = probe->fontMetrics().horizontalAdvance(QString(kNumberColumns, '0')) +
                       margins.left() + margins.right() + 2 * 2 + 2 + 2 * frame;
    // Fields only grow: when the digits fit in 58 pixels nothing moves, while needed 70 gives
    // extra 12.
    const int extra = std::max(0, needed - kDesigned);
    const int aperRight = txtAper->geometry().right(); // stays beside its unit
    // Every widget, the group boxes included, is a direct child of the panel, so this pass reaches
    // them all without touching their internals.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect g = w->geometry();
        const bool extended = g.left() >= 410;
        if (extended)
            g.translate(extra, 0);
        // Tested after the first shift, so with extra 12 a unit label at 657 has reached 669 and
        // moves again, staying beside its field that grew by 12.
        if (extended && g.left() >= 657 + extra)
            g.translate(extra, 0); // the extended group's units
        if (!extended && g.top() < 250 && g.left() >= 300)
            g.translate(extra, 0); // the upper group's units
        if (!extended && g.top() >= 260 && g.left() >= 226)
            g.translate(extra, 0); // calculation range, size, Draw and Redraw
        // Only NumEditFields widen; the height and width fields keep their size.
        if (qobject_cast<NumEditField*>(w))
            g.setWidth(needed);
        // The range field keeps its right edge beside its unit and grows leftward: {246, 280, 54}
        // with extra 12 ends with its right edge at 311 and its left at 242.
        if (w == txtAper)
            g.moveRight(aperRight + extra);
        const QString name = w->objectName();
        if (name == QLatin1String("Frame1") || name == QLatin1String("Frame4") || w == txtTitle ||
            w == lblWaveLength)
            g.setWidth(g.width() + extra);
        w->setGeometry(g);
    }
    // Adds two extras: one for the left column's widened fields and one for the extended group,
    // which both moves and widens by extra.
    setFixedSize(width() + 2 * extra, height());
}

void ParameterPanel::buildExtendedControls() {
    QWidget* c = this;
    c->setFixedSize(738, 444); // the group below sits right of everything else
    group(c, "Frame4", tr("Extended CTF model"), {410, 40, 316, 208});
    // Builds one caption, field and unit row at the given top; the field starts at 0 before any
    // connection is made.
    const auto row = [c](const char* labelName, const QString& text, const char* fieldName,
                         const char* unitName, const QString& unit, int top) {
        label(c, labelName, text, {414, top, 176, 20}, false);
        auto* field = placed<NumEditField>(c, fieldName, {594, top, 58, 20});
        field->setText(QStringLiteral("0"));
        QLabel* unitLabel = label(c, unitName, unit, {657, top, 66, 20}, true);
        return std::make_pair(field, unitLabel);
    };
    txtAmpContrast = row("lblAmpContrast", tr("Amplitude contrast (W):"), "txtAmpContrast",
                         "lblAmpContrastU", tr("0 to 1"), 60)
                         .first;
    txtPhaseShift = row("lblPhaseShift", tr("Phase shift (\u03C6):"), "txtPhaseShift",
                        "lblPhaseShiftU", tr("deg"), 84)
                        .first;
    std::tie(txtBfactor, lblBfactorU) = row("lblBfactor", tr("B-factor (B):"), "txtBfactor",
                                            "lblBfactorU", QStringLiteral("Angstrom\u00B2"), 108);
    std::tie(txtAstigAmp, lblAstigAmpU) = row("lblAstigAmp", tr("Astigmatism (A):"), "txtAstigAmp",
                                              "lblAstigAmpU", QStringLiteral("Angstrom"), 136);
    txtAstigAngle = row("lblAstigAngle", tr("Astigmatism azimuth (\u03B8A):"), "txtAstigAngle",
                        "lblAstigAngleU", tr("deg"), 164)
                        .first;
    chkEB = check(c, "chkEB", tr("Envelope: B-factor (EB)"), {424, 192, 260, 20});

    // Starts from cmdRedraw, so Tab continues from the first chain into this group.
    QWidget* order[] = {cmdRedraw,   txtAmpContrast, txtPhaseShift, txtBfactor,
                        txtAstigAmp, txtAstigAngle,  chkEB};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (NumEditField* f :
         {txtAmpContrast, txtPhaseShift, txtBfactor, txtAstigAmp, txtAstigAngle}) {
        connect(f, &QLineEdit::textChanged, this, &ParameterPanel::inputsChanged);
        f->installEventFilter(this);
    }
    // clicked fires only for user toggles, not for setChecked in applyForm.
    connect(chkEB, &QCheckBox::clicked, this, &ParameterPanel::inputsChanged);
}

void ParameterPanel::connectHandlers() {
    // textChanged fires for programmatic setText too, so setDefocusValue also raises
    // inputsChanged.
    for (NumEditField* f : {txtSph, txtFifthSphAbe, txtDefocV, txtDefocS, txtBeam, txtAper})
        connect(f, &QLineEdit::textChanged, this, &ParameterPanel::inputsChanged);
    // The voltage goes through onVoltageChanged, which recomputes the wavelength before announcing
    // the change.
    connect(txtAcc, &QLineEdit::textChanged, this, &ParameterPanel::onVoltageChanged);
    for (QLineEdit* f : {static_cast<QLineEdit*>(txtHeight), static_cast<QLineEdit*>(txtWidth),
                         static_cast<QLineEdit*>(txtSph), static_cast<QLineEdit*>(txtFifthSphAbe),
                         static_cast<QLineEdit*>(txtDefocV), static_cast<QLineEdit*>(txtDefocS),
                         static_cast<QLineEdit*>(txtBeam), static_cast<QLineEdit*>(txtAcc),
                         static_cast<QLineEdit*>(txtAper)})
        f->installEventFilter(this);
    // textEdited fires only when the user types, so userEdited marks hand edits; this pass covers
    // the title and the extended fields as well.
    for (QLineEdit* f : findChildren<QLineEdit*>())
        connect(f, &QLineEdit::textEdited, this, &ParameterPanel::userEdited);
    for (QCheckBox* c : {chkSin, chkCos, chkEnv, chkEf, chkEs})
        connect(c, &QCheckBox::clicked, this, &ParameterPanel::userEdited);
    // Draw sends false and Redraw sends true.
    connect(cmdDraw, &QPushButton::clicked, this, [this] { emit drawClicked(false); });
    connect(cmdRedraw, &QPushButton::clicked, this, [this] { emit drawClicked(true); });
}

void ParameterPanel::onVoltageChanged() {
    // The unit choice is read from the defocus spread label's untranslated text.
    lblWaveLength->setText(
        WaveLength(txtAcc->text(), lblDefocSU->text() == QLatin1String("Angstrom")));
    emit inputsChanged();
}

bool ParameterPanel::eventFilter(QObject* watched, QEvent* event) {
    auto* f = qobject_cast<QLineEdit*>(watched);
    if (f && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, f, [f] { f->selectAll(); });
    // Never consumes the event.
    return QWidget::eventFilter(watched, event);
}

ParameterForm ParameterPanel::form() const {
    ParameterForm f;
    f.windowTitle = window()->windowTitle();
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
    // The enabled state is saved as well, because applyForm and applyButtons restore it.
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
    f.kept = m_kept;
    f.corrector = m_corrector;
    f.focusSpread = m_focusSpread;
    return f;
}

void ParameterPanel::applyForm(const ParameterForm& f) {
    // Written in this order so that the wavelength written last wins over the one the voltage
    // would compute; the handlers are not run, the caller runs the checks it needs.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(txtSph),    QSignalBlocker(txtFifthSphAbe), QSignalBlocker(txtDefocV),
        QSignalBlocker(txtDefocS), QSignalBlocker(txtBeam),        QSignalBlocker(txtAcc),
        QSignalBlocker(txtAper),   QSignalBlocker(txtHeight),      QSignalBlocker(txtWidth)};
    window()->setWindowTitle(f.windowTitle);
    m_corrector = f.corrector;
    m_focusSpread = f.focusSpread;
    txtTitle->setText(f.txtTitle);
    txtSph->setText(f.txtSph);
    txtFifthSphAbe->setText(f.txtFifthSphAbe);
    txtAcc->setText(f.txtAcc);
    // Cut to the four characters the size fields hold.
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
    m_kept = f.kept;
    // The first blockers still hold, so all fourteen fields stay silent until the function
    // returns.
    const QSignalBlocker extendedBlockers[] = {
        QSignalBlocker(txtAmpContrast), QSignalBlocker(txtPhaseShift), QSignalBlocker(txtBfactor),
        QSignalBlocker(txtAstigAmp), QSignalBlocker(txtAstigAngle)};
    txtAmpContrast->setText(f.txtAmpContrast);
    txtPhaseShift->setText(f.txtPhaseShift);
    txtBfactor->setText(f.txtBfactor);
    txtAstigAmp->setText(f.txtAstigAmp);
    txtAstigAngle->setText(f.txtAstigAngle);
    // setChecked does not emit clicked, so chkEB's inputsChanged connection stays quiet.
    chkEB->setChecked(f.chkEB);
    lblBfactorU->setText(f.lblBfactorU);
    lblAstigAmpU->setText(f.lblAstigAmpU);
    // With their signals blocked the fields can't see the new text: show each from its start.
    for (NumEditField* field :
         {txtSph, txtFifthSphAbe, txtDefocV, txtDefocS, txtBeam, txtAcc, txtAper, txtAmpContrast,
          txtPhaseShift, txtBfactor, txtAstigAmp, txtAstigAngle})
        field->setCursorPosition(0);
}

void ParameterPanel::applyButtons(const ParameterForm& f, const ButtonStates& b) {
    cmdDraw->setEnabled(b.draw);
    cmdRedraw->setEnabled(b.redraw);
    chkEnv->setEnabled(f.chkEnvEnabled);
    // Written only when it differs from the form's text.
    if (lblWaveLength->text() != f.lblWaveLength)
        lblWaveLength->setText(f.lblWaveLength);
}

void ParameterPanel::setEnvelopeChecked(bool checked) {
    chkEnv->setChecked(checked);
}

double ParameterPanel::defocusValue() const {
    return Val(txtDefocV->text());
}

void ParameterPanel::setDefocusValue(double value) {
    // Not blocked: textChanged raises inputsChanged, while userEdited, tied to textEdited, does
    // not fire.
    txtDefocV->setText(NumberText(value));
}

void ParameterPanel::applySizeCorrection(const SizeCorrection& c) {
    const QSignalBlocker bw(txtWidth);
    const QSignalBlocker bh(txtHeight);
    // Only the sides marked as changed are rewritten, with the fields' signals blocked.
    if (c.widthChanged)
        txtWidth->setText(QString::number(c.width));
    if (c.heightChanged)
        txtHeight->setText(QString::number(c.height));
}

} // namespace aberly
