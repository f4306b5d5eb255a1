#pragma once
// The fields a CTF fit is told its settings in (microscope, fitted range, defocus searched, phase
// shift, restrained astigmatism): the micrograph window's and those asked once for many
// micrographs. A combo box above them fills the microscope's fields from a named preset, saves
// the fields as one (Save Preset...) and deletes the one chosen.

#include "FitSettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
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

    // The settings in a few words, as a fit's result names the settings it was made with.
    static QString summary(const FitSettings& s);

    // The preset combo box: its items are "Microscope: as typed", the presets, then "Save
    // Preset..." and "Delete Preset".
    QComboBox* presets() const { return m_presets; }
    // The preset shown (empty: the fields as typed).
    QString presetName() const;
    // Shows the preset's values in the fields (an unknown name changes nothing).
    void choosePreset(const QString& name);
    // Saves the microscope fields as the preset name; deletes the preset shown.
    void savePreset(const QString& name);
    void deletePreset();

private:
    void fillPresets(const QString& current);
    void presetPicked(int index);
    void microscopeEdited();

    QComboBox* m_presets = nullptr;
    QString m_shownPreset;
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
