/*
 * Builds form values from typed text, from plain numbers, or from numbers with a spelling and
 * units, and gives the text a field shows: the stored spelling whenever one was given.
 */
#include "FormValue.h"

#include "TextFormat.h"

namespace aberly {

FormValue FormValue::typed(const QString& text) {
    FormValue v;
    // A text of blanks is blank, but its spelling is kept for text().
    v.m_blank = text.trimmed().isEmpty();
    v.m_value = Val(text);
    v.m_spelling = text;
    return v;
}

FormValue FormValue::number(double value) {
    FormValue v;
    v.m_blank = false;
    v.m_value = value;
    return v;
}

FormValue FormValue::spelled(double value, const QString& spelling) {
    FormValue v = number(value);
    v.m_spelling = spelling;
    return v;
}

FormValue FormValue::exact(double value, UnitSetting units, double wavelengthAngstrom,
                           const QString& spelling) {
    FormValue v = spelled(value, spelling);
    v.m_units = units;
    v.m_wavelength = wavelengthAngstrom;
    return v;
}

QString FormValue::text() const {
    // A null spelling, as number() leaves it, falls back to NumberText.
    if (!m_spelling.isNull())
        return m_spelling;
    return m_blank ? QString() : NumberText(m_value);
}

} // namespace aberly
