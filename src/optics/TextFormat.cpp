#include "TextFormat.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Length of the longest prefix of text[from..] that forms a decimal number.
int numberPrefixLength(const QString& text, int from) {
    int i = from;
    const int n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (j < n && isAsciiDigit(text[j])) {
            while (j < n && isAsciiDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - from;
}

QString shortestText(double x, bool isFloat, float xf) {
    if (x == 0.0)
        return QStringLiteral("0");
    if (std::isnan(x))
        return QStringLiteral("nan");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    const double ax = std::fabs(x);
    const auto fmt =
        (ax >= 1e-7 && ax < 1e16) ? std::chars_format::fixed : std::chars_format::scientific;
    char buf[400];
    const auto res = isFloat ? std::to_chars(buf, buf + sizeof buf, xf, fmt)
                             : std::to_chars(buf, buf + sizeof buf, x, fmt);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

struct MaskShape {
    bool valid = false;
    int intZeros = 0; // "0" places before the point: digits always printed
    QString frac;     // the mask's characters after the point
};

MaskShape parseMask(const QString& mask) {
    MaskShape shape;
    const int point = mask.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? mask : mask.left(point);
    for (QChar c : intPart) {
        if (c == QLatin1Char('0'))
            ++shape.intZeros;
    }
    if (point >= 0) {
        for (QChar c : mask.mid(point + 1)) {
            if (c == QLatin1Char('0') || c == QLatin1Char('#'))
                shape.frac.append(c);
        }
    }
    shape.valid = true;
    return shape;
}

// Decimal digits of |x| rounded half away from zero to `decimals` places: integer and
// fraction digit strings.
void roundedDigits(double ax, int decimals, std::string& intDigits, std::string& fracDigits) {
    // Enough extra digits that the fixed text is exact up to the rounding digit's neighbours.
    const int extra = 30;
    std::string text(1100, '\0');
    auto res = std::to_chars(text.data(), text.data() + text.size(), ax, std::chars_format::fixed,
                             decimals + extra);
    text.resize(size_t(res.ptr - text.data()));
    const size_t point = text.find('.');
    std::string ip = text.substr(0, point);
    std::string fp = point == std::string::npos ? std::string() : text.substr(point + 1);
    const bool roundUp = fp.size() > size_t(decimals) && fp[size_t(decimals)] >= '5';
    fp.resize(size_t(decimals));
    std::string all = ip + fp;
    if (roundUp) {
        int i = int(all.size()) - 1;
        while (i >= 0 && all[size_t(i)] == '9') {
            all[size_t(i)] = '0';
            --i;
        }
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[size_t(i)];
    }
    intDigits = all.substr(0, all.size() - size_t(decimals));
    fracDigits = all.substr(all.size() - size_t(decimals));
}

} // namespace

double Val(const QString& text) {
    int start = 0;
    while (start < text.size() &&
           (text[start] == QLatin1Char(' ') || text[start] == QLatin1Char('\t')))
        ++start;
    const int len = numberPrefixLength(text, start);
    if (len == 0)
        return 0.0;
    const QByteArray bytes = text.mid(start, len).toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

QString Str(double x) {
    return shortestText(x, false, 0.0f);
}

QString Str(float x) {
    return shortestText(double(x), true, x);
}

QString Format(double x, const QString& mask) {
    if (!std::isfinite(x))
        return std::isnan(x) ? QStringLiteral("nan")
                             : (x > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
    const MaskShape shape = parseMask(mask);
    const int decimals = int(shape.frac.size());
    std::string ip, fp;
    roundedDigits(std::fabs(x), decimals, ip, fp);

    // "#" after the point prints a digit only where needed: drop trailing zeros in "#" places.
    int keep = decimals;
    while (keep > 0 && shape.frac[keep - 1] == QLatin1Char('#') && fp[size_t(keep - 1)] == '0')
        --keep;
    fp.resize(size_t(keep));

    // Integer digits: strip leading zeros, then pad to the mask's "0" places. A number below
    // one keeps its zero before the point, which reads better than ".25".
    size_t firstNonZero = ip.find_first_not_of('0');
    ip = firstNonZero == std::string::npos ? std::string() : ip.substr(firstNonZero);
    if (int(ip.size()) < shape.intZeros)
        ip.insert(0, size_t(shape.intZeros) - ip.size(), '0');
    if (ip.empty())
        ip = "0";

    const bool isZero = ip.find_first_not_of('0') == std::string::npos &&
                        fp.find_first_not_of('0') == std::string::npos;
    QString out;
    if (x < 0 && !isZero)
        out += QLatin1Char('-');
    out += QString::fromLatin1(ip.data(), int(ip.size()));
    if (!fp.empty()) {
        out += QLatin1Char('.');
        out += QString::fromLatin1(fp.data(), int(fp.size()));
    }
    return out;
}

QString FormatEx(const QString& text, const QString& mask, bool replaceComma) {
    QString out = text;
    if (out.size() < mask.size())
        out.prepend(QString(mask.size() - out.size(), QLatin1Char(' ')));
    if (replaceComma) {
        const int comma = out.indexOf(QLatin1Char(','));
        if (comma >= 0)
            out[comma] = QLatin1Char('.');
    }
    return out;
}

QString FormatEx(const QString& text, const QString& mask) {
    return FormatEx(text, mask, true);
}

QString FormatEx(const QString& text) {
    return FormatEx(text, QString(), true);
}

QString SignificantFiguresMask(double x, int n) {
    if (x == 0.0 || !std::isfinite(x))
        return QStringLiteral("-0");
    QString mask = QStringLiteral("-");
    const int e = int(std::floor(Log10(std::fabs(x))));
    if (e >= 0) {
        mask += QString(e + 1, QLatin1Char('#'));
        n -= e + 1;
    }
    if (n > 0) {
        if (e < 0)
            mask = QStringLiteral("-#.") + QString(-e - 1, QLatin1Char('#'));
        else
            mask += QLatin1Char('.');
        mask += QString(n, QLatin1Char('#'));
    }
    return mask;
}

QString FormatSignificantFigures(double x, int n) {
    return FormatEx(Format(x, SignificantFiguresMask(x, n)));
}

double Log10(double x) {
    if (x >= 1.0) {
        double power = 1.0;
        for (int e = 1; e <= 308; ++e) {
            power *= 10.0;
            if (x == power)
                return double(e);
            if (power > x)
                break;
        }
    }
    return std::log(x) / std::log(10.0);
}

QString CutEx(const QString& text) {
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

QString cutCTF(const QString& text) {
    const int scan = text.trimmed().size();
    for (int i = 0; i < scan && i < text.size(); ++i) {
        if (text[i] == QLatin1Char('-'))
            return text.left(i);
    }
    return QString();
}
