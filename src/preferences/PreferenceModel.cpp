/*
 * Fills and edits the preferences working copy: Load_Prefer_Data sets the unit controls and styles
 * and keeps the resulting setting as oldUnits, the one a later unit change converts from.
 */
#include "PreferenceModel.h"

namespace aberly {

void PreferenceModel::Load_Prefer_Data(const ParameterForm& pw, const LineStyles& place0) {
    optAng = pw.units().angstrom;
    optNm = !optAng;
    chkmrad = pw.units().mrad;
    tmp = place0;
    oldUnits = units();
}

std::optional<UnitSetting> PreferenceModel::units() const {
    // Both checked or both unchecked select no length unit; Load_Prefer_Data always sets them
    // opposite.
    if (optAng == optNm)
        return std::nullopt;
    return UnitSetting{optAng, chkmrad};
}

void PreferenceModel::InitDefocusSign(int s) {
    SetDefocusSign(s);
    m_iDefocusSignOld = s;
}

void PreferenceModel::setDefaults() {
    tmp = LineStyles::builtInDefaults();
    optAng = true;
    optNm = false;
    chkmrad = false;
    SetDefocusSign(0);
}

int PreferenceModel::colorOf(SeriesIndex s) const {
    // An absent series reads as 0 and is ignored by the setters.
    return s ? tmp[*s].color : 0;
}

int PreferenceModel::widthOf(SeriesIndex s) const {
    return s ? tmp[*s].width : 0;
}

void PreferenceModel::setColor(SeriesIndex s, int colour) {
    if (s)
        tmp[*s].color = colour;
}

void PreferenceModel::setWidth(SeriesIndex s, int width) {
    if (s)
        tmp[*s].width = width;
}

int PreferenceModel::ColorToInt(const QColor& c) {
    // Pure blue (0, 0, 255) gives 255 * 65536 = 16711680.
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

} // namespace aberly
