#pragma once
// What the fit settings remember between runs of the program, in the user's QSettings: the
// settings of the last fit made, and named microscope presets (voltage, C3, pixel size and
// amplitude contrast).

#include "FitSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace aberly {

struct MicroscopePreset {
    QString name;
    double voltage = 300; // kV
    double cs = 2.7;      // mm
    double pixelSize = 0; // Å; 0: the micrograph's own
    double amplitudeContrast = 0.07;
};

class FitSettingsMemory {
public:
    // The settings the last fit was made with; none before the first fit.
    static std::optional<FitSettings> lastFit();
    static void setLastFit(const FitSettings& settings);
    // Where a fit's settings start: the last fit's, else the fitter's defaults.
    static FitSettings startingSettings();

    // The presets' names, in the order they were first saved.
    static QStringList presetNames();
    static std::optional<MicroscopePreset> preset(const QString& name);
    // Saves the preset under its name, replacing one of that name.
    static void savePreset(const MicroscopePreset& preset);
    static void removePreset(const QString& name);

    // The settings with the preset's microscope (its pixel size only when it has one).
    static FitSettings withPreset(FitSettings settings, const MicroscopePreset& preset);
};

} // namespace aberly
