#pragma once
// The texts of a fit's two files: the summary (comment lines starting with '#', among them one per
// micrograph with its name, or "not fitted:" and why, then one line per fitted micrograph: number,
// defocus 1 and 2 (Å), azimuth (°), phase shift (rad), correlation, fit resolution (Å), tilt axis,
// tilt angle, thickness) and the rotational averages (six rows per micrograph: frequency (1/Å),
// average ignoring astigmatism, astigmatism-aware average, CTF fit, correlation, 2σ noise), in the
// layouts CTF estimation programs write.

#include "FitResult.h"
#include "FitSettings.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace aberly {

// The optics group a micrograph is listed in (RELION's data_optics) and the microscope it was
// fitted with, when that is the micrograph's own rather than the run's.
struct MicrographOptics {
    int group = 0; // the group's number; 0: none
    QString groupName;
    double voltage = 0; // kV; 0: not its own (the run's or the table's)
    double cs = 0;      // mm
    double amplitudeContrast = 0;
};

struct FittedMicrograph {
    QString file; // as the outputs name it
    int frames = 1;
    FitResult result; // result.error set: it was not fitted (read or fit failed)
    MicrographOptics optics;
};

// Why a micrograph is written as not fitted: its error, or a value of the fit that is not a
// finite number (no file gets "nan" or "inf"); empty when it is written as fitted.
QString notFittedReason(const FittedMicrograph& m);

// What a micrograph's comment line in the summary adds about its optics: " ; optics group: N
// NAME" when it has one, and its microscope when that is not the settings line's (voltage kV,
// C3 mm, amplitude contrast as there).
QString micrographOpticsText(const MicrographOptics& optics, double voltage, double cs,
                             double amplitudeContrast);

// The summary's line naming its columns, as every writer of it puts it before the rows.
QString fitSummaryColumnsLine();
QString fitSummaryText(const std::vector<FittedMicrograph>& micrographs,
                       const FitSettings& settings);
QString fitProfilesText(const std::vector<FittedMicrograph>& micrographs,
                        const FitSettings& settings);

// The two settings lines both files begin with (after the title): voltage, C3 and amplitude
// contrast; box, fitted range, defocus range, phase shift and a restraint of the astigmatism.
QStringList fitSettingsLines(const FitSettings& settings);

// OUT.txt -> OUT_avrot.txt (the profiles' file beside the summary).
QString profilesPathFor(const QString& summaryPath);

} // namespace aberly
