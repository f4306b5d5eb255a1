#pragma once
// The parameter set behind the Python module's Parameters: a parameter file's contents as the
// parameter window holds them (texts as typed, check boxes, unit labels, sign convention), the
// line styles the file carries, and the name that stands for it in captions and messages.

#include "ParameterDocument.h"
#include "ParameterForm.h"
#include "PlotFromFile.h"

#include <QString>

namespace aberly {

struct ParameterSet {
    ParameterForm form;
    LineStyles styles;
    QString name;

    // What went wrong in read or write, for the caller to raise.
    enum class Failure { None, Missing, Folder, Unreadable, Refused, Unwritable };

    // The program's own default set (resources/Default.CTF), without a name: it was read from
    // no file.
    static ParameterSet defaults();
    // The set a file's text holds, as the parameter window reads it.
    static ParameterSet fromText(const QString& text, const QString& name);
    static ParameterSet fromDocument(const ParameterDocument& document, const QString& name);
    // Reads a parameter file; on failure returns Failure with the command line's message.
    static Failure read(const QString& path, ParameterSet& set, QString& error);

    // Writes the set as a parameter file, completely or not at all; on success the set takes
    // the file's name.
    Failure write(const QString& path, QString& error);

    // The plot the set makes, checked as the command line checks a file (LoadedPlot::error).
    LoadedPlot plot() const;

    // The unit setting as the labels of the form name it.
    UnitSetting units() const { return form.units(); }
    void setUnits(UnitSetting units);
};

} // namespace aberly
