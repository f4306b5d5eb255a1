/*
 * Builds a fixed-layout panel of numeric fields: a magnitude and, where the row has symmetry, an
 * azimuth for each corrector aberration, plus the inputs from which a defocus spread is worked out
 * from Cc. Each number is held as the shown text times a scale (length unit, Haider factor, or
 * 1e-6 for ppm). write records both the text and the exact value, and number returns that value
 * while the text is unchanged, so converting back and forth loses nothing to rounding. Changing
 * the notation or the length unit reads every row with the old scale and rewrites it with the new
 * one. Field edits raise userEdited, and every change of value raises valuesChanged.
 */
#include "AberrationGroup.h"

#include "NumEditField.h"
#include "Placed.h"
#include "TextFormat.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <cmath>

namespace aberly {

namespace {

// The unit a row's magnitude field shows, as the window's other unit labels write it (the
// length words are the parameter panel's, translated with them).
QString unitText(AberrationUnit unit, bool angstrom) {
    // Only the Length unit depends on the Ångström setting; any unit not listed gives an empty
    // string.
    switch (unit) {
    case AberrationUnit::Length:
        return angstrom ? QCoreApplication::translate("aberly::ParameterPanel", "Angstrom")
                        : QCoreApplication::translate("aberly::ParameterPanel", "nm");
    case AberrationUnit::Nanometre:
        return QStringLiteral("nm");
    case AberrationUnit::Micrometre:
        return QStringLiteral("\u00B5m");
    case AberrationUnit::Millimetre:
        return QStringLiteral("mm");
    }
    return QString();
}

// Unit labels sit to the right of their field and are left-aligned; name labels sit to the left
// and are right-aligned.
QLabel* label(QWidget* parent, const QString& name, const QString& text, QRect r, bool unit) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    l->setAlignment((unit ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return l;
}

// Each field starts at "0", so an untouched field reads as zero.
NumEditField* field(QWidget* parent, const QString& name, QRect r) {
    auto* f = new NumEditField(parent);
    f->setObjectName(name);
    f->setGeometry(r);
    f->setText(QStringLiteral("0"));
    return f;
}

// A ppm field's shown number times this gives the relative value, e.g. 2 ppm → 2e-6.
constexpr double kPpm = 1e-6;

} // namespace

AberrationGroup::AberrationGroup(QWidget* parent, int fieldWidth) : QWidget(parent) {
    setObjectName(QStringLiteral("AberrationGroup"));
    const int w = fieldWidth;
    constexpr int kName = 34, kUnit = 30, kDeg = 26, kRow = 24, kLeft = 10;
    // One column holds two names, the magnitude, its unit, the azimuth and "deg": with fieldWidth
    // 60 it is 268 px, and the whole panel is 2×268 + 16 + 20 = 572 px.
    const int column = kName + 4 + kName + 4 + w + 4 + kUnit + 8 + w + 4 + kDeg;
    const int width = 2 * column + 16 + 2 * kLeft;
    auto* frame = new QGroupBox(tr("Aberrations"), this);
    frame->setObjectName(QStringLiteral("FrameAberrations"));

    label(this, QStringLiteral("lblNotation"), tr("Magnitudes as:"), {kLeft, 20, 100, 20}, false);
    optKrivanek = new QRadioButton(tr("Krivanek (C21, C23, ...)"), this);
    optKrivanek->setObjectName(QStringLiteral("optKrivanek"));
    optKrivanek->setGeometry(kLeft + 108, 20, 190, 20);
    optHaider = new QRadioButton(tr("Haider (B2, A2, ...)"), this);
    optHaider->setObjectName(QStringLiteral("optHaider"));
    optHaider->setGeometry(kLeft + 300, 20, 190, 20);
    // The default is checked before the notation handler is connected below, so no conversion runs
    // here.
    optKrivanek->setChecked(true);
    auto* notation = new QButtonGroup(this);
    notation->addButton(optKrivanek);
    notation->addButton(optHaider);
    optKrivanek->setToolTip(tr("Krivanek's coefficients C(n,m): C21 = 3 B2, C32 = 4 S3, C41 = "
                               "5 B4, C43 = 5 D4, C52 = 6 S5, C54 = 6 R5, the others equal."));
    optHaider->setToolTip(optKrivanek->toolTip());

    // One row for each aberration of the table that has no field of its own elsewhere, in two
    // columns, the table's order down the first column, then the second.
    int count = 0;
    for (const AberrationRow& row : aberrationTable())
        count += CorrectorAberrations::isCorrectorRow(row.id) ? 1 : 0;
    // This is the row count halved and rounded up: for 9 rows, perColumn is 5, so i = 0…4 fill the
    // first column and i = 5 starts the second at its top (5 / 5 = 1, 5 % 5 = 0).
    const int perColumn = (count + 1) / 2;
    int i = 0;
    for (const AberrationRow& t : aberrationTable()) {
        if (!CorrectorAberrations::isCorrectorRow(t.id))
            continue;
        const int x = kLeft + (i / perColumn) * (column + 16);
        const int y = 46 + (i % perColumn) * kRow;
        const QString key = QString::fromLatin1(t.name);
        Row r{t.id};
        r.name =
            label(this, QStringLiteral("lblAberr_") + key, QString(), {x, y, kName, 20}, false);
        r.otherName = label(this, QStringLiteral("lblAberrOther_") + key, QString(),
                            {x + kName + 4, y, kName, 20}, true);
        // The name in the other notation is drawn in the placeholder colour beside the active one.
        r.otherName->setForegroundRole(QPalette::PlaceholderText);
        const int fx = x + 2 * (kName + 4);
        r.magnitude = field(this, QStringLiteral("txtAberr_") + key, {fx, y, w, 20});
        r.unit = label(this, QStringLiteral("lblAberrU_") + key, unitText(t.unit, m_angstrom),
                       {fx + w + 4, y, kUnit, 20}, true);
        // A row without symmetry gets no azimuth field, and every later use checks r.azimuth
        // first.
        if (t.symmetry > 0) {
            const int ax = fx + w + 4 + kUnit + 8;
            r.azimuth = field(this, QStringLiteral("txtAberrAngle_") + key, {ax, y, w, 20});
            label(this, QStringLiteral("lblAberrAngleU_") + key, tr("deg"),
                  {ax + w + 4, y, kDeg, 20}, true);
        }
        m_rows.push_back(r);
        ++i;
    }

    // The defocus spread from the chromatic aberration and the spreads that act through it.
    const int ccTop = 46 + perColumn * kRow + 10;
    chkFromCc = new QCheckBox(tr("Defocus spread from Cc"), this);
    chkFromCc->setObjectName(QStringLiteral("chkFromCc"));
    chkFromCc->setGeometry(kLeft, ccTop, 250, 20);
    chkFromCc->setToolTip(tr("The defocus spread field then shows the spread these inputs give, "
                             "as the 1/e half-width the envelope Ef takes (\u221A2 \u03C3)."));
    label(this, QStringLiteral("lblWidths"), tr("Spreads given as:"),
          {kLeft + column + 16, ccTop, 110, 20}, false);
    optFwhm = new QRadioButton(tr("FWHM"), this);
    optFwhm->setObjectName(QStringLiteral("optFwhm"));
    optFwhm->setGeometry(kLeft + column + 16 + 116, ccTop, 70, 20);
    optFwhm->setToolTip(tr("Each spread is a full width at half maximum, as data sheets quote."));
    optSigma = new QRadioButton(tr("\u03C3"), this);
    optSigma->setObjectName(QStringLiteral("optSigma"));
    optSigma->setGeometry(kLeft + column + 16 + 190, ccTop, 50, 20);
    optSigma->setToolTip(tr("Each spread is a standard deviation \u03C3 (FWHM / 2.3548)."));
    optFwhm->setChecked(true);
    auto* widths = new QButtonGroup(this);
    widths->addButton(optFwhm);
    widths->addButton(optSigma);

    // Puts a name, a field and a 140 px unit label at column col of the two and row row below the
    // Cc checkbox, and hands back the unit label when unitLabel is given, so that showWidths can
    // rewrite it.
    const auto input = [&](const char* name, const QString& text, int col, int row,
                           const QString& unit, QLabel** unitLabel) {
        const int x = kLeft + col * (column + 16);
        const int y = ccTop + 24 + row * kRow;
        label(this, QStringLiteral("lbl") + QLatin1String(name), text, {x, y, 2 * kName + 4, 20},
              false);
        NumEditField* f = field(this, QStringLiteral("txt") + QLatin1String(name),
                                {x + 2 * (kName + 4), y, w, 20});
        f->AbortMinus = true;
        QLabel* u = label(this, QStringLiteral("lbl%1U").arg(QLatin1String(name)), unit,
                          {x + 2 * (kName + 4) + w + 4, y, 140, 20}, true);
        if (unitLabel)
            *unitLabel = u;
        return f;
    };
    // Cc always shows mm; the three spread units stay empty until showWidths fills them in.
    txtCc = input("Cc", tr("Cc:"), 0, 0, QStringLiteral("mm"), nullptr);
    txtEnergySpread = input("EnergySpread", tr("\u0394E:"), 1, 0, QString(), &lblEnergySpreadU);
    txtVoltageRipple =
        input("VoltageRipple", tr("\u0394V/V:"), 0, 1, QString(), &lblVoltageRippleU);
    txtCurrentRipple =
        input("CurrentRipple", tr("\u0394I/I:"), 1, 1, QString(), &lblCurrentRippleU);
    lblCcProblem = label(this, QStringLiteral("lblCcProblem"), QString(),
                         {kLeft, ccTop + 24 + 2 * kRow, width - 2 * kLeft, 20}, true);
    QPalette warn = lblCcProblem->palette();
    warn.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    lblCcProblem->setPalette(warn);

    // Room for the checkbox line, two input rows and the problem line, plus 6 px.
    const int height = ccTop + 24 + 3 * kRow + 6;
    frame->setGeometry(0, 0, width, height);
    // Keeps the group box behind every other child, so its frame never covers the controls.
    frame->lower();
    setFixedSize(width, height);

    // Only fields created up to here are connected. textChanged also fires when the code sets the
    // text, while textEdited fires only on typing.
    for (NumEditField* f : findChildren<NumEditField*>()) {
        connect(f, &QLineEdit::textChanged, this, &AberrationGroup::valuesChanged);
        connect(f, &QLineEdit::textEdited, this, &AberrationGroup::userEdited);
    }
    // clicked comes only from the user, while toggled also comes from setChecked, so setValues
    // still updates the values without counting as an edit.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(chkFromCc), static_cast<QAbstractButton*>(optFwhm),
          static_cast<QAbstractButton*>(optSigma)}) {
        connect(b, &QAbstractButton::clicked, this, &AberrationGroup::userEdited);
        connect(b, &QAbstractButton::toggled, this, &AberrationGroup::valuesChanged);
    }
    connect(optFwhm, &QAbstractButton::toggled, this, &AberrationGroup::showWidths);
    connect(chkFromCc, &QAbstractButton::toggled, this, &AberrationGroup::showWidths);
    // If C21's haiderFactor is 3, a Krivanek 30 becomes a Haider 10 while the stored value stays
    // the same.
    connect(optHaider, &QAbstractButton::toggled, this, [this](bool haider) {
        // The fields still show the old notation: read them in it, write them in the new one.
        const CorrectorAberrations values = corrector();
        m_haider = haider;
        writeRows(values);
        showNotation();
    });
    showNotation();
    showWidths();
}

// Stored value = shown number × this scale; in Haider notation a factor of 3 turns a shown 10 into
// 30 of the row's unit.
double AberrationGroup::magnitudeScale(const Row& r) const {
    const AberrationRow& t = aberrationRow(r.id);
    return aberrationUnitAngstrom(t.unit, m_angstrom) * (m_haider ? t.haiderFactor : 1.0);
}

// A value written by write comes back exactly while its text is unchanged; once the user edits the
// text it is parsed and scaled again. A null kept text means nothing was recorded for that field.
double AberrationGroup::number(const NumEditField* f, double scale) const {
    const auto kept = m_kept.constFind(f);
    if (kept != m_kept.constEnd() && !kept->text.isNull() && kept->text == f->text())
        return kept->value;
    return Val(f->text()) * scale;
}

void AberrationGroup::write(NumEditField* f, double value, double scale) {
    // The exact value is kept beside its text, so reading back a rounded text still returns the
    // value.
    const QString text = NumberText(value / scale);
    f->setText(text);
    m_kept[f] = Kept{text, value};
}

// Rows without an azimuth field leave azimuthDeg as CorrectorAberrations sets it.
CorrectorAberrations AberrationGroup::corrector() const {
    CorrectorAberrations c;
    for (const Row& r : m_rows) {
        c[r.id].magnitude = number(r.magnitude, magnitudeScale(r));
        if (r.azimuth)
            c[r.id].azimuthDeg = number(r.azimuth, 1);
    }
    return c;
}

// The ripples are read as ppm and stored as ratios; kilovolts passes straight through from the
// caller.
FocusSpreadSetting AberrationGroup::focusSpread(double kilovolts) const {
    FocusSpreadSetting s;
    s.fromCc = chkFromCc->isChecked();
    s.inputs.kilovolts = kilovolts;
    s.inputs.ccMm = number(txtCc, 1);
    s.inputs.energyEv = number(txtEnergySpread, 1);
    s.inputs.voltageRel = number(txtVoltageRipple, kPpm);
    s.inputs.currentRel = number(txtCurrentRipple, kPpm);
    s.inputs.fwhm = optFwhm->isChecked();
    return s;
}

void AberrationGroup::setValues(const CorrectorAberrations& c, const FocusSpreadSetting& s) {
    // Signals of the fields reach the holder through this widget's own signals: blocked here.
    const QSignalBlocker self(this);
    // The rows are written in the notation and length unit the panel currently uses.
    writeRows(c);
    chkFromCc->setChecked(s.fromCc);
    write(txtCc, s.inputs.ccMm, 1);
    write(txtEnergySpread, s.inputs.energyEv, 1);
    write(txtVoltageRipple, s.inputs.voltageRel, kPpm);
    write(txtCurrentRipple, s.inputs.currentRel, kPpm);
    optFwhm->setChecked(s.inputs.fwhm);
    // Both buttons are set because, in an exclusive group, unchecking optFwhm alone would leave it
    // checked.
    optSigma->setChecked(!s.inputs.fwhm);
    for (NumEditField* f : findChildren<NumEditField*>())
        f->setCursorPosition(0);
    // Called directly because the buttons may not have changed state, and the labels and enabled
    // state must still match the values.
    showWidths();
}

// Each row field is blocked while it is rewritten: only the text changes, not the value, so no
// valuesChanged is raised.
void AberrationGroup::writeRows(const CorrectorAberrations& c) {
    for (const Row& r : m_rows) {
        const QSignalBlocker magnitude(r.magnitude);
        write(r.magnitude, c[r.id].magnitude, magnitudeScale(r));
        if (r.azimuth) {
            const QSignalBlocker azimuth(r.azimuth);
            write(r.azimuth, c[r.id].azimuthDeg, 1);
        }
    }
}

// The values are read with the old unit before the flag changes, then written with the new one.
void AberrationGroup::setLengthUnit(bool angstrom) {
    if (angstrom == m_angstrom)
        return;
    const CorrectorAberrations values = corrector();
    m_angstrom = angstrom;
    writeRows(values);
    for (const Row& r : m_rows)
        r.unit->setText(unitText(aberrationRow(r.id).unit, m_angstrom));
    showNotation();
}

bool AberrationGroup::haiderNotation() const {
    return m_haider;
}

// Goes through the radio button so its toggled handler converts the fields; if that button is
// already checked, nothing happens.
void AberrationGroup::setHaiderNotation(bool haider) {
    (haider ? optHaider : optKrivanek)->setChecked(true);
}

void AberrationGroup::showNotation() {
    const bool haider = haiderNotation();
    for (const Row& r : m_rows) {
        const AberrationRow& t = aberrationRow(r.id);
        const QString krivanek = QString::fromLatin1(t.name);
        const QString other = QString::fromLatin1(t.haiderName);
        r.name->setText(haider ? other : krivanek);
        r.otherName->setText(haider ? krivanek : other);
        QString factor;
        // The conversion appears in the tooltip only for rows whose two notations differ by a
        // factor.
        if (t.haiderFactor != 1)
            factor = tr(" (%1 = %2 %3)").arg(krivanek, Str(t.haiderFactor), other);
        r.magnitude->setToolTip(
            tr("The magnitude of %1%2, in %3")
                .arg(haider ? other : krivanek, factor, unitText(t.unit, m_angstrom)));
        if (r.azimuth)
            r.azimuth->setToolTip(tr("The azimuth of %1 (%2), in degrees").arg(krivanek, other));
    }
}

void AberrationGroup::showWidths() {
    const QString width = optFwhm->isChecked() ? tr("FWHM") : tr("\u03C3");
    lblEnergySpreadU->setText(tr("eV (%1)").arg(width));
    lblVoltageRippleU->setText(tr("ppm (%1)").arg(width));
    lblCurrentRippleU->setText(tr("ppm (%1)").arg(width));
    const QString meaning = optFwhm->isChecked() ? tr("a full width at half maximum")
                                                 : tr("a standard deviation \u03C3");
    txtEnergySpread->setToolTip(tr("The energy spread of the beam, %1, in eV").arg(meaning));
    txtVoltageRipple->setToolTip(
        tr("The ripple of the high voltage, %1, in parts per million").arg(meaning));
    txtCurrentRipple->setToolTip(
        tr("The ripple of the objective lens current, %1, in parts per million").arg(meaning));
    txtCc->setToolTip(tr("The chromatic aberration coefficient Cc, in mm"));
    // Without the checkbox, every Cc input and the width choice are disabled and any old problem
    // text is cleared.
    const bool on = chkFromCc->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(txtCc), static_cast<QWidget*>(txtEnergySpread),
          static_cast<QWidget*>(txtVoltageRipple), static_cast<QWidget*>(txtCurrentRipple),
          static_cast<QWidget*>(optFwhm), static_cast<QWidget*>(optSigma)})
        w->setEnabled(on);
    if (!on)
        lblCcProblem->clear();
}

void AberrationGroup::showFocusSpreadProblem(const QString& problem) {
    lblCcProblem->setText(problem);
}

// Checks the shown text, not the kept values, row by row in table order, and returns the first
// problem or an empty string when all pass. The table's limits are divided only by the notation
// factor, e.g. a maximum of 300 with factor 3 allows up to 100 in Haider notation. Azimuths are
// only checked for being finite.
QString AberrationGroup::refusal() const {
    const bool haider = m_haider;
    for (const Row& r : m_rows) {
        const AberrationRow& t = aberrationRow(r.id);
        const double shown = Val(r.magnitude->text());
        const double scale = m_haider ? t.haiderFactor : 1.0;
        const double low = t.minimum / scale;
        const double high = t.maximum / scale;
        const QString name =
            haider ? QString::fromLatin1(t.haiderName) : QString::fromLatin1(t.name);
        const QString unit = QLatin1Char(' ') + unitText(t.unit, m_angstrom);
        if (!std::isfinite(shown))
            return tr("The aberration %1 is not a finite number.").arg(name);
        if (shown < low || shown > high)
            return tr("The aberration %1 is %2%3; it must lie between %4 and %5%3.")
                .arg(name, Str(shown), unit, NumberText(low), NumberText(high));
        if (r.azimuth && !std::isfinite(Val(r.azimuth->text())))
            return tr("The azimuth of %1 is not a finite number.").arg(name);
    }
    return QString();
}

// Notation first, then each row's magnitude and azimuth in table order, then the Cc controls.
QList<QWidget*> AberrationGroup::tabOrder() const {
    QList<QWidget*> order{optKrivanek, optHaider};
    for (const Row& r : m_rows) {
        order << r.magnitude;
        if (r.azimuth)
            order << r.azimuth;
    }
    order << chkFromCc << optFwhm << optSigma << txtCc << txtEnergySpread << txtVoltageRipple
          << txtCurrentRipple;
    return order;
}

} // namespace aberly
