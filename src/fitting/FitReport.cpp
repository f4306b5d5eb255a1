/*
 * Builds the text of a fit's two output files: the summary and the rotational averages. Whole
 * texts are written as the header (title, settings, one comment line per micrograph), then the
 * columns line, then data. A run that writes as it goes uses a head with no micrograph lines, then
 * appends one block per micrograph. notFittedReason decides every data row, so a micrograph with
 * an error or a non-finite value gets only its "not fitted" comment line. The header shows the box
 * the micrographs actually used, and askedSettingsLines turns that line back into the box that was
 * asked for.
 */
#include "FitReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace aberly {

namespace {

// Fixed-point text with the given decimals. micrographOpticsText also compares values through it,
// so they count as equal when they print the same.
QString number(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

// True for an empty vector, so a missing profile does not mark a fit as not fitted.
bool finite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The box every fitted micrograph used when they all used one; else the one asked for.
int boxShown(const std::vector<FittedMicrograph>& micrographs, const FitSettings& s) {
    // 0 means no box seen yet. Micrographs with an error or no positive box are skipped, and the
    // first disagreement falls back to the asked box. Boxes 1024, 1024 give 1024; boxes 1024, 2048
    // give s.box.
    int box = 0;
    for (const FittedMicrograph& m : micrographs) {
        if (!m.result.error.isEmpty() || m.result.box <= 0)
            continue;
        if (box != 0 && box != m.result.box)
            return s.box;
        box = m.result.box;
    }
    return box > 0 ? box : s.box;
}

QStringList settingsLines(const FitSettings& s, int box) {
    QStringList lines = fitSettingsLines(s);
    // Relies on the box standing at the start of the second settings line, trailing space
    // included. With s.box 4096 and box 1024 the line becomes "# Box size: 1024 pixels (4096
    // asked) ; min. res.: ...".
    if (box != s.box)
        lines[1].replace(QStringLiteral("# Box size: %1 pixels ").arg(s.box),
                         QStringLiteral("# Box size: %1 pixels (%2 asked) ").arg(box).arg(s.box));
    return lines;
}

// A micrograph's comment line, its box named when it is not the header's.
QString micrographLine(int place, const FittedMicrograph& m, int headerBox, const FitSettings& s) {
    // A micrograph that was not fitted gets only the reason: no name, optics, box or stamp.
    const QString reason = notFittedReason(m);
    if (!reason.isEmpty())
        return QStringLiteral("# Micrograph %1: not fitted: %2\n").arg(place).arg(reason);
    QString t = QStringLiteral("# Micrograph %1: %2 ; pixel size: %3 Angstroms ; frames: %4")
                    .arg(place)
                    .arg(m.file, number(m.result.pixelSize, 4))
                    .arg(m.frames);
    t += micrographOpticsText(m.optics, s.voltage, s.cs, s.amplitudeContrast);
    // Blocks pass a headerBox of 0, so any positive box is named there.
    if (m.result.box > 0 && m.result.box != headerBox)
        t += QStringLiteral(" ; box: %1 pixels").arg(m.result.box);
    if (m.result.aliasingFrom > 0)
        t += QStringLiteral(" ; CTF rings alias beyond %1 Angstroms")
                 .arg(number(m.result.aliasingFrom, 2));
    // The stamp is kept so a resumed run can tell whether the file changed since.
    if (!m.fileStamp.isEmpty())
        t += QStringLiteral(" ; file: ") + m.fileStamp;
    return t + QLatin1Char('\n');
}

QString title(const QString& what) {
    return QStringLiteral("# Aberly %1: %2\n").arg(QStringLiteral(ABERLY_VERSION), what);
}

QString header(const std::vector<FittedMicrograph>& micrographs, const FitSettings& s,
               const QString& what) {
    QString t = title(what);
    const int box = boxShown(micrographs, s);
    for (const QString& line : settingsLines(s, box))
        t += line + QLatin1Char('\n');
    // Places count from 1 over all micrographs, not-fitted ones included, so summary row numbers
    // match the comment lines even where rows are missing.
    for (size_t i = 0; i < micrographs.size(); ++i)
        t += micrographLine(int(i) + 1, micrographs[i], box, s);
    return t;
}

QString summaryRow(int place, const FitResult& r) {
    // Ten columns: the place with 6 decimals, the azimuth turned from radians to degrees, and tilt
    // axis, tilt angle and thickness always written as 0. The tenth placeholder is filled by its
    // own arg call.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
        .arg(number(double(place), 6), number(r.ctf.defocus1, 2), number(r.ctf.defocus2, 2),
             number(r.ctf.azimuth * 180 / M_PI, 2), number(r.ctf.phaseShift, 6), number(r.score, 6),
             number(r.fitResolution, 3), number(0, 3), number(0, 3))
        .arg(number(0, 3));
}

QString profilesColumnsLine() {
    return QStringLiteral(
        "# 6 lines per micrograph: #1 - spatial frequency (1/Angstroms); #2 - 1D rotational "
        "average of spectrum (assuming no astigmatism); #3 - 1D rotational average of spectrum; "
        "#4 - CTF fit; #5 - cross-correlation between spectrum and CTF fit; #6 - 2sigma of "
        "expected cross correlation of noise\n");
}

QString profileRows(const FitResult& r) {
    // Each profile becomes one line of values with 7 significant digits. The six lines follow the
    // order the profiles columns line names.
    const auto row = [](const std::vector<double>& values) {
        QString line;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += QLatin1Char(' ');
            line += QString::number(values[i], 'g', 7);
        }
        return line + QLatin1Char('\n');
    };
    return row(r.k) + row(r.rotational) + row(r.alongRings) + row(r.fit) + row(r.correlation) +
           row(r.noiseLevel);
}

// Shared by the head and the whole texts, so both ways of writing a file begin with the same
// title.
const QString summaryTitle = QStringLiteral("CTF fit summary");
const QString profilesTitle = QStringLiteral("CTF fit rotational averages");

} // namespace

QString notFittedReason(const FittedMicrograph& m) {
    const FitResult& r = m.result;
    if (!r.error.isEmpty())
        return r.error;
    // Every scalar of the fit and every profile value must be finite. An aliasingFrom of 0 (no
    // aliasing) passes. An error is returned unchanged, without the file name.
    const double values[] = {r.ctf.defocus1, r.ctf.defocus2,  r.ctf.azimuth,  r.ctf.phaseShift,
                             r.score,        r.fitResolution, r.aliasingFrom, r.pixelSize};
    const bool numbers = std::all_of(std::begin(values), std::end(values),
                                     [](double v) { return std::isfinite(v); }) &&
                         finite(r.k) && finite(r.rotational) && finite(r.alongRings) &&
                         finite(r.fit) && finite(r.correlation) && finite(r.noiseLevel);
    // Translated in the "FitReport" context; the file name is prefixed here because a fit error
    // already carries its own text.
    return numbers ? QString()
                   : QStringLiteral("%1: %2").arg(
                         m.file, QCoreApplication::translate(
                                     "FitReport", "the fit gave a value that is not a number"));
}

QString micrographOpticsText(const MicrographOptics& o, double voltage, double cs,
                             double amplitudeContrast) {
    // Empty when there is no group and the microscope is the run's. A group number of 0 means
    // none. The microscope is written only when its own voltage is set and differs at printed
    // precision: 300.04 kV against 300 kV both print "300.0", so nothing is added.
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
    // The box must open this line with the exact text "# Box size: N pixels " for settingsLines
    // and askedSettingsLines to find it. The astigmatism restraint is added only when positive.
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
    // Always two lines, the microscope first and the range second; settingsLines edits index 1.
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

// Only fitted micrographs get a row, each numbered by its place in the vector.
QString fitSummaryText(const std::vector<FittedMicrograph>& micrographs, const FitSettings& s) {
    QString t = header(micrographs, s, summaryTitle);
    t += fitSummaryColumnsLine();
    for (size_t i = 0; i < micrographs.size(); ++i) {
        if (notFittedReason(micrographs[i]).isEmpty())
            t += summaryRow(int(i) + 1, micrographs[i].result);
    }
    return t;
}

// Profile rows carry no number: each fitted micrograph's six lines follow in the order of the
// header's comment lines, skipping those not fitted.
QString fitProfilesText(const std::vector<FittedMicrograph>& micrographs, const FitSettings& s) {
    QString t = header(micrographs, s, profilesTitle);
    t += profilesColumnsLine();
    for (const FittedMicrograph& m : micrographs) {
        if (notFittedReason(m).isEmpty())
            t += profileRows(m.result);
    }
    return t;
}

// No micrograph lines and no box replacement: each block appended later carries its own comment
// line.
QString fitSummaryHead(const FitSettings& s) {
    return title(summaryTitle) + fitSettingsLines(s).join(QLatin1Char('\n')) + QLatin1Char('\n') +
           fitSummaryColumnsLine();
}

QString fitProfilesHead(const FitSettings& s) {
    return title(profilesTitle) + fitSettingsLines(s).join(QLatin1Char('\n')) + QLatin1Char('\n') +
           profilesColumnsLine();
}

// The head names only the asked box, hence headerBox 0 here.
QString fitSummaryBlock(int number, const FittedMicrograph& m, const FitSettings& s) {
    QString t = micrographLine(number, m, 0, s);
    if (notFittedReason(m).isEmpty())
        t += summaryRow(number, m.result);
    return t;
}

QString fitProfilesBlock(int number, const FittedMicrograph& m, const FitSettings& s) {
    QString t = micrographLine(number, m, 0, s);
    if (notFittedReason(m).isEmpty())
        t += profileRows(m.result);
    return t;
}

QStringList askedSettingsLines(const QStringList& lines) {
    // Compiled once and shared by every call. "# Box size: 1024 pixels (4096 asked) ; ..." becomes
    // "# Box size: 4096 pixels ; ...", and lines that do not match stay as they are.
    static const QRegularExpression shown(
        QStringLiteral("^# Box size: \\d+ pixels \\((\\d+) asked\\) "));
    QStringList asked = lines;
    for (QString& line : asked)
        line.replace(shown, QStringLiteral("# Box size: \\1 pixels "));
    return asked;
}

QString micrographFileStamp(const QString& path) {
    const QFileInfo info(path);
    // A missing file gives an empty stamp, which FittedMicrograph reads as not known.
    if (!info.exists())
        return {};
    // Size in bytes and modification time in UTC with milliseconds, so two stamps match only when
    // both agree.
    return QStringLiteral("%1 bytes, modified %2")
        .arg(info.size())
        .arg(info.lastModified().toUTC().toString(Qt::ISODateWithMs));
}

QString profilesPathFor(const QString& summaryPath) {
    const QFileInfo info(summaryPath);
    const QString suffix = info.suffix();
    // The suffix is the file name's part after its last dot. "out.txt" gives "out_avrot.txt",
    // "out" gives "out_avrot.txt", and "run.tar.gz" gives "run.tar_avrot.gz".
    const QString stem =
        suffix.isEmpty() ? summaryPath : summaryPath.left(summaryPath.size() - suffix.size() - 1);
    return stem + QStringLiteral("_avrot.") + (suffix.isEmpty() ? QStringLiteral("txt") : suffix);
}

} // namespace aberly
