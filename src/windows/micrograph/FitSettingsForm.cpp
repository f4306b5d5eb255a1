#include "FitSettingsForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

namespace aberly {

namespace {

// What "Expected astigmatism" offers before the user sets it, Å.
constexpr double kDefaultExpectedAstigmatism = 500;

QString number(double v) {
    return QString::number(v, 'g', 6);
}

bool readRange(const QString& text, double& a, double& b) {
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok1 = false, ok2 = false;
    if (parts.size() == 2) {
        a = parts[0].trimmed().toDouble(&ok1);
        b = parts[1].trimmed().toDouble(&ok2);
    }
    return ok1 && ok2;
}

} // namespace

FitSettingsForm::FitSettingsForm(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    const auto field = [&](const QString& label) {
        auto* e = new QLineEdit(this);
        form->addRow(label, e);
        return e;
    };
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
    connect(m_restrained, &QCheckBox::toggled, m_expectedAstigmatism, &QLineEdit::setEnabled);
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
        if (!ok || !(s.expectedAstigmatism > 0))
            s.expectedAstigmatism = -1; // refused by the settings' check
    }
    return s;
}

void FitSettingsForm::setSettings(const FitSettings& s) {
    m_pixel->setText(s.pixelSize > 0 ? number(s.pixelSize) : QString());
    m_voltage->setText(number(s.voltage));
    m_cs->setText(number(s.cs));
    m_amplitude->setText(number(s.amplitudeContrast));
    m_resolution->setText(number(s.lowResolution) + QLatin1Char(':') + number(s.highResolution));
    m_defocus->setText(number(s.minDefocus) + QLatin1Char(':') + number(s.maxDefocus));
    m_phaseShift->setChecked(s.fitPhaseShift);
    m_restrained->setChecked(s.expectedAstigmatism > 0);
    m_expectedAstigmatism->setEnabled(s.expectedAstigmatism > 0);
    m_expectedAstigmatism->setText(
        number(s.expectedAstigmatism > 0 ? s.expectedAstigmatism : kDefaultExpectedAstigmatism));
}

} // namespace aberly
