#pragma once
// A parameter set as a ".CTF" file holds it: the parameter window's values and the display
// settings. It reads and writes the file's text, reads files within the bound a parameter file
// can use, and says why a set can't be drawn; the parameter window, the start-up, the command
// line, the Python module and the fuzz target all go through it.

#include "CtfFile.h"
#include "DisplaySettings.h"
#include "ParameterForm.h"

#include <QByteArray>
#include <QString>

namespace aberly {

struct OpticsModel;

class ParameterDocument {
public:
    // All of a file that is read: four short lines and an optional fifth and sixth; the rest is
    // ignored.
    static constexpr qint64 kReadLimit = 64 * 1024;

    ParameterDocument() = default;
    ParameterDocument(const ParameterForm& form, const DisplaySettings& settings)
        : m_form(form), m_settings(settings) {}

    const ParameterForm& form() const { return m_form; }
    const DisplaySettings& settings() const { return m_settings; }

    // Reads a file's text over the values held: what a file holds replaces them, the rest stays.
    // A text whose lines don't hold the columns they must is refused: the document stays as it
    // was and the answer says which line and why ("line 2: ..."); empty when it was read.
    QString readText(const QString& text);
    // Reads the file at path so; false, with the document unchanged and "PATH: why" in error
    // (the whole path), when it can't be read or is refused.
    bool readFile(const QString& path, QString& error);
    // The file's text for the values and the line styles; refused with a message naming the
    // value that is longer than its columns.
    CtfSaveResult text() const;

    // The text a file's bytes give: the first kReadLimit of them, as UTF-8.
    static QString textOf(const QByteArray& bytes);

    // Whether a path names the default parameter file (which Save never writes), in any case.
    static bool isDefaultFileName(const QString& path);
    // Whether a name ends in the parameter file's extension, in any case.
    static bool hasCtfExtension(const QString& name);

    // Why Draw stays disabled for a form, naming the value ("the C3 is missing"); empty when
    // it can be drawn.
    static QString formRefusal(const ParameterForm& form);
    // Why values captured for a drawing can't be drawn, as a sentence ("The defocus is not a
    // finite number."); empty when they can.
    static QString valuesRefusal(const OpticsModel& p);

private:
    ParameterForm m_form;
    DisplaySettings m_settings;
};

} // namespace aberly
