#include "FitJob.h"

#include "CtfFitter.h"
#include "MicrographFile.h"
#include "PowerSpectrum.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSaveFile>

namespace aberly {

namespace {

QString writeWhole(const QString& path, const QString& text) {
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

} // namespace

FitJobOutcome runFitJob(const QStringList& files, const FitSettings& settings,
                        const QString& summaryPath,
                        const std::function<void(const QString& line)>& timing) {
    FitJobOutcome outcome;
    QElapsedTimer clock;
    const auto stage = [&](int micrograph, const char* name) {
        if (timing)
            timing(micrograph > 0 ? QStringLiteral("timing: micrograph %1: %2 %3 s")
                                        .arg(micrograph)
                                        .arg(QLatin1String(name))
                                        .arg(clock.nsecsElapsed() / 1e9, 0, 'f', 4)
                                  : QStringLiteral("timing: %1 %2 s")
                                        .arg(QLatin1String(name))
                                        .arg(clock.nsecsElapsed() / 1e9, 0, 'f', 4));
        clock.restart();
    };
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        FittedMicrograph m;
        m.file = file;
        clock.start();
        MicrographRead read = readMicrograph(file);
        stage(i + 1, "read");
        if (!read.error.isEmpty()) {
            m.result.error = read.error;
            outcome.problems << read.error;
            outcome.micrographs.push_back(std::move(m));
            continue;
        }
        m.frames = read.image.frames;
        FitSettings s = settings;
        if (!(s.pixelSize > 0))
            s.pixelSize = read.image.pixelSize;
        if (!(s.pixelSize > 0)) {
            m.result.error = QStringLiteral("%1: %2").arg(
                file, QCoreApplication::translate(
                          "FitJob", "the file gives no pixel size: give it with --pixel"));
        } else {
            SpectrumResult spectrum = averagedPowerSpectrum(read.image, s.box, s.pixelSize);
            read.image = Micrograph(); // the pixels are no longer needed
            stage(i + 1, "spectrum");
            if (!spectrum.error.isEmpty()) {
                m.result.error = QStringLiteral("%1: %2").arg(file, spectrum.error);
            } else {
                FitHooks hooks;
                hooks.stageDone = [&](const char* name) { stage(i + 1, name); };
                m.result = fitCtf(spectrum.spectrum, s, hooks);
                if (!m.result.error.isEmpty())
                    m.result.error = QStringLiteral("%1: %2").arg(file, m.result.error);
                else if (m.result.aliasingFrom > 0)
                    outcome.warnings
                        << QCoreApplication::translate(
                               "FitJob", "%1: the CTF's rings alias in the %2-pixel spectrum "
                                         "beyond %3 Å; a larger --box samples them finer")
                               .arg(file)
                               .arg(m.result.box)
                               .arg(m.result.aliasingFrom, 0, 'f', 2);
            }
        }
        if (!m.result.error.isEmpty())
            outcome.problems << m.result.error;
        outcome.micrographs.push_back(std::move(m));
    }
    clock.start();
    outcome.writeError = writeWhole(summaryPath, fitSummaryText(outcome.micrographs, settings));
    if (outcome.writeError.isEmpty())
        outcome.writeError = writeWhole(profilesPathFor(summaryPath),
                                        fitProfilesText(outcome.micrographs, settings));
    stage(0, "write");
    return outcome;
}

} // namespace aberly
