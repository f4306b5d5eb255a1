#pragma once
// The reader of measured-data files: columns of text, the first k, the second the value, read
// into a MeasuredSeries with a message naming the line when the file can't be used.
//
// Format: separators are blanks, tabs or commas; further columns are ignored; lines starting
// with '#' are comments and blank lines are skipped. k is in the receiving plot's reciprocal
// unit unless the first line is the comment "# k in 1/A" or "# k in 1/nm".

#include "MeasuredSeries.h"

#include <QString>

class QIODevice;

namespace aberly {

constexpr int kMaxMeasuredRows = 1000000;
constexpr int kMaxMeasuredLineLength = 65536;

struct MeasuredDataResult {
    MeasuredSeries series;
    QString error; // empty on success; then the series holds at least one row
};

// Reads the device to its end (or to the first fault). Every message starts with "line N: ",
// except the one for a file without any row of data.
MeasuredDataResult readMeasuredData(QIODevice& in);

// The same for a file; the messages start with the file's name.
MeasuredDataResult readMeasuredDataFile(const QString& path);

} // namespace aberly
