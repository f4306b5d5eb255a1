#pragma once
// The reader of measured-data files: columns of text, the first k, the second the value, read
// into a MeasuredSeries with a message naming the line when the file can't be used.
//
// Format: separators are blanks, tabs or commas; further columns are ignored; lines starting
// with '#' are comments and blank lines are skipped. k is in the receiving plot's reciprocal
// unit unless the first line is the comment "# k in 1/A" or "# k in 1/nm".
//
// The rotational-average files of CTF fits (Aberly's and CTFFIND's OUT_avrot.txt) are read too:
// rows rather than columns, six per micrograph (frequency in 1/Å, average ignoring astigmatism,
// astigmatism-aware average, CTF fit, correlation, 2σ noise). A file whose data lines are all
// numbers, at least kMinProfileValues to a line and as many on each, six or a multiple of six
// lines, the first rising from 0 or more, is taken as one; its first micrograph gives the series
// (rows 1 and 3) and the fit (rows 1 and 4).

#include "MeasuredSeries.h"

#include <QString>

class QIODevice;

namespace aberly {

constexpr int kMaxMeasuredRows = 1000000;
constexpr int kMaxMeasuredLineLength = 65536;
constexpr int kMinProfileValues = 8;

struct MeasuredDataResult {
    MeasuredSeries series;
    MeasuredSeries fit; // a rotational-average file's CTF fit (row 4); empty for columns
    QString error;      // empty on success; then the series holds at least one row
};

// Reads the device to its end (or to the first fault). Every message starts with "line N: ",
// except the one for a file without any row of data.
MeasuredDataResult readMeasuredData(QIODevice& in);

// The same for a file; the messages start with the file's name.
MeasuredDataResult readMeasuredDataFile(const QString& path);

} // namespace aberly
