#pragma once
// Results tables of many micrographs' fits, read from and written to the files other programs
// exchange them in: Aberly's own summary, a CTFFIND-style summary and RELION's STAR files.

#include "FitReport.h"
#include "FitSettings.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace aberly {

// One micrograph's line of a results table.
struct FitResultsRow {
    QString micrograph;                // path as given / as the file names it
    double defocus1 = 0, defocus2 = 0; // Angstrom, defocus1 >= defocus2
    double azimuth = 0;                // degrees
    double phaseShift = 0;    // degrees (files in radians are converted on reading/writing)
    double score = 0;         // cross correlation / figure of merit
    double fitResolution = 0; // Angstrom
    QString ctfImage;         // a diagnostic picture, may be empty
    bool warning = false;     // e.g. the rings alias
    QString error;            // not empty: the micrograph was not fitted (why)
    double pixelSize = 0;     // Angstrom; 0: the table's
    MicrographOptics optics;  // its optics group and own microscope (voltage 0: the table's)
};

struct FitResultsTable {
    double pixelSize = 0, voltage = 0, cs = 0, amplitudeContrast = 0;
    bool phaseShiftFitted = false;
    std::vector<FitResultsRow> rows;
};

FitResultsRow fitResultsRow(const FittedMicrograph& m); // from a fit
FitResultsTable fitResultsTable(const std::vector<FittedMicrograph>& micrographs,
                                const FitSettings& settings);

struct FitResultsRead {
    FitResultsTable table;
    QString error;
};
// Aberly's own summary .txt, a CTFFIND-style .txt, or RELION's micrographs_ctf.star
FitResultsRead readFitResults(const QString& path);

// .star -> RELION star file (data_optics + data_micrographs), anything else -> Aberly's summary
// text; written whole or not at all; returns an error text, empty on success. Rows not fitted (or
// with a value that is not a number) are comment lines with their reason in the summary and left
// out of the STAR file. A STAR file holds each name bare, as RELION reads it: a name it can't read
// back (white space, beginning with _ # ' or ", ...) is refused and nothing is written.
QString writeFitResults(const QString& path, const FitResultsTable& table);

// Writes text (UTF-8) to path whole or not at all; returns the error after the path, empty when
// it was written.
QString writeFileWhole(const QString& path, const QString& text);

// Why RELION can't read a name back from a STAR file; empty when it can.
QString starNameProblem(const QString& name);

// RELION micrographs.star (or any star with rlnMicrographName): the micrographs, relative paths
// resolved against the star file's folder, their names as the file gives them and, with a
// data_optics table, each one's optics group.
struct MicrographList {
    QStringList paths; // to read
    QStringList names; // as the list has them
    // Per micrograph: its group's number, name, voltage (0: not in the table), C3 and amplitude
    // contrast (NaN: not in the table); empty without a data_optics table.
    std::vector<MicrographOptics> optics;
    std::vector<double> pixelSizes; // its group's (_rlnMicrographPixelSize, else
                                    // _rlnImagePixelSize), Å; 0: not in the table
    QString error;
};
MicrographList readMicrographList(const QString& starPath);

// Aberly's summary (with its rotational averages beside it) as the fits it was written from, for
// a batch that goes on where an earlier run stopped. isSummary: the file is Aberly's summary at
// all (a file that is not must not be overwritten); settingsLines: its two settings lines, which
// equal fitSettingsLines() of the settings it was fitted with.
struct FitSummaryRead {
    bool isSummary = false;
    QStringList settingsLines;
    std::vector<FittedMicrograph> micrographs; // the fitted ones, profiles included
    QString error;
};
FitSummaryRead readFitSummary(const QString& summaryPath);

// Results files larger than this are refused before they are read.
constexpr qint64 kMaxResultsFileBytes = qint64(1) << 30;

} // namespace aberly
