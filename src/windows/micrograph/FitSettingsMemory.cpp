/*
 * Keeps the last fit's settings and a list of named microscope presets in the application's
 * QSettings, each under its own group or array. Each call opens its own QSettings. The preset
 * functions read the whole array with readPresets, change the list in memory, and write all of it
 * back with writePresets. The stored order is therefore the order in which names were first saved,
 * and a replaced preset keeps its place.
 */
#include "FitSettingsMemory.h"

#include <QSettings>

#include <algorithm>
#include <vector>

namespace aberly {

namespace {

// The group that holds the last fit's settings, one key per field.
const QString kLastFit = QStringLiteral("fit/last");
// The array of presets, each entry holding name, voltage, cs, pixelSize and amplitudeContrast.
const QString kPresets = QStringLiteral("fit/microscopes");

std::vector<MicroscopePreset> readPresets(QSettings& store) {
    std::vector<MicroscopePreset> presets;
    const int n = store.beginReadArray(kPresets);
    for (int i = 0; i < n; ++i) {
        store.setArrayIndex(i);
        MicroscopePreset p;
        p.name = store.value(QStringLiteral("name")).toString();
        // A key missing from an entry falls back to the MicroscopePreset default, for example 300
        // kV for the voltage.
        p.voltage = store.value(QStringLiteral("voltage"), p.voltage).toDouble();
        p.cs = store.value(QStringLiteral("cs"), p.cs).toDouble();
        p.pixelSize = store.value(QStringLiteral("pixelSize"), p.pixelSize).toDouble();
        p.amplitudeContrast =
            store.value(QStringLiteral("amplitudeContrast"), p.amplitudeContrast).toDouble();
        // An entry without a name is dropped. It can never be chosen, and the next writePresets
        // leaves it out.
        if (!p.name.isEmpty())
            presets.push_back(p);
    }
    store.endArray();
    return presets;
}

void writePresets(QSettings& store, const std::vector<MicroscopePreset>& presets) {
    // Removing the array first clears entries beyond the new size. Without it, deleting one of
    // three presets would leave the third entry's keys stored past an array size of two.
    store.remove(kPresets);
    store.beginWriteArray(kPresets, int(presets.size()));
    for (int i = 0; i < int(presets.size()); ++i) {
        store.setArrayIndex(i);
        const MicroscopePreset& p = presets[size_t(i)];
        store.setValue(QStringLiteral("name"), p.name);
        store.setValue(QStringLiteral("voltage"), p.voltage);
        store.setValue(QStringLiteral("cs"), p.cs);
        store.setValue(QStringLiteral("pixelSize"), p.pixelSize);
        store.setValue(QStringLiteral("amplitudeContrast"), p.amplitudeContrast);
    }
    store.endArray();
}

} // namespace

std::optional<FitSettings> FitSettingsMemory::lastFit() {
    QSettings store;
    store.beginGroup(kLastFit);
    // setLastFit always writes voltage, so its absence means no fit has been stored yet.
    if (!store.contains(QStringLiteral("voltage")))
        return std::nullopt;
    FitSettings s;
    // For each key, a value that is missing or not a number keeps the FitSettings default rather
    // than becoming 0.
    const auto read = [&store](const char* key, double fallback) {
        bool ok = false;
        const double v = store.value(QLatin1String(key)).toDouble(&ok);
        return ok ? v : fallback;
    };
    s.pixelSize = read("pixelSize", s.pixelSize);
    s.voltage = read("voltage", s.voltage);
    s.cs = read("cs", s.cs);
    s.amplitudeContrast = read("amplitudeContrast", s.amplitudeContrast);
    s.fitPhaseShift = store.value(QStringLiteral("fitPhaseShift"), s.fitPhaseShift).toBool();
    s.lowResolution = read("lowResolution", s.lowResolution);
    s.highResolution = read("highResolution", s.highResolution);
    s.minDefocus = read("minDefocus", s.minDefocus);
    s.maxDefocus = read("maxDefocus", s.maxDefocus);
    // Read as a double, then truncated to an int.
    s.box = int(read("box", s.box));
    s.expectedAstigmatism = read("expectedAstigmatism", s.expectedAstigmatism);
    return s;
}

void FitSettingsMemory::setLastFit(const FitSettings& s) {
    QSettings store;
    store.beginGroup(kLastFit);
    store.setValue(QStringLiteral("pixelSize"), s.pixelSize);
    store.setValue(QStringLiteral("voltage"), s.voltage);
    store.setValue(QStringLiteral("cs"), s.cs);
    store.setValue(QStringLiteral("amplitudeContrast"), s.amplitudeContrast);
    store.setValue(QStringLiteral("fitPhaseShift"), s.fitPhaseShift);
    store.setValue(QStringLiteral("lowResolution"), s.lowResolution);
    store.setValue(QStringLiteral("highResolution"), s.highResolution);
    store.setValue(QStringLiteral("minDefocus"), s.minDefocus);
    store.setValue(QStringLiteral("maxDefocus"), s.maxDefocus);
    store.setValue(QStringLiteral("box"), s.box);
    store.setValue(QStringLiteral("expectedAstigmatism"), s.expectedAstigmatism);
}

FitSettings FitSettingsMemory::startingSettings() {
    return lastFit().value_or(FitSettings{});
}

QStringList FitSettingsMemory::presetNames() {
    QSettings store;
    QStringList names;
    for (const MicroscopePreset& p : readPresets(store))
        names << p.name;
    return names;
}

std::optional<MicroscopePreset> FitSettingsMemory::preset(const QString& name) {
    QSettings store;
    for (const MicroscopePreset& p : readPresets(store))
        if (p.name == name)
            return p;
    return std::nullopt;
}

void FitSettingsMemory::savePreset(const MicroscopePreset& preset) {
    QSettings store;
    std::vector<MicroscopePreset> presets = readPresets(store);
    bool replaced = false;
    // Every entry with the same name is replaced; a new name is appended at the end.
    for (MicroscopePreset& p : presets)
        if (p.name == preset.name) {
            p = preset;
            replaced = true;
        }
    if (!replaced)
        presets.push_back(preset);
    writePresets(store, presets);
}

void FitSettingsMemory::removePreset(const QString& name) {
    QSettings store;
    std::vector<MicroscopePreset> presets = readPresets(store);
    // Erase–remove deletes every entry with that name. An unknown name leaves the list unchanged,
    // but it is still written back.
    presets.erase(std::remove_if(presets.begin(), presets.end(),
                                 [&name](const MicroscopePreset& p) { return p.name == name; }),
                  presets.end());
    writePresets(store, presets);
}

FitSettings FitSettingsMemory::withPreset(FitSettings settings, const MicroscopePreset& preset) {
    settings.voltage = preset.voltage;
    settings.cs = preset.cs;
    settings.amplitudeContrast = preset.amplitudeContrast;
    // A preset pixel size of 0 keeps the settings' own pixel size.
    if (preset.pixelSize > 0)
        settings.pixelSize = preset.pixelSize;
    return settings;
}

} // namespace aberly
