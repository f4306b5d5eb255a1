#pragma once
// The texts of a fit's two files: the summary (comment lines starting with '#', then one line per
// fitted micrograph: number, defocus 1 and 2 (Å), azimuth (°), phase shift (rad), correlation,
// fit resolution (Å), tilt axis, tilt angle, thickness) and the rotational averages (six rows per
// micrograph: frequency (1/Å), average ignoring astigmatism, astigmatism-aware average, CTF fit,
// correlation, 2σ noise), in the layouts CTF estimation programs write.

#include "FitResult.h"
#include "FitSettings.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace aberly {

struct FittedMicrograph {
    QString file;
    int frames = 1;
    FitResult result; // result.error set: it was not fitted (read or fit failed)
};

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
