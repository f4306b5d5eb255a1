#include "FitResultsFile.h"

// A stand-in with the results-file core's interface, so that the results window builds and is
// tested before that core is merged; it reads back only what it writes.

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace aberly {

FitResultsRow fitResultsRow(const FittedMicrograph& m) {
    FitResultsRow row;
    row.micrograph = m.file;
    row.error = m.result.error;
    if (!row.error.isEmpty())
        return row;
    row.defocus1 = m.result.ctf.defocus1;
    row.defocus2 = m.result.ctf.defocus2;
    row.azimuth = m.result.ctf.azimuth * 180 / M_PI;
    row.phaseShift = m.result.ctf.phaseShift * 180 / M_PI;
    row.score = m.result.score;
    row.fitResolution = m.result.fitResolution;
    row.warning = m.result.aliasingFrom > 0;
    return row;
}

FitResultsTable fitResultsTable(const std::vector<FittedMicrograph>& micrographs,
                                const FitSettings& settings) {
    FitResultsTable t;
    t.pixelSize = settings.pixelSize;
    t.voltage = settings.voltage;
    t.cs = settings.cs;
    t.amplitudeContrast = settings.amplitudeContrast;
    t.phaseShiftFitted = settings.fitPhaseShift;
    for (const FittedMicrograph& m : micrographs)
        t.rows.push_back(fitResultsRow(m));
    return t;
}

FitResultsRead readFitResults(const QString& path) {
    FitResultsRead r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return r;
    }
    QTextStream in(&file);
    if (in.readLine() != QLatin1String("# stand-in results")) {
        r.error = QStringLiteral("%1: not a results file").arg(path);
        return r;
    }
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        if (f.size() < 7)
            continue;
        FitResultsRow row;
        row.micrograph = f[0];
        row.defocus1 = f[1].toDouble();
        row.defocus2 = f[2].toDouble();
        row.azimuth = f[3].toDouble();
        row.phaseShift = f[4].toDouble();
        row.score = f[5].toDouble();
        row.fitResolution = f[6].toDouble();
        r.table.rows.push_back(row);
    }
    return r;
}

QString writeFitResults(const QString& path, const FitResultsTable& table) {
    QString text = QStringLiteral("# stand-in results\n");
    for (const FitResultsRow& row : table.rows) {
        if (!row.error.isEmpty())
            continue;
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                    .arg(row.micrograph)
                    .arg(row.defocus1)
                    .arg(row.defocus2)
                    .arg(row.azimuth)
                    .arg(row.phaseShift)
                    .arg(row.score)
                    .arg(row.fitResolution);
    }
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

MicrographList readMicrographList(const QString& starPath) {
    MicrographList l;
    l.error = QStringLiteral("%1: not read yet").arg(starPath);
    return l;
}

} // namespace aberly
