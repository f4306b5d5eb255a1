/*
 * Sets Draw and Redraw from the form. checkCurveChoice first requires a chosen curve and then
 * defers to checkRequiredValues, which requires the required values to be present, non-zero, or
 * giving a wavelength. Redraw is enabled only while a graph is open.
 */
#include "InputChecks.h"

#include "TextFormat.h"
#include "Wavelength.h"

#include <cmath>

namespace aberly {

namespace {
bool blank(const FormValue& v) {
    return v.isBlank();
}
bool zero(const FormValue& v) {
    return v.value() == 0.0;
}
// A voltage that gives no wavelength (0, below 0) is as good as none. A value beyond the
// numbers is left to Draw, which names it.
bool noVoltage(const FormValue& t) {
    const double v = t.value();
    // An infinite or NaN voltage counts as present here.
    return std::isfinite(v) && !givesWavelength(v);
}
} // namespace

void checkRequiredValues(ParameterForm& f, ButtonStates& b, int openGraphs) {
    // txtSph, txtDefocS, txtDefocV and txtBeam may be 0 but not blank; txtAper, txtHeight and
    // txtWidth must be non-zero, and a blank reads as 0, so it fails as well.
    const bool incomplete = blank(f.txtSph) || blank(f.txtDefocS) || blank(f.txtDefocV) ||
                            blank(f.txtBeam) || zero(f.txtAper) || noVoltage(f.txtAcc) ||
                            zero(f.txtHeight) || zero(f.txtWidth);
    // Only a blank or zero voltage clears the label; a negative voltage keeps it but still
    // disables Draw.
    if (blank(f.txtAcc) || zero(f.txtAcc))
        f.lblWaveLength.clear();
    if (incomplete) {
        b.draw = false;
        b.redraw = false;
    } else {
        b.draw = true;
        b.redraw = openGraphs > 0;
    }
}

void checkCurveChoice(ParameterForm& f, ButtonStates& b, int openGraphs) {
    if (openGraphs == 0) {
        b.redraw = false;
    } else {
        b.redraw = true;
        checkRequiredValues(f, b, openGraphs);
    }
    // An envelope counts as a chosen curve only while chkEnv and at least one of Ef, Es and EB are
    // ticked.
    f.chkEnvEnabled = f.chkEf || f.chkEs || f.chkEB;
    const bool noCurve = !f.chkSin && !f.chkCos && !(f.chkEnv && f.chkEnvEnabled);
    if (noCurve) {
        b.draw = false;
        b.redraw = false;
    } else {
        b.draw = true;
        checkRequiredValues(f, b, openGraphs);
    }
}

QString txtCheck(const QString& text, int position) {
    // Position 0, a negative position or one past the end gives the empty text, as does any other
    // character, such as 'e'.
    if (position < 1 || position > text.size())
        return QString();
    const QChar c = text[position - 1];
    if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return QString(c);
    return QString();
}

} // namespace aberly
