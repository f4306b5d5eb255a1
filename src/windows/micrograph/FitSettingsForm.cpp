/*
 * A form of line edits and check boxes that reads and writes a FitSettings, topped by a combo box
 * of microscope presets stored through FitSettingsMemory. fillPresets rebuilds the combo, with its
 * signals blocked, after every preset action. m_shownPreset records which preset the microscope
 * fields currently show; typing into any of those fields drops back to "as typed". Reading is
 * lenient: unreadable numbers come back as 0, or as -1 for the expected astigmatism, and
 * fitSettingsProblem is left to refuse them.
 */
#include "FitSettingsForm.h"

#include "FitSettingsMemory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QStandardItemModel>

namespace aberly {

namespace {

// What "Expected astigmatism" offers before the user sets it, Å.
constexpr double kDefaultExpectedAstigmatism = 500;

// Six significant digits: 0.07 stays "0.07", while 1234567 becomes "1.23457e+06".
QString number(double v) {
    return QString::number(v, 'g', 6);
}

// Reads "low:high", so " 30 : 3.5 " gives 30 and 3.5. It returns false for anything but exactly
// one colon, or when a side is not a number. Without a single colon, a and b are left untouched.
bool readRange(const QString& text, double& a, double& b) {
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok1 = false, ok2 = false;
    if (parts.size() == 2) {
        a = parts[0].trimmed().toDouble(&ok1);
        b = parts[1].trimmed().toDouble(&ok2);
    }
    return ok1 && ok2;
}

// The combo box's items other than the presets, by their data.
const QString kSaveItem = QStringLiteral("save");
const QString kDeleteItem = QStringLiteral("delete");

} // namespace

FitSettingsForm::FitSettingsForm(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    // On a small screen a field goes under its label rather than the window past the screen.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    const auto field = [&](const QString& label) {
        auto* e = new QLineEdit(this);
        form->addRow(label, e);
        return e;
    };
    m_presets = new QComboBox(this);
    m_presets->setObjectName(QStringLiteral("cmbPresets"));
    // As narrow as the fields beside it: the window must fit a small screen.
    m_presets->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_presets->setMinimumContentsLength(6);
    m_presets->setToolTip(tr("Microscope presets: voltage, C3, pixel size and amplitude contrast"));
    form->addRow(tr("Microscope"), m_presets);
    m_pixel = field(tr("Pixel size (Å)"));
    m_voltage = field(tr("Voltage (kV)"));
    m_cs = field(tr("C3 (mm)"));
    m_amplitude = field(tr("Amplitude contrast W"));
    m_resolution = field(tr("Resolution fitted (Å, low:high)"));
    m_defocus = field(tr("Defocus searched (Å, min:max)"));
    m_phaseShift = new QCheckBox(tr("Fit a phase shift"), this);
    form->addRow(m_phaseShift);
    m_restrained = new QCheckBox(tr("Astigmatism is restrained"), this);
    form->addRow(m_restrained);
    m_expectedAstigmatism = field(tr("Expected astigmatism (Å)"));
    m_voltage->setObjectName(QStringLiteral("txtFitVoltage"));
    m_cs->setObjectName(QStringLiteral("txtFitCs"));
    // The field follows the check box only when its state changes. setSettings therefore also sets
    // the field directly, for the case where the state stays the same.
    connect(m_restrained, &QCheckBox::toggled, m_expectedAstigmatism, &QLineEdit::setEnabled);
    fillPresets({});
    // activated fires only when a user chooses an item, not on the setCurrentIndex in fillPresets,
    // so rebuilding the list never picks an item.
    connect(m_presets, &QComboBox::activated, this, &FitSettingsForm::presetPicked);
    for (QLineEdit* e : {m_pixel, m_voltage, m_cs, m_amplitude})
        connect(e, &QLineEdit::textEdited, this, &FitSettingsForm::microscopeEdited);
}

void FitSettingsForm::fillPresets(const QString& current) {
    // Keeps clear and setCurrentIndex from emitting while the items are rebuilt.
    const QSignalBlocker quiet(m_presets);
    m_presets->clear();
    // Index 0 carries no data. When it is picked, its empty string goes to choosePreset, which
    // finds no preset of that name and so shows the fields as typed.
    m_presets->addItem(tr("as typed"));
    const QStringList names = FitSettingsMemory::presetNames();
    for (const QString& name : names)
        m_presets->addItem(name, name);
    m_presets->insertSeparator(m_presets->count());
    m_presets->addItem(tr("Save Preset..."), kSaveItem);
    m_presets->addItem(tr("Delete Preset"), kDeleteItem);
    // A name that is no longer stored shows as "as typed". For example, a current "B" with the
    // names A and B selects index 2.
    m_shownPreset = names.contains(current) ? current : QString();
    m_presets->setCurrentIndex(m_shownPreset.isEmpty() ? 0 : m_presets->findData(m_shownPreset));
    // Deleting needs a preset shown.
    if (auto* items = qobject_cast<QStandardItemModel*>(m_presets->model()))
        items->item(m_presets->findData(kDeleteItem))->setEnabled(!m_shownPreset.isEmpty());
}

QString FitSettingsForm::presetName() const {
    return m_shownPreset;
}

void FitSettingsForm::presetPicked(int index) {
    const QString data = m_presets->itemData(index).toString();
    if (data == kSaveItem) {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, tr("Save Preset"), tr("Name of the microscope preset:"),
                                  QLineEdit::Normal, m_shownPreset, &ok)
                .trimmed();
        if (ok && !name.isEmpty())
            savePreset(name);
        else
            fillPresets(m_shownPreset);
    } else if (data == kDeleteItem) {
        deletePreset();
    } else {
        choosePreset(data);
    }
}

void FitSettingsForm::choosePreset(const QString& name) {
    const std::optional<MicroscopePreset> p = FitSettingsMemory::preset(name);
    if (p) {
        // The preset is applied to the current settings, so fields outside the preset keep what
        // was typed. A preset with no pixel size leaves the pixel field alone.
        const FitSettings s = FitSettingsMemory::withPreset(settings(), *p);
        m_voltage->setText(number(s.voltage));
        m_cs->setText(number(s.cs));
        m_amplitude->setText(number(s.amplitudeContrast));
        if (p->pixelSize > 0)
            m_pixel->setText(number(p->pixelSize));
    }
    // An unknown name leaves the fields as they were and the combo on "as typed".
    fillPresets(p ? name : QString());
}

void FitSettingsForm::savePreset(const QString& name) {
    const FitSettings s = settings();
    MicroscopePreset p;
    p.name = name;
    p.voltage = s.voltage;
    p.cs = s.cs;
    // A blank or unreadable pixel field reads as 0, which is stored as "no pixel size of its own".
    p.pixelSize = s.pixelSize > 0 ? s.pixelSize : 0;
    p.amplitudeContrast = s.amplitudeContrast;
    // Replaces any preset that already has this name.
    FitSettingsMemory::savePreset(p);
    fillPresets(name);
}

void FitSettingsForm::deletePreset() {
    if (!m_shownPreset.isEmpty())
        FitSettingsMemory::removePreset(m_shownPreset);
    // The fields keep the deleted preset's values, now counted as typed.
    fillPresets({});
}

// A microscope field typed into no longer shows the preset's value: the fields are as typed.
void FitSettingsForm::microscopeEdited() {
    // The combo is rebuilt only when a preset is shown, so later keystrokes do not rebuild it each
    // time.
    if (!m_shownPreset.isEmpty())
        fillPresets({});
}

QString FitSettingsForm::summary(const FitSettings& s) {
    // The first arg fills %1 to %6, the next %7 with the box, and the last %8 with the optional
    // suffix. For example: "300 kV, C3 2.7 mm, W 0.07, 1.06 Å/pixel, 30–3.5 Å, box 512, phase
    // shift fitted".
    return tr("%1 kV, C3 %2 mm, W %3, %4 Å/pixel, %5–%6 Å, box %7%8")
        .arg(number(s.voltage), number(s.cs), number(s.amplitudeContrast), number(s.pixelSize),
             number(s.lowResolution), number(s.highResolution))
        .arg(s.box)
        .arg(s.fitPhaseShift ? tr(", phase shift fitted") : QString());
}

void FitSettingsForm::setPixelSizeOptional(bool optional) {
    m_pixel->setPlaceholderText(optional ? tr("each micrograph's own") : QString());
}

FitSettings FitSettingsForm::settings() const {
    FitSettings s;
    s.pixelSize = m_pixel->text().toDouble();
    s.voltage = m_voltage->text().toDouble();
    s.cs = m_cs->text().toDouble();
    s.amplitudeContrast = m_amplitude->text().toDouble();
    if (!readRange(m_resolution->text(), s.lowResolution, s.highResolution))
        s.lowResolution = s.highResolution = 0;
    if (!readRange(m_defocus->text(), s.minDefocus, s.maxDefocus))
        s.minDefocus = s.maxDefocus = 0;
    s.fitPhaseShift = m_phaseShift->isChecked();
    if (m_restrained->isChecked()) {
        bool ok = false;
        s.expectedAstigmatism = m_expectedAstigmatism->text().toDouble(&ok);
        // The negated test also refuses NaN. When the box is unchecked, expectedAstigmatism keeps
        // the FitSettings default.
        if (!ok || !(s.expectedAstigmatism > 0))
            s.expectedAstigmatism = -1; // refused by the settings' check
    }
    return s;
}

void FitSettingsForm::setSettings(const FitSettings& s) {
    // The values about to be shown match no preset, so the combo goes back to "as typed".
    fillPresets({});
    m_pixel->setText(s.pixelSize > 0 ? number(s.pixelSize) : QString());
    m_voltage->setText(number(s.voltage));
    m_cs->setText(number(s.cs));
    m_amplitude->setText(number(s.amplitudeContrast));
    m_resolution->setText(number(s.lowResolution) + QLatin1Char(':') + number(s.highResolution));
    m_defocus->setText(number(s.minDefocus) + QLatin1Char(':') + number(s.maxDefocus));
    m_phaseShift->setChecked(s.fitPhaseShift);
    m_restrained->setChecked(s.expectedAstigmatism > 0);
    // Set directly as well, because setChecked emits toggled only when the state changes.
    m_expectedAstigmatism->setEnabled(s.expectedAstigmatism > 0);
    // When unrestrained, the field still offers kDefaultExpectedAstigmatism, ready for when the
    // box is checked.
    m_expectedAstigmatism->setText(
        number(s.expectedAstigmatism > 0 ? s.expectedAstigmatism : kDefaultExpectedAstigmatism));
}

} // namespace aberly
