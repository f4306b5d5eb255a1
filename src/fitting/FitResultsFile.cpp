/*
 * Reads and writes tables of CTF fit results in three text layouts: STAR tables, the application's
 * own fit summary with its companion rotational-average file, and a summary keyed by an "Input
 * file:" comment. readFitResults passes the text through readResultsFile, which looks at its start
 * to choose readAberlySummary, readStarResults or readCtffindSummary, and each of these fills a
 * FitResultsTable. writeFitResults picks starText or summaryText by the ".star" suffix and hands
 * the whole text to writeFileWhole. readFitSummary and readMicrographList reuse the same parsers
 * to resume a stopped run and to turn a STAR list into file paths and per-micrograph optics.
 * Errors travel as "path: message" strings, and an empty error string means success.
 */
#include "FitResultsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>

namespace aberly {

namespace {

// Gives every message of these free functions the translation context "FitResultsFile", since they
// have no QObject tr of their own.
QString tr(const char* text) {
    return QCoreApplication::translate("FitResultsFile", text);
}

// Converts between the radians of FitResult's angles and the degrees of FitResultsRow; for example
// 0.5 rad times 57.2958 gives about 28.65 degrees.
constexpr double kDegreesPerRadian = 180.0 / M_PI;

// The whole text of a results file, refused when it is not there, not text-sized or not UTF-8.
QString readText(const QString& path, QString& error) {
    // Callers test error rather than the returned text, because an empty file also yields an empty
    // string.
    QFile file(path);
    // Checked before opening so that a missing file gets its own message rather than the open
    // call's error string.
    if (!file.exists()) {
        error = QStringLiteral("%1: %2").arg(path, tr("not found"));
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return {};
    }
    // The size is tested before readAll, so an oversized file is refused without being loaded; the
    // shift by 20 divides by 1048576, so a limit of 8388608 bytes prints as 8.
    if (file.size() > kMaxResultsFileBytes) {
        error = QStringLiteral("%1: %2").arg(
            path, tr("%1 bytes, too large for a results table (at most %2 MiB)")
                      .arg(file.size())
                      .arg(kMaxResultsFileBytes >> 20));
        return {};
    }
    const QByteArray bytes = file.readAll();
    // A short read, such as from a file that shrank while being read, is refused rather than
    // parsed in part.
    if (bytes.size() != file.size()) {
        error = QStringLiteral("%1: %2").arg(path, tr("could not be read whole"));
        return {};
    }
    // A NUL byte marks binary data, which no text layout here contains.
    if (bytes.contains('\0')) {
        error = QStringLiteral("%1: %2").arg(path, tr("not a text file"));
        return {};
    }
    return QString::fromUtf8(bytes);
}

bool readNumber(const QString& text, double& value) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Gives "path: line N: what"; callers pass 1-based numbers (file line or table row).
QString lineError(const QString& path, int line, const QString& what) {
    return QStringLiteral("%1: %2").arg(path, tr("line %1: %2").arg(line).arg(what));
}

// ---- STAR files --------------------------------------------------------------------------------

struct StarTable {
    // The block name as it follows "data_" up to the first space; it may be empty.
    QString block; // without "data_"
    QStringList labels;
    std::vector<QStringList> rows;
    // Labels are stored without the leading underscore; -1 when absent, the first match when a
    // label repeats.
    int column(const char* label) const { return int(labels.indexOf(QLatin1String(label))); }
};

// A line's values: separated by white space, '...' or "..." keep spaces, '#' starts a comment.
QStringList starTokens(const QString& line, bool& unclosed) {
    // Tokens keep their text without the quotation marks, so the caller can't tell a quoted value
    // from a bare one.
    QStringList tokens;
    unclosed = false;
    int i = 0;
    const int n = int(line.size());
    while (i < n) {
        while (i < n && line[i].isSpace())
            ++i;
        // A '#' ends the line only where a token would start; inside a bare token it stays part of
        // the value.
        if (i >= n || line[i] == QLatin1Char('#'))
            break;
        // A quoted value ends at the next same quotation mark whether or not a space follows, so
        // 'a b'c gives the tokens "a b" and "c".
        if (line[i] == QLatin1Char('"') || line[i] == QLatin1Char('\'')) {
            const QChar quote = line[i];
            const int end = int(line.indexOf(quote, i + 1));
            // The tokens read so far are returned, but the caller drops the whole file when
            // unclosed is set.
            if (end < 0) {
                unclosed = true;
                return tokens;
            }
            // An empty pair of quotes yields an empty token, so it still counts toward the row's
            // value count.
            tokens << line.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const int start = i;
            while (i < n && !line[i].isSpace())
                ++i;
            tokens << line.mid(start, i - start);
        }
    }
    return tokens;
}

// Every table of a STAR file: loop_ tables, and a block's single "_label value" pairs as a table
// of one row. A row that has not as many values as its table has labels is an error.
std::vector<StarTable> parseStar(const QString& text, const QString& path, QString& error) {
    std::vector<StarTable> tables;
    // Outside lasts until the first data_ line; Block follows data_ or a single pair; Labels
    // follows loop_ while "_label" lines come; Rows starts at the first value line after the
    // labels.
    enum class State { Outside, Block, Labels, Rows } state = State::Outside;
    // Points into tables at the current block's table of single pairs, so further pairs of the
    // same block join it; it is cleared by data_ and by a loop row.
    StarTable* pairs = nullptr; // the block's "_label value" table
    QString block;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming drops indentation and the carriage return of Windows line ends before any test.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("data_"))) {
            // "data_micrographs extra" names the block "micrographs"; the remaining words are
            // ignored.
            block = line.mid(5).section(QLatin1Char(' '), 0, 0);
            state = State::Block;
            pairs = nullptr;
            continue;
        }
        if (state == State::Outside) {
            // Any non-comment line before the first data_ makes the whole file an error.
            error = lineError(path, i + 1, tr("a value before the first data_ block"));
            return {};
        }
        if (line.startsWith(QLatin1String("loop_"))) {
            // A new loop table takes the current block's name; its labels follow on the next
            // lines.
            tables.push_back(StarTable{block, {}, {}});
            state = State::Labels;
            continue;
        }
        bool unclosed = false;
        const QStringList tokens = starTokens(line, unclosed);
        if (unclosed) {
            error = lineError(path, i + 1, tr("a quotation mark is not closed"));
            return {};
        }
        // Tested on the line, not the token, so only a bare leading underscore makes a label; the
        // "#1" column numbers after labels are comments to starTokens and vanish.
        if (line.startsWith(QLatin1Char('_'))) {
            const QString label = tokens.value(0).mid(1);
            if (state == State::Labels) {
                tables.back().labels << label;
                continue;
            }
            // A single pair outside of a loop.
            if (tokens.size() != 2) {
                error = lineError(path, i + 1, tr("_%1 needs one value").arg(label));
                return {};
            }
            if (!pairs) {
                // The pair table starts with one empty row so that each label and its value are
                // appended in step and the row always has as many values as labels.
                tables.push_back(StarTable{block, {}, {QStringList{}}});
                pairs = &tables.back();
            }
            pairs->labels << label;
            pairs->rows.front() << tokens[1];
            state = State::Block;
            continue;
        }
        // The first line after the labels that is neither a label nor a loop_ turns the table to
        // rows.
        if (state == State::Labels)
            state = State::Rows;
        // A bare value after data_ or after single pairs belongs to no loop and is refused.
        if (state != State::Rows) {
            error = lineError(path, i + 1, tr("a value outside of a loop_ table"));
            return {};
        }
        StarTable& t = tables.back();
        // Every row must have exactly as many values as labels; later code indexes rows by column
        // without a bounds check on this rule.
        if (tokens.size() != t.labels.size()) {
            error = lineError(path, i + 1,
                              tr("%1 values in a table of %2 columns (data_%3)")
                                  .arg(tokens.size())
                                  .arg(t.labels.size())
                                  .arg(t.block));
            return {};
        }
        t.rows.push_back(tokens);
        pairs = nullptr; // (a pair after a loop starts a table of its own)
    }
    // An empty result is an error even though the vector is returned; callers test error.
    if (tables.empty())
        error = QStringLiteral("%1: %2").arg(path, tr("no table: not a STAR file"));
    return tables;
}

const StarTable* starTable(const std::vector<StarTable>& tables, const char* block,
                           const char* label) {
    // A table in the named block that has the column is preferred; failing that, any block with
    // the column, such as a file with a single unnamed block.
    for (const StarTable& t : tables) {
        if (t.block == QLatin1String(block) && t.column(label) >= 0)
            return &t;
    }
    for (const StarTable& t : tables) {
        if (t.column(label) >= 0)
            return &t;
    }
    // The pointer refers into the caller's vector and is valid only while it lives.
    return nullptr;
}

// A number of a STAR table's row: true when the column is not there (v is left as it is) or holds
// a number; otherwise false, with error naming the table, row and column.
bool starNumber(const StarTable& t, const QStringList& row, const char* label, double& v, int line,
                const QString& path, QString& error) {
    // The row is as long as the labels because parseStar refused any row that was not.
    const int c = t.column(label);
    // Leaving v unchanged lets optional columns keep the caller's default, and lets opticsOf read
    // one column over another.
    if (c < 0)
        return true;
    if (readNumber(row[c], v))
        return true;
    error = QStringLiteral("%1: %2").arg(path, tr("data_%1, row %2: _%3 is not a number: \"%4\"")
                                                   .arg(t.block)
                                                   .arg(line)
                                                   .arg(QLatin1String(label), row[c]));
    return false;
}

// The data_optics table of RELION 3.1 (with _rlnOpticsGroup), or none.
const StarTable* opticsTable(const std::vector<StarTable>& tables) {
    // When several blocks qualify, the last one wins, as the loop never stops early.
    const StarTable* o = nullptr;
    for (const StarTable& t : tables) {
        if (t.block == QLatin1String("optics") && t.column("rlnOpticsGroup") >= 0)
            o = &t;
    }
    return o;
}

// The optics group a micrograph row names (_rlnOpticsGroup), found in groups; false with error
// when it is not there.
template <class Group>
bool groupOf(const StarTable& m, const QStringList& row, int line,
             const std::map<int, Group>& groups, const QString& path, QString& error, int& number,
             const Group*& group) {
    const int column = m.column("rlnOpticsGroup");
    bool ok = false;
    // A missing column leaves ok false, so the row is refused; a number that is not an integer,
    // such as "2.5", fails toInt the same way.
    number = column >= 0 ? row[column].toInt(&ok) : 0;
    const auto found = groups.find(number);
    if (!ok || found == groups.end()) {
        error = QStringLiteral("%1: %2").arg(
            path, tr("data_%1, row %2: no optics group \"%3\" in data_optics")
                      .arg(m.block)
                      .arg(line)
                      .arg(column >= 0 ? row[column] : QString()));
        return false;
    }
    // Points into groups, so the map must outlive the caller's use of group.
    group = &found->second;
    return true;
}

FitResultsRead readStarResults(const QString& path, const QString& text) {
    FitResultsRead read;
    const std::vector<StarTable> tables = parseStar(text, path, read.error);
    // parseStar may fail with an error and no tables.
    if (!read.error.isEmpty())
        return read;
    const StarTable* m = starTable(tables, "micrographs", "rlnMicrographName");
    if (!m) {
        read.error =
            QStringLiteral("%1: %2").arg(path, tr("no table with the column _rlnMicrographName"));
        return read;
    }
    // Only these three columns are required; phase shift, score, resolution and image columns are
    // optional and default to zero or empty.
    for (const char* needed : {"rlnDefocusU", "rlnDefocusV", "rlnDefocusAngle"}) {
        if (m->column(needed) < 0) {
            read.error = QStringLiteral("%1: %2").arg(
                path,
                tr("the table data_%1 has no column _%2").arg(m->block, QLatin1String(needed)));
            return read;
        }
    }
    // Optics groups: by number, the microscope and pixel size (RELION 3.0 keeps them in the
    // micrographs' own table instead).
    struct Optics {
        QString name;
        double pixel = 0, voltage = 0, cs = 0, amplitude = 0;
    };
    std::map<int, Optics> groups;
    const StarTable* o = opticsTable(tables);
    const auto value = [&](const StarTable& t, const QStringList& row, const char* label, double& v,
                           int line) {
        return starNumber(t, row, label, v, line, path, read.error);
    };
    const auto opticsOf = [&](const StarTable& t, const QStringList& row, int line, Optics& g) {
        // The order matters: the original pixel size is read first and the micrograph pixel size
        // overwrites it when present, so 0.83 and 1.66 give 1.66; the image pixel size is
        // consulted only when both leave zero.
        if (!value(t, row, "rlnMicrographOriginalPixelSize", g.pixel, line) ||
            !value(t, row, "rlnMicrographPixelSize", g.pixel, line) ||
            !value(t, row, "rlnVoltage", g.voltage, line) ||
            !value(t, row, "rlnSphericalAberration", g.cs, line) ||
            !value(t, row, "rlnAmplitudeContrast", g.amplitude, line))
            return false;
        if (g.pixel == 0)
            return value(t, row, "rlnImagePixelSize", g.pixel, line);
        return true;
    };
    if (o) {
        for (size_t r = 0; r < o->rows.size(); ++r) {
            double number = 0;
            Optics g;
            // The group number is read as a double and truncated, so 2.7 becomes group 2; the row
            // index is reported 1-based.
            if (!value(*o, o->rows[r], "rlnOpticsGroup", number, int(r + 1)) ||
                !opticsOf(*o, o->rows[r], int(r + 1), g))
                return read;
            if (o->column("rlnOpticsGroupName") >= 0)
                g.name = o->rows[r][o->column("rlnOpticsGroupName")];
            // A repeated group number replaces the earlier row's values.
            groups[int(number)] = g;
        }
    }
    FitResultsTable& table = read.table;
    bool first = true;
    const int groupColumn = m->column("rlnOpticsGroup");
    for (size_t r = 0; r < m->rows.size(); ++r) {
        const QStringList& row = m->rows[r];
        const int line = int(r + 1);
        FitResultsRow out;
        // The name column exists because starTable found the table by it.
        out.micrograph = row[m->column("rlnMicrographName")];
        double u = 0, v = 0, angle = 0, phase = 0;
        if (!value(*m, row, "rlnDefocusU", u, line) || !value(*m, row, "rlnDefocusV", v, line) ||
            !value(*m, row, "rlnDefocusAngle", angle, line) ||
            !value(*m, row, "rlnPhaseShift", phase, line) ||
            !value(*m, row, "rlnCtfFigureOfMerit", out.score, line) ||
            !value(*m, row, "rlnCtfMaxResolution", out.fitResolution, line))
            return read;
        // For example U 12000, V 15000 and angle 30 become defocus1 15000, defocus2 12000 and
        // angle 120, as the axes swap roles.
        if (u < v) { // defocus 1 is the larger one
            std::swap(u, v);
            angle += 90;
        }
        out.defocus1 = u;
        out.defocus2 = v;
        // Applying fmod twice maps any angle into [0, 180): -30 gives -30 + 180 = 150, and 200
        // gives 20 + 180 = 200, then 20.
        out.azimuth = std::fmod(std::fmod(angle, 180) + 180, 180);
        out.phaseShift = phase;
        if (m->column("rlnCtfImage") >= 0)
            out.ctfImage = row[m->column("rlnCtfImage")];
        Optics g;
        // Group lookup needs both a group column in the micrographs table and a data_optics table;
        // otherwise each row's microscope is read from its own columns.
        if (groupColumn >= 0 && o) {
            const Optics* found = nullptr;
            if (!groupOf(*m, row, line, groups, path, read.error, out.optics.group, found))
                return read;
            g = *found;
            out.optics.groupName = g.name;
            out.optics.voltage = g.voltage;
            out.optics.cs = g.cs;
            out.optics.amplitudeContrast = g.amplitude;
        } else if (!opticsOf(*m, row, line, g)) {
            return read;
        }
        out.pixelSize = g.pixel;
        // The table-wide pixel size and microscope are those of the first micrograph row.
        if (first) {
            table.pixelSize = g.pixel;
            table.voltage = g.voltage;
            table.cs = g.cs;
            table.amplitudeContrast = g.amplitude;
            first = false;
        }
        table.rows.push_back(out);
    }
    // Set from the column's presence, so a column of zeros still counts as fitted.
    table.phaseShiftFitted = m->column("rlnPhaseShift") >= 0;
    return read;
}

// ---- Aberly's and CTFFIND's summaries -----------------------------------------------------------

// "...name: value unit ; name: value ..." -> the number after `name: `.
bool fieldAfter(const QString& line, const QString& name, double& value) {
    // The search is case-insensitive and takes the first occurrence; value stays unchanged when
    // the field is absent or not a number.
    const int at = int(line.indexOf(name + QStringLiteral(": "), 0, Qt::CaseInsensitive));
    if (at < 0)
        return false;
    const QString rest = line.mid(at + name.size() + 2).trimmed();
    // Only the first word counts, so "pixel size: 1.06 Angstroms" gives 1.06.
    return readNumber(rest.section(QLatin1Char(' '), 0, 0), value);
}

// The data lines of a summary: micrograph number and the values after it.
struct SummaryLine {
    // The 1-based line in the file, kept for error messages.
    int line = 0;
    // Split on single spaces with empty parts skipped; a tab does not separate columns.
    QStringList columns;
};

QString summaryColumnsError(const QString& path, const SummaryLine& l, int needed,
                            std::vector<double>& values) {
    // For example six columns where needed is 7 is an error; more columns than needed are
    // accepted.
    if (l.columns.size() < needed)
        return lineError(
            path, l.line,
            tr("%1 columns, a results line has at least %2").arg(l.columns.size()).arg(needed));
    // Every column is converted, not only the needed ones, and the first one that is not a number
    // stops the line.
    values.assign(size_t(l.columns.size()), 0.0);
    for (int c = 0; c < l.columns.size(); ++c) {
        if (!readNumber(l.columns[c], values[size_t(c)]))
            return lineError(path, l.line, tr("\"%1\" is not a number").arg(l.columns[c]));
    }
    // An empty string means values holds every column.
    return {};
}

struct SummaryText {
    QStringList comments;
    std::vector<SummaryLine> data;
};

// Comment lines are kept trimmed and in order; blank lines are dropped and data lines keep their
// file line numbers.
SummaryText splitSummary(const QString& text) {
    SummaryText s;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#')))
            s.comments << line;
        else
            s.data.push_back(SummaryLine{i + 1, line.split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    }
    return s;
}

// Both the prefix and the ending of the first line are required, so a summary from another program
// is not taken for this one.
bool isAberlySummary(const QString& text) {
    return text.startsWith(QLatin1String("# Aberly ")) &&
           text.section(QLatin1Char('\n'), 0, 0).endsWith(QLatin1String(": CTF fit summary"));
}

// A "# Micrograph N: ..." line of Aberly's summary: the micrograph's name, pixel size, frames
// and aliasing, or why it was not fitted.
struct MicrographLine {
    int number = 0;
    FittedMicrograph m;
};

bool micrographLine(const QString& line, MicrographLine& out) {
    static const QString prefix = QStringLiteral("# Micrograph ");
    if (!line.startsWith(prefix))
        return false;
    // The colon is sought after the prefix, so the number is the text between "# Micrograph " and
    // the first ": ".
    const int colon = int(line.indexOf(QLatin1String(": "), prefix.size()));
    bool ok = false;
    out.number = line.mid(prefix.size(), colon - prefix.size()).toInt(&ok);
    // colon is tested after its use, but a negative colon rejects the line either way.
    if (colon < 0 || !ok || out.number < 1)
        return false;
    const QString rest = line.mid(colon + 2);
    if (rest.startsWith(QLatin1String("not fitted: "))) {
        // Removes "not fitted: ", which is twelve characters; the rest is the reason as written.
        out.m.result.error = rest.mid(12);
        // Reasons start with the micrograph name followed by ": ", as rowNotFitted writes them, so
        // the name is recovered from there.
        const int nameEnd = int(out.m.result.error.indexOf(QLatin1String(": ")));
        if (nameEnd > 0)
            out.m.file = out.m.result.error.left(nameEnd);
        return true;
    }
    // The last " ; pixel size: " is taken, so a file name that happens to contain it stays whole.
    const int pixelAt = int(rest.lastIndexOf(QLatin1String(" ; pixel size: ")));
    if (pixelAt < 0)
        return false;
    out.m.file = rest.left(pixelAt);
    const QString fields = rest.mid(pixelAt);
    // A line without a frames field counts as one frame.
    double frames = 1;
    if (!fieldAfter(fields, QStringLiteral("pixel size"), out.m.result.pixelSize))
        return false;
    fieldAfter(fields, QStringLiteral("frames"), frames);
    out.m.frames = int(frames);
    static const QString group = QStringLiteral(" ; optics group: ");
    const int groupAt = int(fields.indexOf(group));
    if (groupAt >= 0) {
        const QString named =
            fields.mid(groupAt + group.size()).section(QLatin1String(" ; "), 0, 0);
        // "optics group: 2 opticsGroup2" gives number 2 and name "opticsGroup2"; the name is all
        // words after the number up to the next " ; ".
        out.m.optics.group = named.section(QLatin1Char(' '), 0, 0).toInt();
        out.m.optics.groupName = named.section(QLatin1Char(' '), 1);
    }
    // The micrograph's own microscope, when it was not the settings line's.
    MicrographOptics& o = out.m.optics;
    // The micrograph's own microscope is kept only when voltage, spherical aberration and
    // amplitude contrast are all present; otherwise voltage is reset to zero, which starText's
    // valuesOf reads as using the table's values.
    if (fieldAfter(fields, QStringLiteral(" ; voltage"), o.voltage) &&
        !(fieldAfter(fields, QStringLiteral("spherical aberration"), o.cs) &&
          fieldAfter(fields, QStringLiteral("amplitude contrast"), o.amplitudeContrast)))
        o.voltage = 0;
    static const QString alias = QStringLiteral(" ; CTF rings alias beyond ");
    const int aliasAt = int(fields.indexOf(alias));
    // When the field is absent, aliasingFrom keeps its default.
    if (aliasAt >= 0)
        readNumber(fields.mid(aliasAt + alias.size()).section(QLatin1Char(' '), 0, 0),
                   out.m.result.aliasingFrom);
    double box = 0;
    if (fieldAfter(fields, QStringLiteral("box"), box))
        out.m.result.box = int(box);
    static const QString stamp = QStringLiteral(" ; file: ");
    const int stampAt = int(fields.indexOf(stamp));
    // The stamp runs up to the next " ; " or to the line's end.
    if (stampAt >= 0)
        out.m.fileStamp = fields.mid(stampAt + stamp.size()).section(QLatin1String(" ; "), 0, 0);
    return true;
}

// A text without its last line when that was not ended (a run killed while it wrote).
QString endedLines(const QString& text) {
    // For example "a\nb" gives "a\n", and a single unfinished line "a" gives an empty string.
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
        return text;
    return text.left(text.lastIndexOf(QLatin1Char('\n')) + 1);
}

// Aberly's summary as fits: names from the comment lines, values from the data lines and, when
// withProfiles, the six rows per fitted micrograph of the rotational-average file. A run that
// goes on reads it withProfiles from the files a stopped run left: a micrograph whose lines
// were not all written is then taken as not fitted.
FitSummaryRead readAberlySummary(const QString& path, const QString& text, bool withProfiles) {
    FitSummaryRead read;
    read.isSummary = true;
    const SummaryText s = splitSummary(text);
    std::map<int, FittedMicrograph> byNumber;
    double headerBox = 0;
    // One pass over the comments collects the settings lines, the header box size and every
    // micrograph line by number.
    for (const QString& c : s.comments) {
        if (c.startsWith(QLatin1String("# Acceleration voltage:")) ||
            c.startsWith(QLatin1String("# Box size:"))) {
            read.settingsLines << c;
            fieldAfter(c, QStringLiteral("Box size"), headerBox);
        }
        MicrographLine m;
        if (micrographLine(c, m)) {
            // The header's box applies only if its line came before the micrograph line, since
            // headerBox is read in the same pass.
            if (m.m.result.box == 0)
                m.m.result.box = int(headerBox);
            // A repeated micrograph number replaces the earlier line.
            byNumber[m.number] = m.m;
        }
    }
    const QString notWritten = tr("its lines were not all written");
    std::vector<int> fittedOrder;
    for (const SummaryLine& l : s.data) {
        std::vector<double> v;
        read.error = summaryColumnsError(path, l, 7, v);
        if (!read.error.isEmpty())
            return read;
        const int number = int(v[0]);
        const auto found = byNumber.find(number);
        // The v[0] != number test refuses a fractional number such as 3.5; a line for a micrograph
        // marked not fitted is refused too.
        if (v[0] != number || found == byNumber.end() || !found->second.result.error.isEmpty()) {
            read.error =
                lineError(path, l.line,
                          tr("micrograph %1 is not named in the comment lines").arg(l.columns[0]));
            return read;
        }
        FitResult& r = found->second.result;
        r.ctf.defocus1 = v[1];
        r.ctf.defocus2 = v[2];
        // The file holds the azimuth in degrees, while the phase shift column is already in
        // radians.
        r.ctf.azimuth = v[3] / kDegreesPerRadian;
        r.ctf.phaseShift = v[4];
        r.score = v[5];
        r.fitResolution = v[6];
        fittedOrder.push_back(number);
    }
    // A named, fitted micrograph without a results line is refitted when resuming (withProfiles)
    // but an error otherwise.
    for (auto& [number, m] : byNumber) {
        if (m.result.error.isEmpty() &&
            std::find(fittedOrder.begin(), fittedOrder.end(), number) == fittedOrder.end()) {
            if (withProfiles) {
                m.result.error = notWritten;
                continue;
            }
            read.error = QStringLiteral("%1: %2").arg(
                path, tr("micrograph %1 (%2) has no results line").arg(number).arg(m.file));
            return read;
        }
    }
    if (withProfiles) {
        const QString profilesPath = profilesPathFor(path);
        QString error;
        // The profile file's unfinished last line, if any, is dropped like the summary's.
        const QString profiles = endedLines(readText(profilesPath, error));
        if (!error.isEmpty()) {
            read.error = error;
            return read;
        }
        const SummaryText p = splitSummary(profiles);
        // A run writes a micrograph's rows before its summary line: the rows of one micrograph
        // the summary does not hold yet may follow.
        if (p.data.size() < 6 * fittedOrder.size() || p.data.size() > 6 * fittedOrder.size() + 6) {
            read.error = QStringLiteral("%1: %2").arg(
                profilesPath, tr("%1 rows for %2 fitted micrographs (6 rows each)")
                                  .arg(p.data.size())
                                  .arg(fittedOrder.size()));
            return read;
        }
        // Profile rows follow the order of the summary's data lines, so the i-th fitted micrograph
        // takes rows 6i to 6i + 5.
        for (size_t i = 0; i < fittedOrder.size(); ++i) {
            FitResult& r = byNumber[fittedOrder[i]].result;
            std::vector<double>* rows[6] = {&r.k,   &r.rotational,  &r.alongRings,
                                            &r.fit, &r.correlation, &r.noiseLevel};
            for (int j = 0; j < 6; ++j) {
                const SummaryLine& l = p.data[6 * i + size_t(j)];
                read.error = summaryColumnsError(profilesPath, l, 1, *rows[j]);
                if (!read.error.isEmpty())
                    return read;
                // Every row must have as many values as the frequency row k, which is read first.
                if (rows[j]->size() != r.k.size()) {
                    read.error = lineError(profilesPath, l.line,
                                           tr("%1 values where the frequencies are %2")
                                               .arg(rows[j]->size())
                                               .arg(r.k.size()));
                    return read;
                }
            }
        }
    }
    // Output is in ascending micrograph number, as std::map is ordered, and it includes
    // micrographs that were not fitted.
    for (auto& [number, m] : byNumber) {
        (void)number;
        read.micrographs.push_back(std::move(m));
    }
    return read;
}

// A CTFFIND-style summary: "# Input file: NAME ; Number of micrographs: N", the microscope in
// the comment lines and one data line per micrograph (of a stack: "n@NAME").
FitResultsRead readCtffindSummary(const QString& path, const QString& text) {
    FitResultsRead read;
    FitResultsTable& table = read.table;
    const SummaryText s = splitSummary(text);
    QString input;
    // Every comment line is searched for each field, so a later line overrides an earlier one.
    for (const QString& c : s.comments) {
        const int at = int(c.indexOf(QLatin1String("Input file: ")));
        if (at >= 0)
            input = c.mid(at + 12).section(QLatin1String(" ; "), 0, 0).trimmed();
        fieldAfter(c, QStringLiteral("Pixel size"), table.pixelSize);
        fieldAfter(c, QStringLiteral("acceleration voltage"), table.voltage);
        fieldAfter(c, QStringLiteral("spherical aberration"), table.cs);
        fieldAfter(c, QStringLiteral("amplitude contrast"), table.amplitudeContrast);
    }
    for (const SummaryLine& l : s.data) {
        std::vector<double> v;
        read.error = summaryColumnsError(path, l, 7, v);
        if (!read.error.isEmpty())
            return read;
        FitResultsRow row;
        // With several lines the first column numbers the stack image, so 3 gives "3@" followed by
        // the input name.
        row.micrograph =
            s.data.size() == 1 ? input : QStringLiteral("%1@%2").arg(QString::number(v[0]), input);
        // For example 11000, 13000 and 170 give defocus1 13000, defocus2 11000 and azimuth 260,
        // which the next line folds to 80.
        row.defocus1 = std::max(v[1], v[2]);
        row.defocus2 = std::min(v[1], v[2]);
        row.azimuth = v[1] >= v[2] ? v[3] : v[3] + 90;
        row.azimuth = std::fmod(std::fmod(row.azimuth, 180) + 180, 180);
        // The summary's phase shift is in radians; rows hold degrees.
        row.phaseShift = v[4] * kDegreesPerRadian;
        row.score = v[5];
        row.fitResolution = v[6];
        row.pixelSize = table.pixelSize;
        // Phase shift counts as fitted as soon as any row has a nonzero value.
        if (row.phaseShift != 0)
            table.phaseShiftFitted = true;
        table.rows.push_back(row);
    }
    // A summary without data lines is refused.
    if (table.rows.empty())
        read.error = QStringLiteral("%1: %2").arg(path, tr("no results line"));
    return read;
}

// ---- Writers
// -------------------------------------------------------------------------------------

QString number(double v, int decimals) {
    // Fixed-point with the given decimals, so number(1.0564, 2) gives "1.06".
    return QString::number(v, 'f', decimals);
}

// Why a row is written as not fitted: its error, or a value that is not a finite number.
QString rowNotFitted(const FitResultsRow& r) {
    // The row's own error wins; otherwise any non-finite value among the ten checked makes the row
    // not fitted.
    if (!r.error.isEmpty())
        return r.error;
    for (const double v :
         {r.defocus1, r.defocus2, r.azimuth, r.phaseShift, r.score, r.fitResolution, r.pixelSize,
          r.optics.voltage, r.optics.cs, r.optics.amplitudeContrast}) {
        if (!std::isfinite(v))
            return QStringLiteral("%1: %2").arg(r.micrograph,
                                                tr("a value of its fit is not a number"));
    }
    return {};
}

QString starText(const QString& path, const FitResultsTable& table, QString& error) {
    std::vector<const FitResultsRow*> fitted;
    bool everyImage = true;
    for (const FitResultsRow& r : table.rows) {
        // Rows that were not fitted are left out of the STAR file without an error.
        if (!rowNotFitted(r).isEmpty())
            continue;
        const QString problem = starNameProblem(r.micrograph);
        const QString imageProblem = r.ctfImage.isEmpty() ? QString() : starNameProblem(r.ctfImage);
        // The first bad name stops the write with an empty text, so no partial file is produced.
        if (!problem.isEmpty() || !imageProblem.isEmpty()) {
            error = QStringLiteral("%1: %2").arg(
                path,
                !problem.isEmpty()
                    ? tr("not written: RELION can't read the name of the micrograph \"%1\" (%2)")
                          .arg(r.micrograph, problem)
                    : tr("not written: RELION can't read the name of the CTF image \"%1\" of "
                         "the micrograph \"%2\" (%3)")
                          .arg(r.ctfImage, r.micrograph, imageProblem));
            return {};
        }
        // The image column is written only when every fitted row has an image, since each row must
        // fill every column.
        everyImage = everyImage && !r.ctfImage.isEmpty();
        fitted.push_back(&r);
    }
    const bool images = everyImage && !fitted.empty();
    // The optics groups: a micrograph's own (from the micrograph list it came in) keeps its
    // number and name as long as its values are the same; the others get one group per pixel
    // size and microscope as written (a size read from a file's header and the same size read
    // back from a summary differ in the last bits), numbered after them.
    struct Group {
        int number = 0;
        QString name;
        QStringList values; // pixel size, voltage, C3, amplitude contrast as written
    };
    std::vector<Group> groups;
    std::vector<int> groupOfRow(fitted.size(), 0);
    // A row's own microscope counts when its voltage is positive; values are compared as
    // six-decimal text, so sizes differing only in the last bits share a group.
    const auto valuesOf = [&](const FitResultsRow& r) {
        const bool own = r.optics.voltage > 0;
        return QStringList{number(r.pixelSize > 0 ? r.pixelSize : table.pixelSize, 6),
                           number(own ? r.optics.voltage : table.voltage, 6),
                           number(own ? r.optics.cs : table.cs, 6),
                           number(own ? r.optics.amplitudeContrast : table.amplitudeContrast, 6)};
    };
    const auto numberTaken = [&](int n) {
        return std::any_of(groups.begin(), groups.end(),
                           [n](const Group& g) { return g.number == n; });
    };
    // Rows that carry a group number are placed first, so they claim their numbers before the
    // others take the lowest free ones.
    for (const bool listed : {true, false}) {
        for (size_t i = 0; i < fitted.size(); ++i) {
            const FitResultsRow& r = *fitted[i];
            if ((r.optics.group > 0) != listed)
                continue;
            const QStringList values = valuesOf(r);
            const auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
                // A listed row joins an existing group only with the same values, number and name;
                // an unlisted row joins any group with the same values.
                return g.values == values &&
                       (!listed || (g.number == r.optics.group && g.name == r.optics.groupName));
            });
            if (same != groups.end()) {
                groupOfRow[i] = same->number;
                continue;
            }
            Group g;
            g.values = values;
            // For example with groups 1 and 2 taken, an unlisted row with new values gets 3; a
            // listed row whose number is taken also climbs from 1 to the first free number.
            g.number = listed && !numberTaken(r.optics.group) ? r.optics.group : 1;
            while (numberTaken(g.number))
                ++g.number;
            // The list's name is kept only when its number was kept; otherwise the name is built
            // from the number.
            g.name = listed && !r.optics.groupName.isEmpty() && g.number == r.optics.group
                         ? r.optics.groupName
                         : QStringLiteral("opticsGroup%1").arg(g.number);
            const QString problem = starNameProblem(g.name);
            if (!problem.isEmpty()) {
                error = QStringLiteral("%1: %2").arg(
                    path, tr("not written: RELION can't read the name of the optics group \"%1\" "
                             "(%2)")
                              .arg(g.name, problem));
                return {};
            }
            groups.push_back(g);
            groupOfRow[i] = g.number;
        }
    }
    // Without fitted rows, one group is written with valuesOf of a default row so the optics table
    // is never empty.
    if (groups.empty())
        groups.push_back(Group{1, QStringLiteral("opticsGroup1"), valuesOf(FitResultsRow())});
    // Group numbers were assigned out of order, so they are sorted before writing.
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.number < b.number; });
    QString t = QStringLiteral("\n# version 30001\n\ndata_optics\n\nloop_\n");
    const char* opticsLabels[] = {"rlnOpticsGroupName",     "rlnOpticsGroup",
                                  "rlnMicrographPixelSize", "rlnVoltage",
                                  "rlnSphericalAberration", "rlnAmplitudeContrast"};
    int column = 0;
    for (const char* l : opticsLabels)
        t += QStringLiteral("_%1 #%2\n").arg(QLatin1String(l)).arg(++column);
    for (const Group& g : groups)
        t += QStringLiteral("%1 %2 %3\n")
                 .arg(g.name)
                 .arg(g.number)
                 .arg(g.values.join(QLatin1Char(' ')));
    t += QStringLiteral("\n\n# version 30001\n\ndata_micrographs\n\nloop_\n");
    QStringList labels{QStringLiteral("rlnMicrographName"), QStringLiteral("rlnOpticsGroup")};
    if (images)
        labels << QStringLiteral("rlnCtfImage");
    labels << QStringLiteral("rlnDefocusU") << QStringLiteral("rlnDefocusV")
           << QStringLiteral("rlnCtfAstigmatism") << QStringLiteral("rlnDefocusAngle")
           << QStringLiteral("rlnCtfFigureOfMerit") << QStringLiteral("rlnCtfMaxResolution");
    if (table.phaseShiftFitted)
        labels << QStringLiteral("rlnPhaseShift");
    for (int i = 0; i < labels.size(); ++i)
        t += QStringLiteral("_%1 #%2\n").arg(labels[i]).arg(i + 1);
    for (size_t i = 0; i < fitted.size(); ++i) {
        const FitResultsRow* r = fitted[i];
        // groupOfRow is indexed like fitted, so index i gives this row's group.
        QStringList values{r->micrograph, QString::number(groupOfRow[i])};
        if (images)
            values << r->ctfImage;
        // The astigmatism column is the absolute difference of the two defoci, for example 15000
        // and 12000 give 3000.
        values << number(r->defocus1, 6) << number(r->defocus2, 6)
               << number(std::fabs(r->defocus1 - r->defocus2), 6) << number(r->azimuth, 6)
               << number(r->score, 6) << number(r->fitResolution, 6);
        if (table.phaseShiftFitted)
            values << number(r->phaseShift, 6);
        t += values.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    return t + QLatin1Char('\n');
}

// Aberly's summary of a table: the microscope, the micrographs' names and the values, in the
// layout the command line writes (without the fitted ranges, which a table does not know).
QString summaryText(const FitResultsTable& table) {
    // The first line matches what isAberlySummary checks, so the file reads back as this layout.
    QString t =
        QStringLiteral("# Aberly %1: CTF fit summary\n").arg(QStringLiteral(ABERLY_VERSION));
    t +=
        QStringLiteral("# Acceleration voltage: %1 keV ; spherical aberration: %2 mm ; amplitude "
                       "contrast: %3\n")
            .arg(number(table.voltage, 1), number(table.cs, 2), number(table.amplitudeContrast, 3));
    t += QStringLiteral("# Phase shift fitted: %1\n")
             .arg(table.phaseShiftFitted ? QStringLiteral("yes") : QStringLiteral("no"));
    // Micrograph numbers are 1-based positions in table.rows, counting rows that were not fitted,
    // so comment and data lines share numbers.
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const FitResultsRow& r = table.rows[i];
        const QString reason = rowNotFitted(r);
        if (!reason.isEmpty()) {
            t += QStringLiteral("# Micrograph %1: not fitted: %2\n").arg(i + 1).arg(reason);
            continue;
        }
        t += QStringLiteral("# Micrograph %1: %2 ; pixel size: %3 Angstroms")
                 .arg(i + 1)
                 .arg(r.micrograph, number(r.pixelSize > 0 ? r.pixelSize : table.pixelSize, 4));
        // Appended after the pixel size on the same comment line, with the table's microscope
        // passed along for comparison.
        t += micrographOpticsText(r.optics, table.voltage, table.cs, table.amplitudeContrast);
        // Only the marker is written, without a resolution; readResultsFile turns it back into the
        // row's warning.
        if (r.warning)
            t += QStringLiteral(" ; CTF rings alias");
        t += QLatin1Char('\n');
    }
    t += fitSummaryColumnsLine();
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const FitResultsRow& r = table.rows[i];
        if (!rowNotFitted(r).isEmpty())
            continue;
        // Ten columns: number, both defoci, azimuth in degrees, phase shift in radians, score,
        // resolution and three zeros where the summary's fitted ranges would go.
        t += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                 .arg(number(double(i + 1), 6), number(r.defocus1, 2), number(r.defocus2, 2),
                      number(r.azimuth, 2), number(r.phaseShift / kDegreesPerRadian, 6),
                      number(r.score, 6), number(r.fitResolution, 3), number(0, 3), number(0, 3))
                 .arg(number(0, 3));
    }
    return t;
}

} // namespace

FitResultsRow fitResultsRow(const FittedMicrograph& m) {
    FitResultsRow row;
    const FitResult& r = m.result;
    row.micrograph = m.file;
    row.optics = m.optics;
    // When the micrograph has a reason, the row keeps only name, optics and error, with its values
    // left at their defaults.
    row.error = notFittedReason(m);
    if (!row.error.isEmpty())
        return row;
    row.defocus1 = r.ctf.defocus1;
    row.defocus2 = r.ctf.defocus2;
    // FitResult holds radians; both angles become degrees here.
    row.azimuth = r.ctf.azimuth * kDegreesPerRadian;
    row.phaseShift = r.ctf.phaseShift * kDegreesPerRadian;
    row.score = r.score;
    row.fitResolution = r.fitResolution;
    // Only whether aliasing was found is kept, not the resolution where it starts.
    row.warning = r.aliasingFrom > 0;
    row.pixelSize = r.pixelSize;
    return row;
}

FitResultsTable fitResultsTable(const std::vector<FittedMicrograph>& micrographs,
                                const FitSettings& settings) {
    FitResultsTable table;
    table.voltage = settings.voltage;
    table.cs = settings.cs;
    table.amplitudeContrast = settings.amplitudeContrast;
    table.phaseShiftFitted = settings.fitPhaseShift;
    // When the settings have no positive pixel size, the first fitted micrograph's size is used;
    // !(x > 0) also catches NaN.
    table.pixelSize = settings.pixelSize;
    for (const FittedMicrograph& m : micrographs) {
        table.rows.push_back(fitResultsRow(m));
        if (!(table.pixelSize > 0) && m.result.error.isEmpty())
            table.pixelSize = m.result.pixelSize;
    }
    return table;
}

namespace {

FitResultsRead readResultsFile(const QString& path) {
    FitResultsRead read;
    // The formats are tried in order: own summary by its first line, then STAR, then the "Input
    // file:" summary.
    const QString text = readText(path, read.error);
    if (!read.error.isEmpty())
        return read;
    if (isAberlySummary(text)) {
        // Read without profiles, so a micrograph missing its results line is an error rather than
        // refitted.
        const FitSummaryRead summary = readAberlySummary(path, text, false);
        read.error = summary.error;
        if (!read.error.isEmpty())
            return read;
        FitResultsTable& t = read.table;
        // The table-level microscope and phase-shift flag come from the comments, which
        // readAberlySummary keeps only as settings lines.
        const SummaryText s = splitSummary(text);
        for (const QString& c : s.comments) {
            // (a micrograph's line may name its own microscope)
            if (c.startsWith(QLatin1String("# Acceleration voltage:"))) {
                fieldAfter(c, QStringLiteral("Acceleration voltage"), t.voltage);
                fieldAfter(c, QStringLiteral("spherical aberration"), t.cs);
                fieldAfter(c, QStringLiteral("amplitude contrast"), t.amplitudeContrast);
            }
            // Matched case-insensitively anywhere in a comment line.
            if (c.contains(QLatin1String("phase shift fitted: yes"), Qt::CaseInsensitive))
                t.phaseShiftFitted = true;
        }
        for (const FittedMicrograph& m : summary.micrographs) {
            t.rows.push_back(fitResultsRow(m));
            if (!(t.pixelSize > 0) && m.result.error.isEmpty())
                t.pixelSize = m.result.pixelSize;
        }
        // The table writer marks aliasing without the resolution it starts at.
        size_t i = 0;
        // The i-th "# Micrograph" comment line sets the warning of the i-th row.
        for (const QString& c : s.comments) {
            if (!c.startsWith(QLatin1String("# Micrograph ")))
                continue;
            if (i < t.rows.size() && c.contains(QLatin1String(" ; CTF rings alias")))
                t.rows[i].warning = true;
            ++i;
        }
        return read;
    }
    // Only the first 4096 characters are searched for markers, so a large file is not scanned
    // whole.
    const QString head = text.left(4096);
    if (path.endsWith(QLatin1String(".star"), Qt::CaseInsensitive) ||
        head.contains(QLatin1String("data_")))
        return readStarResults(path, text);
    if (head.contains(QLatin1String("# Input file:")) ||
        head.contains(QLatin1String("CTFFind"), Qt::CaseInsensitive))
        return readCtffindSummary(path, text);
    read.error = QStringLiteral("%1: %2").arg(
        path, tr("not a results file (Aberly's or a CTFFIND-style summary, or a RELION STAR "
                 "file)"));
    return read;
}

} // namespace

FitResultsRead readFitResults(const QString& path) {
    FitResultsRead read = readResultsFile(path);
    // A refused file gives no rows even if part of the table had been filled before the error.
    if (!read.error.isEmpty())
        read.table = FitResultsTable(); // a refused file gives no rows
    return read;
}

// Why a name can't be a value of the STAR files we write, empty when it can. The values are
// written bare: RELION 3.1 reads quotation marks as part of a name (relion_star_printtable, which
// also splits a quoted name at its spaces) or strips them (its own programs), so no name is quoted
// and those that would need it are refused. Tried against RELION 3.1.3: white space splits the
// value; a name beginning with _ is taken for a label and its row dropped; one beginning with #
// is a comment to its programs (the row is too short); one beginning with ' or " loses the
// quotation marks; "data_" at the start ends the table and "loop_" anywhere drops the row for
// relion_star_printtable. Quotation marks, # and ; inside a name are read as they are.
QString starNameProblem(const QString& name) {
    // Checks run in order and the first failure is reported, so "_a b" reports white space,
    // "_a.mrc" reports the underscore and "x/loop_a.mrc" reports loop_.
    if (name.isEmpty())
        return tr("an empty name");
    for (const QChar c : name) {
        if (c.isSpace())
            return tr("white space");
    }
    if (name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1Char('#')) ||
        name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('\'')))
        return tr("it begins with %1").arg(name.left(1));
    if (name.startsWith(QLatin1String("data_")))
        return tr("it begins with data_");
    if (name.contains(QLatin1String("loop_")))
        return tr("it holds loop_");
    return {};
}

QString writeFitResults(const QString& path, const FitResultsTable& table) {
    // The suffix is matched case-insensitively; any other path gets the summary layout.
    if (path.endsWith(QLatin1String(".star"), Qt::CaseInsensitive)) {
        QString error;
        const QString text = starText(path, table, error);
        // On an error from starText nothing is written and the existing file stays as it was.
        return error.isEmpty() ? writeFileWhole(path, text) : error;
    }
    return writeFileWhole(path, summaryText(table));
}

MicrographList readMicrographList(const QString& starPath) {
    MicrographList list;
    // Reading stops at the first error, leaving list's other fields as filled so far.
    const QString text = readText(starPath, list.error);
    if (!list.error.isEmpty())
        return list;
    const std::vector<StarTable> tables = parseStar(text, starPath, list.error);
    if (!list.error.isEmpty())
        return list;
    const StarTable* m = starTable(tables, "micrographs", "rlnMicrographName");
    if (!m) {
        list.error = QStringLiteral("%1: %2").arg(
            starPath, tr("no table with the column _rlnMicrographName"));
        return list;
    }
    // Each micrograph's optics group: RELION 3.1's data_optics, by number.
    struct Optics {
        MicrographOptics optics;
        double pixel = 0;
    };
    std::map<int, Optics> groups;
    const StarTable* o = opticsTable(tables);
    if (o) {
        for (size_t r = 0; r < o->rows.size(); ++r) {
            const QStringList& row = o->rows[r];
            const int line = int(r + 1);
            double number = 0, image = 0;
            Optics g;
            // Spherical aberration and amplitude contrast start as NaN so that a missing column
            // stays distinguishable from zero.
            g.optics.cs = g.optics.amplitudeContrast = std::nan("");
            if (!starNumber(*o, row, "rlnOpticsGroup", number, line, starPath, list.error) ||
                !starNumber(*o, row, "rlnMicrographPixelSize", g.pixel, line, starPath,
                            list.error) ||
                !starNumber(*o, row, "rlnImagePixelSize", image, line, starPath, list.error) ||
                !starNumber(*o, row, "rlnVoltage", g.optics.voltage, line, starPath, list.error) ||
                !starNumber(*o, row, "rlnSphericalAberration", g.optics.cs, line, starPath,
                            list.error) ||
                !starNumber(*o, row, "rlnAmplitudeContrast", g.optics.amplitudeContrast, line,
                            starPath, list.error))
                return list;
            // The image pixel size stands in when the micrograph pixel size is missing or not
            // positive.
            if (!(g.pixel > 0))
                g.pixel = image;
            g.optics.group = int(number);
            if (o->column("rlnOpticsGroupName") >= 0)
                g.optics.groupName = row[o->column("rlnOpticsGroupName")];
            groups[int(number)] = g;
        }
    }
    const QDir folder = QFileInfo(starPath).absoluteDir();
    const int c = m->column("rlnMicrographName");
    for (size_t r = 0; r < m->rows.size(); ++r) {
        const QStringList& row = m->rows[r];
        const QString& name = row[c];
        // Optics and pixel sizes are pushed only when groups can be looked up, so these lists are
        // either empty or aligned with names.
        if (o && m->column("rlnOpticsGroup") >= 0) {
            int number = 0;
            const Optics* group = nullptr;
            if (!groupOf(*m, row, int(r + 1), groups, starPath, list.error, number, group))
                return list;
            list.optics.push_back(group->optics);
            list.pixelSizes.push_back(group->pixel);
        }
        list.names << name;
        // An absolute name is used as it stands.
        if (QFileInfo(name).isAbsolute()) {
            list.paths << name;
            continue;
        }
        // RELION names files from its project folder; a star file elsewhere names them from
        // its own folder.
        const QString beside = QDir::cleanPath(folder.filePath(name));
        // A relative name resolves beside the STAR file, falling back to the current directory
        // only when the file is missing there but present here.
        list.paths << (!QFileInfo::exists(beside) && QFileInfo::exists(name) ? name : beside);
    }
    // A table with no rows is an error.
    if (list.paths.isEmpty())
        list.error = QStringLiteral("%1: %2").arg(starPath, tr("names no micrograph"));
    return list;
}

FitSummaryRead readFitSummary(const QString& summaryPath) {
    FitSummaryRead read;
    // A last line cut short by a stopped run is dropped before parsing.
    const QString text = endedLines(readText(summaryPath, read.error));
    if (!read.error.isEmpty())
        return read;
    if (!isAberlySummary(text)) {
        read.error = QStringLiteral("%1: %2").arg(summaryPath, tr("not Aberly's fit summary"));
        return read;
    }
    // Read with profiles, so micrographs whose lines were not all written are marked not fitted
    // instead of failing.
    FitSummaryRead all = readAberlySummary(summaryPath, text, true);
    if (!all.error.isEmpty())
        return all;
    // Only the fitted ones go on; those that were not are fitted again.
    std::vector<FittedMicrograph> fitted;
    // Micrographs marked not fitted are dropped here so that the resumed run fits them again.
    for (FittedMicrograph& m : all.micrographs) {
        if (m.result.error.isEmpty())
            fitted.push_back(std::move(m));
    }
    all.micrographs = std::move(fitted);
    return all;
}

QString writeFileWhole(const QString& path, const QString& text) {
    // QSaveFile writes to a temporary file and commit replaces the target, so a failed or
    // interrupted write leaves the old file intact.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // The text is written as UTF-8, the encoding readText decodes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

} // namespace aberly
