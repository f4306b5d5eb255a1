/*
 * Builds the parameter window's input panel at fixed pixel positions, widens the number fields to
 * hold twelve digits, and adds a collapsible group of corrector aberrations below. Reading and
 * writing go through ParameterForm: form() reads every field once, and applyForm writes a form
 * back with the fields' signals blocked. m_given keeps the exact number behind a text the code
 * wrote; readField returns that number while the field still shows the same text, and the typed
 * text otherwise. The constructor's order matters: the unit labels exist before showUnits, and the
 * fields are widened before the aberration group takes txtSph's width and places its toggle from
 * Frame4's geometry.
 */
#include "ParameterPanel.h"

#include "AberrationGroup.h"
#include "FieldNumbers.h"
#include "FocusSpread.h"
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
#include <QToolButton>

#include <algorithm>
#include <tuple>
#include <utility>

namespace aberly {

namespace {

// Captions are right-aligned against their field; unit labels are left-aligned beside it.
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
    buildExtendedControls();
    showUnits(m_units);
    fitNumberFields();
    buildAberrationGroup();
    connectHandlers();
}

void ParameterPanel::buildControls() {
    QWidget* c = this;
    // The first fixed size covers the designed left part only; buildExtendedControls widens the
    // panel to 738 before the fields are fitted.
    c->setFixedSize(418, 444);
    // The layout was designed for 12-pixel text; keep it so that every caption fits.
    QFont font = c->font();
    font.setPixelSize(12);
    c->setFont(font);
    label(c, "Label1", tr("Title:"), {4, 12, 40, 20}, false);
    txtTitle = placed<QLineEdit>(c, "txtTitle", {48, 12, 350, 20});
    // At most 72 characters of title can be typed.
    txtTitle->setMaxLength(72);

    group(c, "Frame1", tr("Optical Parameters"), {12, 40, 386, 208});
    label(c, "lblSph", tr("Spherical aberration coefficient (C3):"), {14, 60, 223, 20}, false);
    txtSph = placed<NumEditField>(c, "txtSph", {239, 60, 58, 20});
    label(c, "lblSphU", tr("mm"), {302, 60, 64, 20}, true);
    label(c, "lblFifthSphAbe", tr("Fifth order Spherical aberration (C5):"), {14, 84, 223, 20},
          false);
    txtFifthSphAbe = placed<NumEditField>(c, "txtFifthSphAbe", {239, 83, 58, 20});
    // C5 starts at 0 so that an untouched field reads as no fifth-order term.
    txtFifthSphAbe->setText(QStringLiteral("0"));
    label(c, "lblFifthSphAbeUnit", tr("mm"), {302, 82, 64, 20}, true);
    // The unit labels are written by showUnits from the unit setting.
    label(c, "lblDefocV", tr("Defocus values:"), {40, 108, 192, 20}, false);
    txtDefocV = placed<NumEditField>(c, "txtDefocV", {239, 108, 58, 20});
    lblDefocVU = label(c, "lblDefocVU", QString(), {302, 108, 80, 20}, true);
    label(c, "lblDefocS", tr("Defocus spread:"), {40, 136, 192, 20}, false);
    txtDefocS = placed<NumEditField>(c, "txtDefocS", {239, 136, 58, 20});
    lblDefocSU = label(c, "lblDefocSU", QString(), {302, 136, 80, 20}, true);
    label(c, "lblBeam", tr("Beam convergence:"), {40, 164, 192, 20}, false);
    txtBeam = placed<NumEditField>(c, "txtBeam", {239, 164, 58, 20});
    lblBeamU = label(c, "lblBeamU", QString(), {302, 164, 80, 20}, true);
    label(c, "lblAcc", tr("Accelerating voltage:"), {40, 192, 192, 20}, false);
    txtAcc = placed<NumEditField>(c, "txtAcc", {239, 192, 58, 20});
    label(c, "lblAccU", tr("kV"), {302, 192, 64, 20}, true);
    label(c, "lblWaveLabel", tr("Wave length:"), {40, 220, 192, 20}, false);
    lblWaveLength = label(c, "lblWaveLength", QString(), {239, 220, 66, 20}, true);
    lblWaveLengthU = label(c, "lblWaveLengthU", QString(), {306, 220, 80, 20}, true);

    group(c, "Frame3", tr("Graph selection"), {12, 260, 215, 164});
    chkSin = check(c, "chkSin", tr("Phase CTF (sin)"), {24, 280, 196, 20});
    chkCos = check(c, "chkCos", tr("Amplitude CTF (cos)"), {24, 308, 196, 20});
    chkEnv = check(c, "chkEnv", tr("Envelope "), {24, 336, 196, 20});
    chkEf = check(c, "chkEf", tr("Defocus spread (Ef)"), {36, 364, 184, 20});
    chkEs = check(c, "chkEs", tr("Beam convergence (Es)"), {36, 392, 184, 20});
    // The envelope box starts disabled; applyButtons and applyForm later enable it from the form's
    // verdict.
    chkEnv->setEnabled(false);

    label(c, "lblAper", tr("Calculation range:"), {226, 260, 118, 16}, false);
    txtAper = placed<NumEditField>(c, "txtAper", {246, 280, 54, 20});
    lblAperU = label(c, "lblAperU", QString(), {304, 280, 80, 20}, true);
    group(c, "Frame2", tr("Size"), {234, 308, 164, 80});
    label(c, "lblHeight", tr("Height:"), {238, 328, 52, 20}, false);
    txtHeight = placed<QLineEdit>(c, "txtHeight", {294, 328, 54, 20});
    // The pixel fields take four digits, and applyForm cuts written sizes to four characters to
    // match.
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
    // Neither button takes Enter as its default, and both start disabled until the inputs are
    // checked.
    for (QPushButton* b : {cmdDraw, cmdRedraw}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setEnabled(false);
    }

    // Tab follows this list from the title to Redraw; buildExtendedControls continues the chain
    // from cmdRedraw.
    QWidget* order[] = {txtTitle, txtSph,    txtFifthSphAbe, txtDefocV, txtDefocS, txtBeam,
                        txtAcc,   chkSin,    chkCos,         chkEnv,    chkEf,     chkEs,
                        txtAper,  txtHeight, txtWidth,       cmdDraw,   cmdRedraw};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void ParameterPanel::fitNumberFields() {
    // The designed layout: numeric fields 58 pixels wide (the calculation range 54), the upper
    // group's units from x 300, the lower right block from x 226, the extended group from x 410
    // with its units from x 657.
    constexpr int kDesigned = 58;
    const QLineEdit* probe = txtSph;
    // The style's frame width for a line edit is counted twice, once on each side.
    const int frame = probe->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, probe);
    const QMargins margins = probe->textMargins() + probe->contentsMargins();
    // 12 digits, the line edit's inner margin of 2 on each side, the cursor and the frame.
    const int needed = probe->fontMetrics().horizontalAdvance(QString(kNumberColumns, '0')) +
                       margins.left() + margins.right() + 2 * 2 + 2 + 2 * frame;
    // extra is never negative, so a narrow font leaves the designed layout as it is; for example a
    // needed width of 90 gives extra = 32.
    const int extra = std::max(0, needed - kDesigned);
    const int aperRight = txtAper->geometry().right(); // stays beside its unit
    // Only direct children are moved; the widgets inside the aberration group keep their own
    // layout.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect g = w->geometry();
        // The test uses the designed position, before any shift, to tell the extended group from
        // the rest.
        const bool extended = g.left() >= 410;
        if (extended)
            g.translate(extra, 0);
        // After the first shift the units stand at 657 + extra; moving them again by extra makes
        // room for the wider field before them. With extra = 32 a field at 594 ends at 594 + 32 +
        // 90 = 716, and its unit starts at 657 + 64 = 721.
        if (extended && g.left() >= 657 + extra)
            g.translate(extra, 0); // the extended group's units
        // Upper fields start at 239 and end at 297 + extra, so units from 300 shift by extra and
        // keep their gap.
        if (!extended && g.top() < 250 && g.left() >= 300)
            g.translate(extra, 0); // the upper group's units
        if (!extended && g.top() >= 260 && g.left() >= 226)
            g.translate(extra, 0); // calculation range, size, Draw and Redraw
        // Every number field, in any block, takes the needed width.
        if (qobject_cast<NumEditField*>(w))
            g.setWidth(needed);
        // The calculation range grows to the left: its right edge shifts by extra, keeping its gap
        // to lblAperU, which shifts by extra too.
        if (w == txtAper)
            g.moveRight(aperRight + extra);
        const QString name = w->objectName();
        // The two group frames, the title and the wavelength label stretch by extra to cover the
        // wider contents.
        if (name == QLatin1String("Frame1") || name == QLatin1String("Frame4") || w == txtTitle ||
            w == lblWaveLength)
            g.setWidth(g.width() + extra);
        w->setGeometry(g);
    }
    // Both the upper group and the extended group widen by extra, so the panel grows by twice
    // that.
    setFixedSize(width() + 2 * extra, height());
}

void ParameterPanel::buildExtendedControls() {
    QWidget* c = this;
    // 738 pixels wide, with the extended group starting at x 410; fitNumberFields relies on that
    // boundary.
    c->setFixedSize(738, 444); // the group below sits right of everything else
    group(c, "Frame4", tr("Extended CTF model"), {410, 40, 316, 208});
    // Each row is a caption, a number field starting at 0 and a unit label; the lambda returns the
    // field and its unit label.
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
    std::tie(txtBfactor, lblBfactorU) =
        row("lblBfactor", tr("B-factor (B):"), "txtBfactor", "lblBfactorU", QString(), 108);
    std::tie(txtAstigAmp, lblAstigAmpU) =
        row("lblAstigAmp", tr("Astigmatism (A):"), "txtAstigAmp", "lblAstigAmpU", QString(), 136);
    txtAstigAngle = row("lblAstigAngle", tr("Astigmatism azimuth (\u03B8A):"), "txtAstigAngle",
                        "lblAstigAngleU", tr("deg"), 164)
                        .first;
    chkEB = check(c, "chkEB", tr("Envelope: B-factor (EB)"), {424, 192, 260, 20});

    // Tab continues from Redraw into the extended group.
    QWidget* order[] = {cmdRedraw,   txtAmpContrast, txtPhaseShift, txtBfactor,
                        txtAstigAmp, txtAstigAngle,  chkEB};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (NumEditField* f :
         {txtAmpContrast, txtPhaseShift, txtBfactor, txtAstigAmp, txtAstigAngle}) {
        connect(f, &QLineEdit::textChanged, this, &ParameterPanel::inputsChanged);
        // The event filter makes these fields select their text on focus, as the upper fields do.
        f->installEventFilter(this);
    }
    connect(chkEB, &QCheckBox::clicked, this, &ParameterPanel::inputsChanged);
}

void ParameterPanel::connectHandlers() {
    // Every field here reports a change through inputsChanged; txtAcc goes through
    // onVoltageChanged instead, so that the wavelength is updated first.
    for (NumEditField* f : {txtSph, txtFifthSphAbe, txtDefocV, txtDefocS, txtBeam, txtAper})
        connect(f, &QLineEdit::textChanged, this, &ParameterPanel::inputsChanged);
    connect(txtAcc, &QLineEdit::textChanged, this, &ParameterPanel::onVoltageChanged);
    for (QLineEdit* f : {static_cast<QLineEdit*>(txtHeight), static_cast<QLineEdit*>(txtWidth),
                         static_cast<QLineEdit*>(txtSph), static_cast<QLineEdit*>(txtFifthSphAbe),
                         static_cast<QLineEdit*>(txtDefocV), static_cast<QLineEdit*>(txtDefocS),
                         static_cast<QLineEdit*>(txtBeam), static_cast<QLineEdit*>(txtAcc),
                         static_cast<QLineEdit*>(txtAper)})
        f->installEventFilter(this);
    // findChildren searches recursively, so every line edit created so far, including any inside
    // the aberration group, reports a typed edit as userEdited.
    for (QLineEdit* f : findChildren<QLineEdit*>())
        connect(f, &QLineEdit::textEdited, this, &ParameterPanel::userEdited);
    // clicked fires on the user's click and not on setChecked, so only the user's choices count as
    // edits.
    for (QCheckBox* c : {chkSin, chkCos, chkEnv, chkEf, chkEs})
        connect(c, &QCheckBox::clicked, this, &ParameterPanel::userEdited);
    connect(cmdDraw, &QPushButton::clicked, this, [this] { emit drawClicked(false); });
    connect(cmdRedraw, &QPushButton::clicked, this, [this] { emit drawClicked(true); });
}

void ParameterPanel::onVoltageChanged() {
    // The wavelength is recomputed from the typed voltage in the current length unit.
    lblWaveLength->setText(WaveLength(Val(txtAcc->text()), m_units.angstrom));
    showComputedSpread(); // the focus spread from Cc depends on the voltage
    emit inputsChanged();
}

void ParameterPanel::buildAberrationGroup() {
    // Closed, the window is as it always was: the toggle stands in the free room below the
    // extended group, and the group opens below everything else.
    m_closedHeight = height();
    const QWidget* extended = findChild<QWidget*>(QStringLiteral("Frame4"));
    const QRect beside = extended->geometry();
    // The toggle stands 14 pixels below the extended group's frame, at its left edge, as moved by
    // fitNumberFields.
    cmdAberrations =
        placed<QToolButton>(this, "cmdAberrations", {beside.left(), beside.bottom() + 14, 200, 22});
    cmdAberrations->setText(tr("&Aberrations"));
    cmdAberrations->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmdAberrations->setArrowType(Qt::RightArrow);
    cmdAberrations->setAutoRaise(true);
    cmdAberrations->setCheckable(true);
    cmdAberrations->setFocusPolicy(Qt::StrongFocus);
    cmdAberrations->setToolTip(tr("Shows or hides the aberrations of a corrected lens (C21 to "
                                  "C56) and the defocus spread from Cc"));
    // The group's number fields take txtSph's width, which fitNumberFields has already set.
    m_aberrations = new AberrationGroup(this, txtSph->width());
    m_aberrations->move(12, m_closedHeight);
    m_aberrations->hide();
    connect(cmdAberrations, &QToolButton::toggled, this, &ParameterPanel::setAberrationsShown);
    // The group's values can change the spread computed from Cc, so it is rewritten before the
    // change is passed on.
    connect(m_aberrations, &AberrationGroup::valuesChanged, this, [this] {
        showComputedSpread();
        emit inputsChanged();
    });
    connect(m_aberrations, &AberrationGroup::userEdited, this, &ParameterPanel::userEdited);
    // Tab goes from the extended group's last box to the toggle and then through the group's
    // fields in their own order.
    QList<QWidget*> order{chkEB, cmdAberrations};
    order << m_aberrations->tabOrder();
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    // The group's number fields select their text on focus through this panel's event filter.
    for (NumEditField* f : m_aberrations->findChildren<NumEditField*>())
        f->installEventFilter(this);
    txtDefocS->setToolTip(tr("The defocus spread: the 1/e half-width of the focus spread "
                             "(\u221A2 \u03C3), as the envelope Ef takes it"));
}

bool ParameterPanel::aberrationsShown() const {
    return cmdAberrations->isChecked();
}

void ParameterPanel::setAberrationsShown(bool shown) {
    // A call whose state differs from the toggle's only sets the toggle; its toggled signal calls
    // back with matching state, and the work happens once on that second entry.
    if (cmdAberrations->isChecked() != shown) {
        cmdAberrations->setChecked(shown); // comes back here through its signal
        return;
    }
    cmdAberrations->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_aberrations->setVisible(shown);
    // Open, the panel is as tall as the closed panel plus the group and an 8-pixel margin.
    setFixedSize(width(), shown ? m_closedHeight + m_aberrations->height() + 8 : m_closedHeight);
    emit resized();
}

QString ParameterPanel::aberrationRefusal() const {
    // The group's own refusal comes first; the focus-spread inputs are checked only while the
    // spread is computed from Cc.
    if (const QString why = m_aberrations->refusal(); !why.isEmpty())
        return why;
    const FocusSpreadSetting spread = m_aberrations->focusSpread(Val(txtAcc->text()));
    if (spread.fromCc)
        return focusSpreadInputError(spread.inputs);
    return QString();
}

void ParameterPanel::showComputedSpread() {
    const FocusSpreadSetting spread = m_aberrations->focusSpread(Val(txtAcc->text()));
    // While the spread comes from Cc the field can't be typed into.
    txtDefocS->setReadOnly(spread.fromCc);
    if (!spread.fromCc) {
        m_aberrations->showFocusSpreadProblem(QString());
        return;
    }
    const QString problem = focusSpreadInputError(spread.inputs);
    m_aberrations->showFocusSpreadProblem(problem);
    if (!problem.isEmpty()) {
        // Clearing the field, with no exact number kept behind it, leaves no defocus spread to
        // read.
        txtDefocS->clear(); // no spread to show: Draw waits for inputs that give one
        return;
    }
    // The exact number stays behind the text, which shows four significant figures.
    ParameterForm f = form();
    // The computed spread is handed over with Angstrom as its unit, whatever the window's length
    // setting.
    UnitSetting angstrom = f.units();
    angstrom.angstrom = true;
    writeComputedField(f, UnitField::DefocusSpread, defocusSpreadFromCc(spread.inputs), angstrom,
                       f.wavelengthAngstrom());
    // Keeping the written value lets readField return the exact spread while the field shows its
    // rounded text.
    m_given[size_t(UnitField::DefocusSpread)] = f.txtDefocS;
    // Only a changed text is written, so an unchanged spread does not set the text again.
    if (txtDefocS->text() != f.txtDefocS.text())
        txtDefocS->setText(f.txtDefocS.text());
}

void ParameterPanel::showUnits(UnitSetting units) {
    m_units = units;
    const QString length = units.angstrom ? tr("Angstrom") : tr("nm");
    const QString perLength = units.angstrom ? tr("/Angstrom") : tr("/nm");
    lblDefocVU->setText(length);
    lblDefocSU->setText(length);
    lblWaveLengthU->setText(length);
    lblAperU->setText(perLength);
    // Beam convergence shows mrad or a reciprocal length, depending on the unit setting.
    lblBeamU->setText(units.mrad ? tr("mrad") : perLength);
    lblAstigAmpU->setText(length);
    // The B-factor's unit is the length unit squared, shown as Angstrom² or nm².
    lblBfactorU->setText(length + QChar(0x00B2));
}

void ParameterPanel::changeEvent(QEvent* event) {
    // The unit labels are written from code, so they are written again in the new language.
    if (event->type() == QEvent::LanguageChange)
        showUnits(m_units);
    QWidget::changeEvent(event);
}

bool ParameterPanel::eventFilter(QObject* watched, QEvent* event) {
    auto* f = qobject_cast<QLineEdit*>(watched);
    // The selection is deferred to the event loop so that it happens after the focus change is
    // handled; the event is never consumed here.
    if (f && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, f, [f] { f->selectAll(); });
    return QWidget::eventFilter(watched, event);
}

FormValue ParameterPanel::readField(const NumEditField* field, UnitField which) const {
    const FormValue& given = m_given[size_t(which)];
    const QString text = field->text();
    // A kept value stands only while it is not blank and the field still shows exactly the text
    // that was written with it.
    bool stands = !given.isBlank() && given.text() == text;
    // A beam value must also stay exact for the wavelength the current voltage gives, so a new
    // voltage can drop the kept number even while the text is unchanged.
    if (stands && which == UnitField::Beam)
        stands = beamStillExact(given, m_units, wavelengthForVoltage(Val(txtAcc->text()), true));
    return stands ? given : FormValue::typed(text);
}

// The fields are read here, once: the form holds their numbers.
ParameterForm ParameterPanel::form() const {
    ParameterForm f;
    f.windowTitle = window()->windowTitle();
    f.txtTitle = txtTitle->text();
    // Fields without a kept value are always read as typed.
    f.txtSph = FormValue::typed(txtSph->text());
    f.txtFifthSphAbe = FormValue::typed(txtFifthSphAbe->text());
    f.txtDefocV = readField(txtDefocV, UnitField::Defocus);
    f.txtDefocS = readField(txtDefocS, UnitField::DefocusSpread);
    f.txtBeam = readField(txtBeam, UnitField::Beam);
    f.txtAcc = FormValue::typed(txtAcc->text());
    f.lblWaveLength = lblWaveLength->text();
    f.txtAper = readField(txtAper, UnitField::Range);
    f.txtHeight = FormValue::typed(txtHeight->text());
    f.txtWidth = FormValue::typed(txtWidth->text());
    f.chkSin = chkSin->isChecked();
    f.chkCos = chkCos->isChecked();
    f.chkEnv = chkEnv->isChecked();
    f.chkEf = chkEf->isChecked();
    f.chkEs = chkEs->isChecked();
    f.chkEnvEnabled = chkEnv->isEnabled();
    f.setUnits(m_units);
    f.defocusSign = m_iDefocusSign;
    f.txtAmpContrast = FormValue::typed(txtAmpContrast->text());
    f.txtPhaseShift = FormValue::typed(txtPhaseShift->text());
    f.txtBfactor = readField(txtBfactor, UnitField::BFactor);
    f.txtAstigAmp = readField(txtAstigAmp, UnitField::Astigmatism);
    f.txtAstigAngle = FormValue::typed(txtAstigAngle->text());
    f.chkEB = chkEB->isChecked();
    f.corrector = m_aberrations->corrector();
    f.haiderNotation = m_aberrations->haiderNotation();
    // The focus spread is read with the voltage as this form just read it.
    f.focusSpread = m_aberrations->focusSpread(f.txtAcc.value());
    return f;
}

// The kept values in m_given are replaced from the form, so each field's kept number matches the
// text written into it.
void ParameterPanel::applyForm(const ParameterForm& f) {
    // Written in this order so that the wavelength written last wins over the one the voltage
    // would compute; the handlers are not run, the caller runs the checks it needs.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(txtSph),    QSignalBlocker(txtFifthSphAbe), QSignalBlocker(txtDefocV),
        QSignalBlocker(txtDefocS), QSignalBlocker(txtBeam),        QSignalBlocker(txtAcc),
        QSignalBlocker(txtAper),   QSignalBlocker(txtHeight),      QSignalBlocker(txtWidth)};
    window()->setWindowTitle(f.windowTitle);
    txtTitle->setText(f.txtTitle);
    txtSph->setText(f.txtSph.text());
    txtFifthSphAbe->setText(f.txtFifthSphAbe.text());
    txtAcc->setText(f.txtAcc.text());
    txtHeight->setText(f.txtHeight.text().left(4));
    txtWidth->setText(f.txtWidth.text().left(4));
    chkSin->setChecked(f.chkSin);
    chkCos->setChecked(f.chkCos);
    chkEf->setChecked(f.chkEf);
    chkEs->setChecked(f.chkEs);
    chkEnv->setChecked(f.chkEnv);
    // The envelope box's enabled state comes from the form, not from the current check.
    chkEnv->setEnabled(f.chkEnvEnabled);
    txtDefocV->setText(f.txtDefocV.text());
    txtDefocS->setText(f.txtDefocS.text());
    txtAper->setText(f.txtAper.text());
    lblWaveLength->setText(f.lblWaveLength);
    txtBeam->setText(f.txtBeam.text());
    showUnits(f.units());
    m_iDefocusSign = f.defocusSign;
    // Every field's value in the form, typed or kept, becomes the value behind its text.
    for (int field = 0; field < kUnitFieldCount; ++field)
        m_given[size_t(field)] = f.value(UnitField(field));
    // The extended fields are blocked by a second group, which lasts until the end of the method,
    // like the first.
    const QSignalBlocker extendedBlockers[] = {
        QSignalBlocker(txtAmpContrast), QSignalBlocker(txtPhaseShift), QSignalBlocker(txtBfactor),
        QSignalBlocker(txtAstigAmp), QSignalBlocker(txtAstigAngle)};
    txtAmpContrast->setText(f.txtAmpContrast.text());
    txtPhaseShift->setText(f.txtPhaseShift.text());
    txtBfactor->setText(f.txtBfactor.text());
    txtAstigAmp->setText(f.txtAstigAmp.text());
    txtAstigAngle->setText(f.txtAstigAngle.text());
    chkEB->setChecked(f.chkEB);
    m_aberrations->setLengthUnit(f.units().angstrom);
    // The unit is set before the values, so the group's texts are written in the form's length
    // unit.
    m_aberrations->setValues(f.corrector, f.focusSpread);
    {
        // Blocking txtDefocS keeps the computed spread from reporting an input change while the
        // form is applied.
        const QSignalBlocker spread(txtDefocS);
        showComputedSpread();
    }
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
    // The wavelength label is rewritten only when the form's text differs from what it shows.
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
    // Not blocked, so the change runs inputsChanged; the kept defocus value no longer matches the
    // new text, and readField then reads it as typed.
    txtDefocV->setText(NumberText(value));
}

void ParameterPanel::applySizeCorrection(const SizeCorrection& c) {
    // Blocked so that a size correction from a graph window does not count as an input change.
    const QSignalBlocker bw(txtWidth);
    const QSignalBlocker bh(txtHeight);
    if (c.widthChanged)
        txtWidth->setText(QString::number(c.width));
    if (c.heightChanged)
        txtHeight->setText(QString::number(c.height));
}

} // namespace aberly
