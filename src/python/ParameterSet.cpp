#include "ParameterSet.h"

#include "DefaultCtf.h"
#include "SafeWrite.h"
#include "Wavelength.h"

#include <QFile>
#include <QFileInfo>

namespace aberly {

namespace {

// The screen the command line lays plots out for.
const QSize kScreen(3840, 2160);

} // namespace

ParameterSet ParameterSet::defaults() {
    // Read from no file: messages name none until the set is written.
    return fromText(QString::fromUtf8(kDefaultCtfText), QString());
}

ParameterSet ParameterSet::fromText(const QString& text, const QString& name) {
    ParameterDocument document;
    document.readText(text);
    return fromDocument(document, name);
}

ParameterSet ParameterSet::fromDocument(const ParameterDocument& document, const QString& name) {
    ParameterSet set;
    set.form = document.form();
    set.styles = document.settings().styles;
    set.name = name;
    return set;
}

ParameterSet::Failure ParameterSet::read(const QString& path, ParameterSet& set, QString& error) {
    ParameterDocument document;
    if (!document.readFile(path, error)) {
        const QFileInfo info(path);
        if (!info.exists())
            return Failure::Missing;
        if (info.isDir())
            return Failure::Folder;
        // A file that opens but is no parameter file is refused, naming the line.
        return QFile(path).open(QIODevice::ReadOnly) ? Failure::Refused : Failure::Unreadable;
    }
    set = fromDocument(document, path);
    return Failure::None;
}

ParameterSet::Failure ParameterSet::write(const QString& path, QString& error) {
    DisplaySettings settings;
    settings.styles = styles;
    const CtfSaveResult saved = ParameterDocument(form, settings).text();
    if (!saved.error.isEmpty()) {
        error = saved.error;
        return Failure::Refused;
    }
    error = writeFileSafely(path, saved.text.toUtf8());
    if (!error.isEmpty())
        return Failure::Unwritable;
    name = path;
    return Failure::None;
}

LoadedPlot ParameterSet::plot() const {
    // The wavelength label follows the voltage and the unit, as in the parameter window.
    ParameterForm f = form;
    f.lblWaveLength = WaveLength(f.txtAcc.value(), f.units().angstrom);
    DisplaySettings settings;
    settings.units = f.units();
    settings.styles = styles;
    return plotFromForm(f, settings, name, kScreen);
}

void ParameterSet::setUnits(UnitSetting units) {
    form.setUnits(units);
}

} // namespace aberly
