#pragma once
// One value of the parameter window's form: the number the computations read, and the
// characters the field shows and the parameter file holds for it.

#include "UnitSetting.h"

#include <QString>

#include <optional>

namespace aberly {

class FormValue {
public:
    // An empty field: no number (it reads as 0), which Draw refuses where a value is required.
    FormValue() = default;

    // What a person typed or a file holds, read once: the number the text starts with, as the
    // window has always read it ("-" and "1e" included); blank when it holds only blanks. The
    // field shows and the file writes the text as it was given.
    static FormValue typed(const QString& text);

    // A number given as a number, in the units the form shows; the field shows it as Aberly
    // writes a number it has computed.
    static FormValue number(double value);

    // A number with the characters that stand for it (a script's own spelling of its number);
    // the caller makes sure that the spelling reads as the number.
    static FormValue spelled(double value, const QString& spelling);

    // A number Aberly wrote into a unit field from a value given in `units` (a unit change, a
    // graph's values written back): the number stays exact in its own units however the form's
    // units change, and the spelling is its rounded text in the units the field shows. The
    // wavelength (Angstrom) is the one a beam convergence was converted with.
    static FormValue exact(double value, UnitSetting units, double wavelengthAngstrom,
                           const QString& spelling);

    bool isBlank() const { return m_blank; }

    // The number: in `units()` when they are set, else in the units the form shows; 0 when blank.
    double value() const { return m_value; }
    std::optional<UnitSetting> units() const { return m_units; }
    double wavelengthAngstrom() const { return m_wavelength; }

    // The characters the field shows and the file holds: the spelling it was given with, or
    // the number as Aberly writes one; empty when blank.
    QString text() const;

private:
    double m_value = 0;
    bool m_blank = true;
    QString m_spelling; // null: written from the number
    std::optional<UnitSetting> m_units;
    double m_wavelength = 0;
};

} // namespace aberly
