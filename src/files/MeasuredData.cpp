#include "MeasuredData.h"

#include "ReadProblem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace aberly {

namespace {

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\v' || c == '\f';
}

// The first two fields of a line; count says how many there were (0, 1 or 2).
int splitFields(const QByteArray& line, QByteArray fields[2]) {
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (count < 2) {
        while (i < n && isSeparator(line[i]))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && !isSeparator(line[i]))
            ++i;
        fields[count++] = line.mid(start, i - start);
    }
    return count;
}

// A field's text for a message: short and printable.
// A file as messages name it: its whole path.
QString shownPath(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString shown(const QByteArray& field) {
    QString text = QString::fromUtf8(field.left(24));
    for (QChar& c : text) {
        if (!c.isPrint())
            c = QChar(0xFFFD);
    }
    if (field.size() > 24)
        text += QChar(0x2026);
    return QCoreApplication::translate("MeasuredData", "\u201c%1\u201d").arg(text);
}

enum class Parsed { Number, NotANumber, NotFinite };

Parsed parseNumber(const QByteArray& field, double& value) {
    bool ok = false;
    value = field.toDouble(&ok); // the C locale's number forms, "inf" and "nan" included
    if (!ok) {
        // Written as a decimal number but beyond what a double holds: overflow reads as an
        // infinity, underflow as 0, which is what it is to the last digit.
        static const QRegularExpression decimal(
            QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)[eE][+-]?\\d+$"));
        const QString text = QString::fromLatin1(field);
        if (!decimal.match(text).hasMatch())
            return Parsed::NotANumber;
        value = QLocale::c().toDouble(text); // an infinity on overflow
        if (!std::isinf(value))
            value = 0;
    }
    return std::isfinite(value) ? Parsed::Number : Parsed::NotFinite;
}

// The unit named by a header comment, whose text after '#' is given.
bool headerUnit(const QByteArray& comment, MeasuredSeries::KUnit& unit) {
    const QString text = QString::fromUtf8(comment).simplified().toLower();
    if (text == QLatin1String("k in 1/a") || text == QStringLiteral("k in 1/\u00e5") ||
        text == QLatin1String("k in 1/angstrom")) {
        unit = MeasuredSeries::KUnit::PerAngstrom;
        return true;
    }
    if (text == QLatin1String("k in 1/nm")) {
        unit = MeasuredSeries::KUnit::PerNm;
        return true;
    }
    return false;
}

// Reads the lines of a device one by one, ending a line at "\n", "\r\n" or a lone "\r".
class LineReader {
public:
    explicit LineReader(QIODevice& in) : m_in(in) {}

    // False at the end; tooLong when the line is longer than the limit.
    bool next(QByteArray& line, bool& tooLong) {
        line.clear();
        tooLong = false;
        for (;;) {
            if (m_pos >= m_block.size() && !refill())
                return !line.isEmpty(); // a last line without a line end
            if (m_skipNewline) {
                m_skipNewline = false;
                if (m_block[m_pos] == '\n') {
                    ++m_pos;
                    continue;
                }
            }
            const char* begin = m_block.constData() + m_pos;
            const char* end = m_block.constData() + m_block.size();
            const char* stop = begin;
            while (stop != end && *stop != '\n' && *stop != '\r')
                ++stop;
            const qsizetype n = stop - begin;
            if (line.size() + n > kMaxMeasuredLineLength) {
                tooLong = true;
                return true;
            }
            line.append(begin, n);
            m_pos += n;
            if (stop != end) {
                m_skipNewline = *stop == '\r';
                ++m_pos;
                return true;
            }
        }
    }

private:
    bool refill() {
        m_block = m_in.read(64 * 1024);
        m_pos = 0;
        return !m_block.isEmpty();
    }

    QIODevice& m_in;
    QByteArray m_block;
    qsizetype m_pos = 0;
    bool m_skipNewline = false;
};

} // namespace

namespace {

// The rows of a rotational-average file as they are read, kept while every data line so far can
// be one of its rows.
class ProfileRows {
public:
    // A data line's fields; the rows are given up at the first line that can't be a row.
    void add(const QByteArray& trimmed) {
        if (m_givenUp)
            return;
        std::vector<double> values;
        qsizetype i = 0;
        const qsizetype n = trimmed.size();
        while (i < n) {
            while (i < n && isSeparator(trimmed[i]))
                ++i;
            if (i >= n)
                break;
            const qsizetype start = i;
            while (i < n && !isSeparator(trimmed[i]))
                ++i;
            double v = 0;
            if (parseNumber(trimmed.mid(start, i - start), v) != Parsed::Number)
                return giveUp();
            values.push_back(v);
        }
        if (values.size() < size_t(kMinProfileValues) ||
            (!m_rows.empty() && values.size() != m_rows.front().size()))
            return giveUp();
        // Only the first micrograph's four rows are kept; the others are counted.
        if (m_count < 4)
            m_rows.push_back(std::move(values));
        ++m_count;
    }

    // Rows 1 and 3, and 1 and 4, when the lines were a rotational-average file's.
    bool result(MeasuredSeries& series, MeasuredSeries& fit) const {
        if (m_givenUp || m_count == 0 || m_count % 6 != 0)
            return false;
        const std::vector<double>& k = m_rows[0];
        if (k.front() < 0 || !std::is_sorted(k.begin(), k.end()) || k.back() <= k.front())
            return false;
        series = MeasuredSeries();
        series.unit = MeasuredSeries::KUnit::PerAngstrom;
        series.k = k;
        fit = series;
        series.v = m_rows[2];
        fit.v = m_rows[3];
        return true;
    }

private:
    void giveUp() {
        m_givenUp = true;
        m_rows.clear();
        m_rows.shrink_to_fit();
    }

    std::vector<std::vector<double>> m_rows;
    qint64 m_count = 0;
    bool m_givenUp = false;
};

} // namespace

MeasuredDataResult readMeasuredData(QIODevice& in) {
    MeasuredDataResult out;
    ProfileRows rows;
    const auto fail = [&out](qint64 lineNumber, const QString& why) {
        out.series = MeasuredSeries();
        out.error =
            QCoreApplication::translate("MeasuredData", "line %1: %2").arg(lineNumber).arg(why);
        return out;
    };
    LineReader reader(in);
    QByteArray line;
    bool tooLong = false;
    qint64 lineNumber = 0;
    while (reader.next(line, tooLong)) {
        ++lineNumber;
        if (tooLong)
            return fail(lineNumber,
                        QCoreApplication::translate("MeasuredData", "longer than %1 characters")
                            .arg(QLocale(QLocale::English).toString(kMaxMeasuredLineLength)));
        if (lineNumber == 1 && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3); // a byte order mark
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith('#')) {
            if (lineNumber == 1)
                headerUnit(trimmed.mid(1), out.series.unit);
            continue;
        }
        QByteArray fields[2];
        const int count = splitFields(trimmed, fields);
        if (count == 0)
            continue; // separators only
        rows.add(trimmed);
        double k = 0;
        const Parsed pk = parseNumber(fields[0], k);
        if (pk == Parsed::NotANumber)
            return fail(lineNumber, QCoreApplication::translate(
                                        "MeasuredData", "no number in the first column (%1)")
                                        .arg(shown(fields[0])));
        if (pk == Parsed::NotFinite)
            return fail(lineNumber,
                        QCoreApplication::translate("MeasuredData",
                                                    "the k in the first column is not finite (%1)")
                            .arg(shown(fields[0])));
        if (count < 2)
            return fail(
                lineNumber,
                QCoreApplication::translate(
                    "MeasuredData", "one column only; a second column with the value is needed"));
        double v = 0;
        const Parsed pv = parseNumber(fields[1], v);
        if (pv == Parsed::NotANumber)
            return fail(lineNumber, QCoreApplication::translate(
                                        "MeasuredData", "no number in the second column (%1)")
                                        .arg(shown(fields[1])));
        if (pv == Parsed::NotFinite)
            return fail(lineNumber,
                        QCoreApplication::translate(
                            "MeasuredData", "the value in the second column is not finite (%1)")
                            .arg(shown(fields[1])));
        if (out.series.k.size() >= size_t(kMaxMeasuredRows))
            return fail(lineNumber,
                        QCoreApplication::translate("MeasuredData", "more than %1 rows of data")
                            .arg(QLocale(QLocale::English).toString(kMaxMeasuredRows)));
        out.series.k.push_back(k);
        out.series.v.push_back(v);
    }
    if (rows.result(out.series, out.fit))
        return out;
    if (out.series.k.empty()) {
        out.series = MeasuredSeries();
        out.error =
            QCoreApplication::translate("MeasuredData", "no rows of data (a row is k and a value)");
    }
    return out;
}

MeasuredDataResult readMeasuredDataFile(const QString& path) {
    MeasuredDataResult out;
    // Messages name the whole path, as those of parameter files do, so the file can be found.
    out.error = whyUnreadable(path, QCoreApplication::translate("MeasuredData", "data file"));
    if (!out.error.isEmpty())
        return out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("%1: %2").arg(shownPath(path), file.errorString());
        return out;
    }
    out = readMeasuredData(file);
    if (!out.error.isEmpty())
        out.error = shownPath(path) + QStringLiteral(", ") + out.error;
    return out;
}

} // namespace aberly
