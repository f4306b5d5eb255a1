#pragma once
// The working copy the preferences window edits: line styles of the three series, the unit
// choice and the defocus sign convention, with the unit setting a change converts from.

#include "LineStyles.h"
#include "ParameterForm.h"

#include <QColor>
#include <QString>

#include <optional>

namespace aberly {

class PreferenceModel {
public:
    // The series a list entry names; none for an entry that names no series.
    using SeriesIndex = std::optional<Series>;

    // Working line styles (tmp_sin_color ...) and the unit and sign controls.
    LineStyles tmp;
    bool optAng = false;
    bool optNm = false;
    bool chkmrad = false;
    int defocusSign = 0;                 // the radio pair: 0 plus, 1 minus
    std::optional<UnitSetting> oldUnits; // the setting the parameter window shows
    int m_iDefocusSignOld = 0;

    // Unit controls from the parameter window's labels, styles from the settings window.
    void Load_Prefer_Data(const ParameterForm& parameterWindow, const LineStyles& place0);
    // The unit setting the controls select; none when neither or both length units are checked.
    std::optional<UnitSetting> units() const;
    int GetDefocusSign() const { return defocusSign != 0 ? 1 : 0; }
    void SetDefocusSign(int s) { defocusSign = s != 0 ? 1 : 0; }
    void InitDefocusSign(int s);
    // The built-in defaults: black, blue, red, one point; Angstrom without mrad; plus.
    void setDefaults();

    // Colour and width of a series in the working copy (colour 0, width 0 for none).
    int colorOf(SeriesIndex s) const;
    int widthOf(SeriesIndex s) const;
    void setColor(SeriesIndex s, int colour);
    void setWidth(SeriesIndex s, int width);

    // red + 256 green + 65536 blue.
    static int ColorToInt(const QColor& c);
};

} // namespace aberly
