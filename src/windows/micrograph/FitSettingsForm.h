#pragma once
// The fields a CTF fit is told its settings in (microscope, fitted range, defocus searched, phase
// shift, restrained astigmatism): the micrograph window's and those asked once for many
// micrographs.

#include "FitSettings.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace aberly {

class FitSettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit FitSettingsForm(QWidget* parent = nullptr);

    // The fields' values; a range that can't be read gives 0:0, a restrained astigmatism that
    // can't be read -1, both refused by fitSettingsProblem.
    FitSettings settings() const;
    void setSettings(const FitSettings& s);
    // An empty pixel size: each micrograph's own.
    void setPixelSizeOptional(bool optional);

private:
    QLineEdit* m_pixel = nullptr;
    QLineEdit* m_voltage = nullptr;
    QLineEdit* m_cs = nullptr;
    QLineEdit* m_amplitude = nullptr;
    QLineEdit* m_resolution = nullptr;
    QLineEdit* m_defocus = nullptr;
    QCheckBox* m_phaseShift = nullptr;
    QCheckBox* m_restrained = nullptr;
    QLineEdit* m_expectedAstigmatism = nullptr;
};

} // namespace aberly
