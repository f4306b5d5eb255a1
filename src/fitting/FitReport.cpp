#include "FitReport.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace aberly {

namespace {

QString number(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

bool finite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

QString header(const std::vector<FittedMicrograph>& micrographs, const FitSettings& s,
               const QString& what) {
    QString t = QStringLiteral("# Aberly %1: %2\n").arg(QStringLiteral(ABERLY_VERSION), what);
    for (const QString& line : fitSettingsLines(s))
        t += line + QLatin1Char('\n');
    for (size_t i = 0; i < micrographs.size(); ++i) {
        const FittedMicrograph& m = micrographs[i];
        const QString reason = notFittedReason(m);
        if (!reason.isEmpty())
            t += QStringLiteral("# Micrograph %1: not fitted: %2\n").arg(i + 1).arg(reason);
        else {
            t += QStringLiteral("# Micrograph %1: %2 ; pixel size: %3 Angstroms ; frames: %4")
                     .arg(i + 1)
                     .arg(m.file, number(m.result.pixelSize, 4))
                     .arg(m.frames);
            t += micrographOpticsText(m.optics, s.voltage, s.cs, s.amplitudeContrast);
            if (m.result.aliasingFrom > 0)
                t += QStringLiteral(" ; CTF rings alias beyond %1 Angstroms")
                         .arg(number(m.result.aliasingFrom, 2));
            t += QLatin1Char('\n');
        }
    }
    return t;
}

} // namespace

QString notFittedReason(const FittedMicrograph& m) {
    const FitResult& r = m.result;
    if (!r.error.isEmpty())
        return r.error;
    const double values[] = {r.ctf.defocus1, r.ctf.defocus2,  r.ctf.azimuth,  r.ctf.phaseShift,
                             r.score,        r.fitResolution, r.aliasingFrom, r.pixelSize};
    const bool numbers = std::all_of(std::begin(values), std::end(values),
                                     [](double v) { return std::isfinite(v); }) &&
                         finite(r.k) && finite(r.rotational) && finite(r.alongRings) &&
                         finite(r.fit) && finite(r.correlation) && finite(r.noiseLevel);
    return numbers ? QString()
                   : QStringLiteral("%1: %2").arg(
                         m.file, QCoreApplication::translate(
                                     "FitReport", "the fit gave a value that is not a number"));
}

QString micrographOpticsText(const MicrographOptics& o, double voltage, double cs,
                             double amplitudeContrast) {
    QString t;
    if (o.group > 0)
        t += QStringLiteral(" ; optics group: %1 %2").arg(o.group).arg(o.groupName);
    // The microscope, when it is not the one of the settings line (as that writes it).
    if (o.voltage > 0 &&
        (number(o.voltage, 1) != number(voltage, 1) || number(o.cs, 2) != number(cs, 2) ||
         number(o.amplitudeContrast, 3) != number(amplitudeContrast, 3)))
        t += QStringLiteral(" ; voltage: %1 keV ; spherical aberration: %2 mm ; amplitude "
                            "contrast: %3")
                 .arg(number(o.voltage, 1), number(o.cs, 2), number(o.amplitudeContrast, 3));
    return t;
}

QStringList fitSettingsLines(const FitSettings& s) {
    QString range =
        QStringLiteral("# Box size: %1 pixels ; min. res.: %2 Angstroms ; max. res.: %3 "
                       "Angstroms ; min. def.: %4 Angstroms ; max. def.: %5 Angstroms ; phase "
                       "shift fitted: %6")
            .arg(s.box)
            .arg(number(s.lowResolution, 1), number(s.highResolution, 1), number(s.minDefocus, 1),
                 number(s.maxDefocus, 1),
                 s.fitPhaseShift ? QStringLiteral("yes") : QStringLiteral("no"));
    // A restraint changes the fit, so a run that goes on from this file must know it.
    if (s.expectedAstigmatism > 0)
        range += QStringLiteral(" ; astigmatism restrained to: %1 Angstroms")
                     .arg(number(s.expectedAstigmatism, 1));
    return {QStringLiteral("# Acceleration voltage: %1 keV ; spherical aberration: %2 mm ; "
                           "amplitude contrast: %3")
                .arg(number(s.voltage, 1), number(s.cs, 2), number(s.amplitudeContrast, 3)),
            range};
}

QString fitSummaryColumnsLine() {
    return QStringLiteral(
        "# Columns: #1 - micrograph number; #2 - defocus 1 [Angstroms]; #3 - defocus 2; #4 - "
        "azimuth of astigmatism [degrees]; #5 - additional phase shift [radians]; #6 - cross "
        "correlation; #7 - spacing (in Angstroms) up to which CTF rings were fit successfully; "
        "#8 - tilt axis [degrees]; #9 - tilt angle [degrees]; #10 - sample thickness "
        "[Angstroms]\n");
}

QString fitSummaryText(const std::vector<FittedMicrograph>& micrographs, const FitSettings& s) {
    QString t = header(micrographs, s, QStringLiteral("CTF fit summary"));
    t += fitSummaryColumnsLine();
    for (size_t i = 0; i < micrographs.size(); ++i) {
        const FitResult& r = micrographs[i].result;
        if (!notFittedReason(micrographs[i]).isEmpty())
            continue;
        t +=
            QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                .arg(number(double(i + 1), 6), number(r.ctf.defocus1, 2), number(r.ctf.defocus2, 2),
                     number(r.ctf.azimuth * 180 / M_PI, 2), number(r.ctf.phaseShift, 6),
                     number(r.score, 6), number(r.fitResolution, 3), number(0, 3), number(0, 3))
                .arg(number(0, 3));
    }
    return t;
}

QString fitProfilesText(const std::vector<FittedMicrograph>& micrographs, const FitSettings& s) {
    QString t = header(micrographs, s, QStringLiteral("CTF fit rotational averages"));
    t += QStringLiteral(
        "# 6 lines per micrograph: #1 - spatial frequency (1/Angstroms); #2 - 1D rotational "
        "average of spectrum (assuming no astigmatism); #3 - 1D rotational average of spectrum; "
        "#4 - CTF fit; #5 - cross-correlation between spectrum and CTF fit; #6 - 2sigma of "
        "expected cross correlation of noise\n");
    const auto row = [](const std::vector<double>& values) {
        QString line;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += QLatin1Char(' ');
            line += QString::number(values[i], 'g', 7);
        }
        return line + QLatin1Char('\n');
    };
    for (const FittedMicrograph& m : micrographs) {
        const FitResult& r = m.result;
        if (!notFittedReason(m).isEmpty())
            continue;
        t += row(r.k) + row(r.rotational) + row(r.alongRings) + row(r.fit) + row(r.correlation) +
             row(r.noiseLevel);
    }
    return t;
}

QString profilesPathFor(const QString& summaryPath) {
    const QFileInfo info(summaryPath);
    const QString suffix = info.suffix();
    const QString stem =
        suffix.isEmpty() ? summaryPath : summaryPath.left(summaryPath.size() - suffix.size() - 1);
    return stem + QStringLiteral("_avrot.") + (suffix.isEmpty() ? QStringLiteral("txt") : suffix);
}

} // namespace aberly
