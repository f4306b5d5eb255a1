#include "TextFormat.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace aberly {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDecimalPoint(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Length of a word for a value beyond the numbers ("inf", "infinity", "nan", in any case) at
// text[from..], or 0.
int nonFiniteWordLength(const QString& text, int from) {
    for (const char* word : {"infinity", "inf", "nan"}) {
        const QLatin1String w(word);
        if (QStringView(text).mid(from).startsWith(w, Qt::CaseInsensitive))
            return int(w.size());
    }
    return 0;
}

// Length of the longest prefix of text[from..] that forms a decimal number. The decimal point
// may be written as a period or as a comma, as a decimal comma locale writes it.
int numberPrefixLength(const QString& text, int from) {
    int i = from;
    const int n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    if (const int word = nonFiniteWordLength(text, i); word > 0)
        return i + word - from;
    int digits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && isDecimalPoint(text[i])) {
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

// Roughly the decimal order of magnitude of an unsigned decimal number text such as
// "123.4e5" (3 + 5) or "0.001e-9" (-2 - 9); for a number beyond the doubles only its sign
// matters: above zero the number is too large, below too small.
long decimalOrder(const char* first, const char* last) {
    long integerDigits = 0; // digits before the point, from the first non-zero one
    long zerosAfterPoint = 0;
    bool seen = false;
    bool afterPoint = false;
    const char* p = first;
    for (; p != last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
        } else if (*p != '0' || seen) {
            seen = true;
            if (!afterPoint)
                ++integerDigits;
        } else if (afterPoint) {
            ++zerosAfterPoint;
        }
        if (seen && afterPoint)
            break;
    }
    while (p != last && *p != 'e' && *p != 'E')
        ++p;
    long exponent = 0;
    if (p != last) {
        ++p;
        const bool minus = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+'))
            ++p;
        for (; p != last && exponent < 100000; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (minus)
            exponent = -exponent;
    }
    return (integerDigits > 0 ? integerDigits : -zerosAfterPoint) + exponent;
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

// The significant digits (without trailing zeros) and the power of ten of the first of them,
// of x rounded to `figures` significant figures: 0.0250 with 3 gives "25" and -2.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

DecimalDigits decimalDigits(double ax, int figures) {
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, figures - 1);
    const std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    DecimalDigits d;
    for (size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            d.digits += text[i];
    }
    d.exponent = std::stoi(text.substr(e + 1));
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// The digits as a plain decimal: "0.025", "2500".
std::string plainText(const DecimalDigits& d) {
    const int n = int(d.digits.size());
    if (d.exponent < 0)
        return "0." + std::string(size_t(-d.exponent - 1), '0') + d.digits;
    if (d.exponent + 1 >= n)
        return d.digits + std::string(size_t(d.exponent + 1 - n), '0');
    return d.digits.substr(0, size_t(d.exponent + 1)) + "." +
           d.digits.substr(size_t(d.exponent + 1));
}

// The digits with an exponent: "2.5e-2", "1e20".
std::string exponentText(const DecimalDigits& d) {
    std::string t = d.digits.substr(0, 1);
    if (d.digits.size() > 1)
        t += "." + d.digits.substr(1);
    return t + "e" + std::to_string(d.exponent);
}

// A double carries 15 significant decimal figures faithfully; what lies beyond is the noise
// of binary arithmetic (0.1 + 0.2 = 0.30000000000000004).
constexpr int kFaithfulFigures = 15;

} // namespace

double Val(const QString& text) {
    int start = 0;
    while (start < text.size() &&
           (text[start] == QLatin1Char(' ') || text[start] == QLatin1Char('\t')))
        ++start;
    const int len = numberPrefixLength(text, start);
    if (len == 0)
        return 0.0;
    QByteArray bytes = text.mid(start, len).toLatin1();
    bytes.replace(',', '.');
    // from_chars reads the same text whatever the C locale's decimal point is.
    const bool negative = bytes.startsWith('-');
    const int skip = (negative || bytes.startsWith('+')) ? 1 : 0;
    const char* first = bytes.constData() + skip;
    const char* last = bytes.constData() + bytes.size();
    double v = 0;
    if (std::from_chars(first, last, v).ec == std::errc::result_out_of_range)
        v = decimalOrder(first, last) > 0 ? HUGE_VAL : 0.0; // beyond the doubles either way
    return negative ? -v : v;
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

QString NumberText(double x) {
    if (!std::isfinite(x))
        return Str(x);
    if (x == 0)
        return QStringLiteral("0");
    const std::string sign = x < 0 ? "-" : "";
    const size_t room = size_t(kNumberColumns) - sign.size();
    for (int figures = kFaithfulFigures; figures >= 1; --figures) {
        const DecimalDigits d = decimalDigits(std::fabs(x), figures);
        // A plain decimal reads best; only a number whose plain form can't fit is written with
        // an exponent.
        if (d.exponent > -int(room) && d.exponent < int(room)) {
            const std::string plain = plainText(d);
            if (plain.size() <= room)
                return QString::fromStdString(sign + plain);
        }
        const std::string withExponent = exponentText(d);
        if (withExponent.size() <= room)
            return QString::fromStdString(sign + withExponent);
    }
    return Str(x); // not reached: one figure with an exponent always fits
}

QString FourFigureText(double x) {
    if (!std::isfinite(x) || x == 0)
        return NumberText(x);
    const QString text = FormatSignificantFigures(x, 4);
    return text.size() <= kNumberColumns ? text : NumberText(x);
}

int Decimals(double x) {
    if (!std::isfinite(x) || x == 0)
        return 0;
    const DecimalDigits d = decimalDigits(std::fabs(x), kFaithfulFigures);
    return std::max(0, int(d.digits.size()) - 1 - d.exponent);
}

double AddDecimal(double value, double step) {
    const double sum = value + step;
    if (!std::isfinite(sum))
        return sum;
    const int decimals = std::max(Decimals(value), Decimals(step));
    // The sum of two numbers with at most this many decimals has no more; rounding there drops
    // the binary noise of the addition.
    std::string text(400 + size_t(decimals), '\0');
    const auto res = std::to_chars(text.data(), text.data() + text.size(), sum,
                                   std::chars_format::fixed, decimals);
    double rounded = sum;
    std::from_chars(text.data(), res.ptr, rounded);
    return rounded == 0 ? 0.0 : rounded; // no "-0"
}

} // namespace aberly
