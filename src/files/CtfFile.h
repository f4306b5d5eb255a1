#pragma once
// The ".CTF" parameter file: four fixed-column text lines holding the parameter window's texts,
// its graph selection, its unit setting, one set of line styles and the defocus sign, and an
// optional fifth line with the extended model (W, phase shift, B-factor, astigmatism, EB), and an
// optional sixth with the corrected-lens aberrations and the focus spread from Cc (AberrationLine).

#include "DisplaySettings.h"
#include "ParameterForm.h"

#include <QString>

namespace aberly {

struct CtfSaveResult {
    QString text;  // the four lines, each ended by "\n"; empty when refused
    QString error; // why the set can't be written; empty on success
};

// Writes the form (texts, check boxes, unit labels, sign) and the given line styles.
// A value longer than its columns is refused with a message naming the field.
CtfSaveResult writeCtfText(const ParameterForm& form, const LineStyles& styles);

// Why a file's text is no parameter file: "line N: ..." for the first line that does not hold
// the columns it must (a title line, a parameter line of at least the eight values and the five
// curve flags, an options line of the unit, line widths and colours, a sign line of one
// character, value columns holding numbers, a sixth line of known NAME=VALUE tokens); empty when
// readCtfText can read it. Lines 3 to 6 may be missing; blank lines after the last are ignored.
QString CtfLayoutProblem(const QString& text);

// Reads a file's text (LF, CR or CR LF line ends) into the form and returns the display
// settings it carries. Missing lines and columns read as empty. The unit
// labels follow the file; the wavelength label is recomputed from the voltage.
DisplaySettings readCtfText(const QString& text, ParameterForm& form);

} // namespace aberly
