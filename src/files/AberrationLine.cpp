/*
 * Writes and reads the corrector-aberration line: space-separated NAME=VALUE tokens closed by a
 * last "Aberrations" token. aberrationLineText goes through aberrationTable in order. For each row
 * in use it prints the magnitude in the row's unit through shortestExactText, falling back to
 * Angstrom, and then adds the five focus-spread tokens when the spread comes from Cc.
 * readAberrationLine splits the line on blanks and checks the ending. It parses every token into
 * local copies and assigns rows and spread only after all tokens pass, so a refusal leaves the
 * caller's values as they were. Every number goes through readNumber, which accepts only text that
 * strtod consumes whole with a finite result.
 */
#include "AberrationLine.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace aberly {

namespace {

// Must be the last token; the reader removes it before reading the other tokens.
const QString kEnding = QStringLiteral("Aberrations");
constexpr double kPpm = 1e6;

struct LengthUnit {
    const char* name;
    // Multiplying by this gives Angstrom, e.g. 12 nm is 12 * 10 = 120 A.
    double angstrom; // Angstrom per unit
};
const LengthUnit kLengthUnits[] = {{"A", 1}, {"nm", 10}, {"um", 1e4}, {"mm", 1e7}};

// A number as the line writes it: a decimal, optionally with an exponent; no inf or nan.
const QString kNumber = QStringLiteral("[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?");

// Text that strtod does not consume to its end, such as "12x", gives false, and so does "inf",
// which parses but is not finite.
bool readNumber(const QString& text, double& value) {
    const std::string s = text.toStdString();
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(value);
}

// The problem text has the form "the token "X" …", which is the shape the header promises to
// callers.
QString problem(const QString& token, const QString& why) {
    return QCoreApplication::translate("AberrationLine", "the token \"%1\" %2").arg(token, why);
}

// The shortest text of v itself, in C's reading.
QString shortestText(double v) {
    char buffer[64];
    // std::to_chars without a format gives the shortest text that reads back to the same double;
    // 64 characters hold any double.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

// A relative ripple as ppm when that reads back exactly, else as the plain fraction.
QString rippleText(double relative) {
    // The product with 1e6 can carry a rounding error, so it and up to two next doubles toward
    // zero are tried. The first whose text, read and divided by 1e6, gives relative exactly is
    // written as ppm. Otherwise the plain fraction is written, which the reader also takes without
    // a unit.
    for (double v = relative * kPpm, tries = 0; tries < 3; ++tries, v = std::nextafter(v, 0.0)) {
        const QString t = shortestText(v);
        double back = 0;
        if (readNumber(t, back) && back / kPpm == relative)
            return t + QStringLiteral("ppm");
    }
    return shortestText(relative);
}

} // namespace

// Non-finite values give empty. Example: value 120 with scale 10 (nm) gives x = 12, "12" reads
// back 12 * 10 = 120, so the result is "12".
QString shortestExactText(double value, double scale) {
    if (!std::isfinite(value))
        return QString();
    const double x = value / scale;
    QString best;
    // The quotient may be a unit in the last place off the decimal that gives value back.
    double candidates[5] = {x, std::nextafter(x, -HUGE_VAL), std::nextafter(x, HUGE_VAL), 0, 0};
    // The second neighbours widen the search to two units in the last place on each side of x.
    candidates[3] = std::nextafter(candidates[1], -HUGE_VAL);
    candidates[4] = std::nextafter(candidates[2], HUGE_VAL);
    for (double c : candidates) {
        const QString t = shortestText(c);
        double back = 0;
        // Only a strictly shorter text replaces the best, so among equal lengths the earlier
        // candidate, x itself first, is kept.
        if (readNumber(t, back) && back * scale == value &&
            (best.isEmpty() || t.size() < best.size()))
            best = t;
    }
    return best;
}

bool usesAberrationLine(const CorrectorAberrations& rows, const FocusSpreadSetting& spread) {
    return rows.any() || spread.fromCc;
}

QString aberrationLineText(const CorrectorAberrations& rows, const FocusSpreadSetting& spread) {
    QStringList tokens;
    // Tokens follow the table's order, whatever order the rows were set in.
    for (const AberrationRow& row : aberrationTable()) {
        if (!rows.inUse(row.id))
            continue;
        const CorrectorAberrations::Value& v = rows[row.id];
        QString unit = QString::fromLatin1(aberrationUnitName(row.unit, true));
        QString magnitude = shortestExactText(v.magnitude, aberrationUnitAngstrom(row.unit, true));
        if (magnitude.isEmpty()) { // no decimal in the row's unit gives it: Angstrom always does
            unit = QStringLiteral("A");
            magnitude = shortestText(v.magnitude);
        }
        QString token = QString::fromLatin1(row.name) + QLatin1Char('=') + magnitude + unit;
        // An azimuth of 0 is left out; the reader sets a missing azimuth to 0, so the value still
        // reads back the same.
        if (v.azimuthDeg != 0)
            token += QLatin1Char('@') + shortestText(v.azimuthDeg);
        tokens << token;
    }
    // Cc goes in mm and dE in eV; the ripples use rippleText, and the width word comes last.
    if (spread.fromCc) {
        const FocusSpreadInputs& in = spread.inputs;
        tokens << QStringLiteral("Cc=") + shortestText(in.ccMm) + QStringLiteral("mm")
               << QStringLiteral("dE=") + shortestText(in.energyEv) + QStringLiteral("eV")
               << QStringLiteral("dV=") + rippleText(in.voltageRel)
               << QStringLiteral("dI=") + rippleText(in.currentRel)
               << (in.fwhm ? QStringLiteral("fwhm") : QStringLiteral("sigma"));
    }
    tokens << kEnding;
    return tokens.join(QLatin1Char(' '));
}

QString readAberrationLine(const QString& line, CorrectorAberrations& rows,
                           FocusSpreadSetting& spread) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression lengthValue(
        QStringLiteral("^(%1)(A|nm|um|\u00B5m|mm)(?:@(%1))?$").arg(kNumber));
    // Any letters are captured as the unit here; each spread key then checks that its own unit is
    // allowed.
    static const QRegularExpression unitValue(QStringLiteral("^(%1)([A-Za-z]*)$").arg(kNumber));
    // Skipping empty parts lets leading, trailing and repeated blanks pass.
    QStringList tokens = line.split(blanks, Qt::SkipEmptyParts);
    if (tokens.isEmpty() || tokens.constLast() != kEnding)
        return QCoreApplication::translate("AberrationLine", "the line does not end in \"%1\"")
            .arg(kEnding);
    tokens.removeLast();

    // Parsing fills these copies; they are given to the caller only at the end, when no token
    // failed.
    CorrectorAberrations readRows;
    FocusSpreadSetting readSpread;
    bool widthGiven = false;
    // Holds upper-cased written names and the table's row names, so a row given twice is refused
    // even under its other name.
    QStringList seen;
    for (const QString& token : tokens) {
        const QString lower = token.toLower();
        // The width word may be written in any case, but only once, even when both mentions agree.
        if (lower == QLatin1String("fwhm") || lower == QLatin1String("sigma")) {
            if (widthGiven)
                return problem(token, QCoreApplication::translate(
                                          "AberrationLine", "says a second time which width the "
                                                            "focus-spread inputs are"));
            widthGiven = true;
            readSpread.inputs.fwhm = lower == QLatin1String("fwhm");
            continue;
        }
        const int eq = token.indexOf(QLatin1Char('='));
        // -1 means no "=" at all and 0 means an empty name; both are refused.
        if (eq <= 0)
            return problem(token, QCoreApplication::translate("AberrationLine",
                                                              "is not NAME=VALUE, fwhm or sigma"));
        const QString name = token.left(eq);
        const QString value = token.mid(eq + 1);
        const QString key = name.toUpper();
        if (seen.contains(key))
            return problem(
                token,
                QCoreApplication::translate("AberrationLine", "gives %1 a second time").arg(name));

        // The focus-spread inputs.
        const struct {
            const char* name;
            const char* unit; // the unit the value must carry; nullptr: a ripple, ppm or bare
        } kSpread[] = {{"CC", "mm"}, {"DE", "eV"}, {"DV", nullptr}, {"DI", nullptr}};
        bool isSpread = false;
        for (const auto& s : kSpread) {
            if (key != QLatin1String(s.name))
                continue;
            isSpread = true;
            const QRegularExpressionMatch m = unitValue.match(value);
            double v = 0;
            if (!m.hasMatch() || !readNumber(m.captured(1), v))
                return problem(
                    token, QCoreApplication::translate("AberrationLine", "does not hold a number"));
            const QString unit = m.captured(2);
            if (key == QLatin1String("CC")) {
                bool known = false;
                for (const LengthUnit& u : kLengthUnits) {
                    if (unit == QLatin1String(u.name)) {
                        // mm as written; another length unit converted to mm
                        v = unit == QLatin1String("mm") ? v : v * u.angstrom / 1e7;
                        known = true;
                    }
                }
                if (!known)
                    return problem(token, QCoreApplication::translate("AberrationLine",
                                                                      "has no length unit (A, nm, "
                                                                      "um or mm)"));
                readSpread.inputs.ccMm = v;
            } else if (key == QLatin1String("DE")) {
                if (unit != QLatin1String("eV"))
                    return problem(token,
                                   QCoreApplication::translate("AberrationLine", "has no unit eV"));
                readSpread.inputs.energyEv = v;
            } else {
                // A ripple is either a bare fraction or ppm, e.g. dV=0.07ppm is stored as 7e-8.
                if (!unit.isEmpty() && unit != QLatin1String("ppm"))
                    return problem(token, QCoreApplication::translate("AberrationLine",
                                                                      "is neither ppm nor a plain "
                                                                      "fraction"));
                (key == QLatin1String("DV") ? readSpread.inputs.voltageRel
                                            : readSpread.inputs.currentRel) =
                    unit.isEmpty() ? v : v / kPpm;
            }
            // Any one spread token turns on Cc mode; the inputs not given keep the defaults of a
            // new FocusSpreadSetting.
            readSpread.fromCc = true;
        }
        if (isSpread) {
            seen << key;
            continue;
        }

        // An aberration, by either name.
        const std::optional<NamedAberration> named = aberrationByName(name.toStdString(), 1.0);
        if (!named)
            return problem(token,
                           QCoreApplication::translate("AberrationLine", "names no aberration"));
        if (!CorrectorAberrations::isCorrectorRow(named->id))
            return problem(token, QCoreApplication::translate(
                                      "AberrationLine", "names %1, which the lines above hold")
                                      .arg(QString::fromLatin1(aberrationRow(named->id).name)));
        const QString rowKey = QString::fromLatin1(aberrationRow(named->id).name);
        if (seen.contains(rowKey))
            return problem(token,
                           QCoreApplication::translate("AberrationLine", "gives %1 a second time")
                               .arg(rowKey));
        const QRegularExpressionMatch m = lengthValue.match(value);
        double magnitude = 0;
        double azimuth = 0;
        // Without "@" capture 3 is absent and the azimuth stays 0.
        if (!m.hasMatch() || !readNumber(m.captured(1), magnitude) ||
            (m.hasCaptured(3) && !readNumber(m.captured(3), azimuth)))
            return problem(token, QCoreApplication::translate(
                                      "AberrationLine", "is not a length with its unit (A, nm, "
                                                        "um or mm), then optionally @ and an "
                                                        "azimuth in degrees"));
        const QString unit = m.captured(2);
        double perUnit = 1;
        for (const LengthUnit& u : kLengthUnits) {
            // The regex allows only five unit spellings and each of them matches here, so perUnit
            // is always set from the table.
            if (unit == QLatin1String(u.name) ||
                (unit == QStringLiteral("\u00B5m") && QLatin1String(u.name) == QLatin1String("um")))
                perUnit = u.angstrom;
        }
        // The length in Angstrom, e.g. 1.5um giving 15000 A, goes through the name's conversion.
        // The lookup succeeded above with the same name, so the result is dereferenced without a
        // check.
        magnitude = aberrationByName(name.toStdString(), magnitude * perUnit)->magnitude;
        // The conversion can overflow a large but finite input to infinity.
        if (!std::isfinite(magnitude))
            return problem(token,
                           QCoreApplication::translate("AberrationLine", "does not hold a number"));
        readRows[named->id] = {magnitude, azimuth};
        // Both names are recorded, so the row cannot come back under either spelling.
        seen << rowKey << key;
    }
    // A width word alone, without any Cc, dE, dV or dI token, is refused.
    if (widthGiven && !readSpread.fromCc)
        return QCoreApplication::translate("AberrationLine",
                                           "fwhm or sigma is given without Cc, dE, dV or dI");
    rows = readRows;
    spread = readSpread;
    return QString();
}

} // namespace aberly
