#include "PreferenceModel.h"

void PreferenceModel::Load_Prefer_Data(const ParameterForm& pw, const LineStyles& place0) {
    optAng = pw.lblDefocVU == QLatin1String("Angstrom");
    optNm = !optAng;
    chkmrad = pw.lblBeamU == QLatin1String("mrad");
    tmp = place0;
    oldstate = GetState();
}

int PreferenceModel::GetState() const {
    if (optAng && !optNm)
        return chkmrad ? 2 : 1;
    if (optNm && !optAng)
        return chkmrad ? 8 : 4;
    return 0;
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
    switch (s) {
    case Sin:
        return tmp.sin_line_color;
    case Cos:
        return tmp.cos_line_color;
    case Envelope:
        return tmp.env_line_color;
    default:
        return 0;
    }
}

int PreferenceModel::widthOf(SeriesIndex s) const {
    switch (s) {
    case Sin:
        return tmp.sin_line_kind;
    case Cos:
        return tmp.cos_line_kind;
    case Envelope:
        return tmp.env_line_kind;
    default:
        return 0;
    }
}

void PreferenceModel::setColor(SeriesIndex s, int colour) {
    if (s == Sin)
        tmp.sin_line_color = colour;
    else if (s == Cos)
        tmp.cos_line_color = colour;
    else if (s == Envelope)
        tmp.env_line_color = colour;
}

void PreferenceModel::setWidth(SeriesIndex s, int width) {
    if (s == Sin)
        tmp.sin_line_kind = width;
    else if (s == Cos)
        tmp.cos_line_kind = width;
    else if (s == Envelope)
        tmp.env_line_kind = width;
}

PreferenceModel::SeriesIndex PreferenceModel::seriesNamed(const QString& name) {
    if (name == QLatin1String("sin"))
        return Sin;
    if (name == QLatin1String("cos"))
        return Cos;
    if (name == QLatin1String("Envelope"))
        return Envelope;
    return None;
}

int PreferenceModel::widthNumber(const QString& text) {
    if (text == QLatin1String("3 point"))
        return 2;
    if (text == QLatin1String("2 point"))
        return 1;
    return 0;
}

int PreferenceModel::ColorToInt(const QColor& c) {
    return c.red() + 256 * c.green() + 65536 * c.blue();
}
