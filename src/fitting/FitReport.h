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
    // The file as it was when it was read (micrographFileStamp), which a run that goes on
    // compares with the file as it is; empty: not known.
    QString fileStamp;
    MicrographOptics optics;
};

// A file's size and modification time as one text ("4194304 bytes, modified
// 2026-12-14T10:53:23.123Z"); empty when it is not there.
QString micrographFileStamp(const QString& path);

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

// The files' lines as a run writes them while it goes: the head (title, settings, the columns),
// then each micrograph's lines appended as it is done, whole: its comment line (with the box it
// used) and its data line, or its comment line and six rows; number is its place in the run.
QString fitSummaryHead(const FitSettings& settings);
QString fitProfilesHead(const FitSettings& settings);
QString fitSummaryBlock(int number, const FittedMicrograph& m, const FitSettings& settings);
QString fitProfilesBlock(int number, const FittedMicrograph& m, const FitSettings& settings);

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
