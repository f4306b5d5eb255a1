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
    // The file as it was when it was read (micrographFileStamp), which a run that goes on
    // compares with the file as it is; empty: not known.
    QString fileStamp;
};

// A file's size and modification time as one text ("4194304 bytes, modified
// 2026-12-14T10:53:23.123Z"); empty when it is not there.
QString micrographFileStamp(const QString& path);

// The summary's line naming its columns, as every writer of it puts it before the rows.
QString fitSummaryColumnsLine();
QString fitSummaryText(const std::vector<FittedMicrograph>& micrographs,
                       const FitSettings& settings);
QString fitProfilesText(const std::vector<FittedMicrograph>& micrographs,
                        const FitSettings& settings);

// The files' lines as a run writes them while it goes: the head (title, settings, the columns),
// then each micrograph's lines appended as it is done, whole: its comment line (with the box it
// used) and its data line, or its comment line and six rows; number is its place in the run.
QString fitSummaryHead(const FitSettings& settings);
QString fitProfilesHead(const FitSettings& settings);
QString fitSummaryBlock(int number, const FittedMicrograph& m);
QString fitProfilesBlock(int number, const FittedMicrograph& m);

// The two settings lines both files begin with (after the title): voltage, C3 and amplitude
// contrast; box, fitted range, defocus range, phase shift and a restraint of the astigmatism.
// The whole files name the box the micrographs used where it is not the one asked for (an image
// smaller than the box): "Box size: 1024 pixels (4096 asked)"; fitSettingsLines is the line as
// asked, which a summary's lines give back through askedSettingsLines.
QStringList fitSettingsLines(const FitSettings& settings);
QStringList askedSettingsLines(const QStringList& lines);

// OUT.txt -> OUT_avrot.txt (the profiles' file beside the summary).
QString profilesPathFor(const QString& summaryPath);

} // namespace aberly
