#pragma once
// A results table of many micrographs' fits, and reading and writing it as Aberly's summary text,
// a CTFFIND-style text or RELION's star files.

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
};

struct FitResultsTable {
    double pixelSize = 0, voltage = 0, cs = 0, amplitudeContrast = 0;
    bool phaseShiftFitted = false;
    std::vector<FitResultsRow> rows;
};

FitResultsRow fitResultsRow(const FittedMicrograph& m);
FitResultsTable fitResultsTable(const std::vector<FittedMicrograph>& micrographs,
                                const FitSettings& settings);

struct FitResultsRead {
    FitResultsTable table;
    QString error;
};
// Aberly's own summary .txt, a CTFFIND-style .txt, or RELION's micrographs_ctf.star
FitResultsRead readFitResults(const QString& path);
// .star -> RELION star file (data_optics + data_micrographs), anything else -> Aberly's summary
// text; written whole or not at all; returns an error text, empty on success
QString writeFitResults(const QString& path, const FitResultsTable& table);

struct MicrographList {
    QStringList paths;
    QString error;
};
MicrographList readMicrographList(const QString& starPath);

} // namespace aberly
