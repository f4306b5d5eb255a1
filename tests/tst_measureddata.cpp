// The measured-data reader: the columns, separators, comments, line ends and unit header it
// takes, and the line-numbered message for each kind of file it refuses.
#include "MeasuredData.h"

#include <QBuffer>
#include <QtTest>

using namespace aberly;

namespace {

// QBuffer wants a pointer to a modifiable array, so a local copy is read instead, and it outlives
// the read.
MeasuredDataResult readBytes(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readMeasuredData(buffer);
}

using Unit = MeasuredSeries::KUnit;

} // namespace

// Registering the unit type lets it serve as a QTest data column.
Q_DECLARE_METATYPE(MeasuredSeries::KUnit)

class TestMeasuredData : public QObject {
    Q_OBJECT
private slots:
    void readsGoodFiles_data();
    void readsGoodFiles();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void readsRotationalAverages_data();
    void readsRotationalAverages();
    void rowLimit();
    void fileMessagesNameTheFile();
};

// Every good file gives the same two rows (0.1, 0.5) and (0.2, -0.25). Columns past the second are
// ignored whatever they hold, and the separators may be blanks, tabs, commas or a mix of these.
void TestMeasuredData::readsGoodFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<QVector<double>>("k");
    QTest::addColumn<QVector<double>>("v");
    const QVector<double> k2{0.1, 0.2};
    const QVector<double> v2{0.5, -0.25};
    QTest::newRow("blanks") << QByteArray("0.1 0.5\n0.2 -0.25\n") << Unit::PlotUnit << k2 << v2;
    QTest::newRow("tabs, more columns")
        << QByteArray("0.1\t0.5\t17\n0.2\t\t-0.25\tx y\n") << Unit::PlotUnit << k2 << v2;
    QTest::newRow("commas") << QByteArray("0.1,0.5\n0.2,-0.25,9\n") << Unit::PlotUnit << k2 << v2;
    QTest::newRow("comma and blank")
        << QByteArray("0.1, 0.5\n0.2 ,\t-0.25\n") << Unit::PlotUnit << k2 << v2;
    // LF, CRLF, a lone CR and a missing last line end all split the lines the same way.
    QTest::newRow("CRLF") << QByteArray("0.1 0.5\r\n0.2 -0.25\r\n") << Unit::PlotUnit << k2 << v2;
    QTest::newRow("lone CR") << QByteArray("0.1 0.5\r0.2 -0.25\r") << Unit::PlotUnit << k2 << v2;
    QTest::newRow("no last line end")
        << QByteArray("0.1 0.5\n0.2 -0.25") << Unit::PlotUnit << k2 << v2;
    // A line whose first non-blank character is # is a comment, and lines of only blanks or tabs
    // are skipped.
    QTest::newRow("comments, blank lines")
        << QByteArray("# made by hand\n\n0.1 0.5\n   # k v\n \t\n0.2 -0.25\n") << Unit::PlotUnit
        << k2 << v2;
    // The unit header is honoured only on the first line, regardless of letter case, extra spaces,
    // or a missing blank after #. On a later line it is just a comment, and the unit stays
    // PlotUnit.
    QTest::newRow("header 1/A") << QByteArray("# k in 1/A\n0.1 0.5\n0.2 -0.25\n")
                                << Unit::PerAngstrom << k2 << v2;
    QTest::newRow("header 1/nm, any case and spacing")
        << QByteArray("#K  in 1/NM \n0.1 0.5\n0.2 -0.25\n") << Unit::PerNm << k2 << v2;
    QTest::newRow("header only on the first line")
        << QByteArray("# rotational average\n# k in 1/nm\n0.1 0.5\n0.2 -0.25\n") << Unit::PlotUnit
        << k2 << v2;
    // A UTF-8 byte order mark in front of the header does not hide it.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF# k in 1/A\n0.1 0.5\n0.2 -0.25\n")
                                     << Unit::PerAngstrom << k2 << v2;
    QTest::newRow("exponents, signs")
        << QByteArray("1e-1 +5E-1\n.2 -2.5e-1\n") << Unit::PlotUnit << k2 << v2;
    // An underflowing exponent is read as 0 and accepted, whereas an overflowing one (-1e999) is
    // refused below.
    QTest::newRow("underflow reads as 0") << QByteArray("0 1e-999\n") << Unit::PlotUnit
                                          << QVector<double>{0.0} << QVector<double>{0.0};
}

void TestMeasuredData::readsGoodFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<double>, k);
    QFETCH(QVector<double>, v);
    const MeasuredDataResult r = readBytes(bytes);
    QCOMPARE(r.error, QString());
    QTEST(r.series.unit, "unit");
    // The series members are copied into QVectors so that QCOMPARE can compare and print them.
    QCOMPARE(QVector<double>(r.series.k.begin(), r.series.k.end()), k);
    QCOMPARE(QVector<double>(r.series.v.begin(), r.series.v.end()), v);
}

void TestMeasuredData::refusesBadFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QByteArray() << "no rows of data (a row is k and a value)";
    QTest::newRow("comments only")
        << QByteArray("# k in 1/A\n# nothing\n\n") << "no rows of data (a row is k and a value)";
    // A row of column headings after the unit header is refused rather than skipped.
    QTest::newRow("column headings")
        << QByteArray("# k in 1/A\nk value\n0.1 0.5\n")
        << QString::fromUtf8("line 2: no number in the first column (\u201ck\u201d)");
    QTest::newRow("word as value")
        << QByteArray("0.1 0.5\n\n0.2 high\n")
        << QString::fromUtf8("line 3: no number in the second column (\u201chigh\u201d)");
    QTest::newRow("one column") << QByteArray("0.1 0.5\n0.2\n")
                                << "line 2: one column only; a second column with the value is "
                                   "needed";
    // Empty fields between commas do not count as a second column.
    QTest::newRow("one column and commas") << QByteArray("0.1,,\n")
                                           << "line 1: one column only; a second column with "
                                              "the value is needed";
    QTest::newRow("infinite value")
        << QByteArray("0.1 inf\n")
        << QString::fromUtf8(
               "line 1: the value in the second column is not finite (\u201cinf\u201d)");
    QTest::newRow("not-a-number k")
        << QByteArray("0.1 1\nnan 0.5\n")
        << QString::fromUtf8("line 2: the k in the first column is not finite (\u201cnan\u201d)");
    QTest::newRow("overflow") << QByteArray("0.1 -1e999\n")
                              << QString::fromUtf8("line 1: the value in the second column is not "
                                                   "finite (\u201c-1e999\u201d)");
    QTest::newRow("hexadecimal") << QByteArray("0x1 2\n")
                                 << QString::fromUtf8(
                                        "line 1: no number in the first column (\u201c0x1\u201d)");
    QTest::newRow("semicolons")
        << QByteArray("0.1;0.5\n")
        << QString::fromUtf8("line 1: no number in the first column (\u201c0.1;0.5\u201d)");
    // Undecodable control bytes appear in the message as U+FFFD replacement characters.
    QTest::newRow("control bytes")
        << QByteArray("\x01\x02 3\n", 5)
        << QStringLiteral("line 1: no number in the first column (\u201c\uFFFD\uFFFD\u201d)");
    // A 40-character field is shown as its first 24 characters followed by an ellipsis.
    QTest::newRow("long field shortened")
        << QByteArray(40, 'x') + " 1\n"
        << QStringLiteral("line 1: no number in the first column (\u201c%1\u2026\u201d)")
               .arg(QString(24, QLatin1Char('x')));
    // The second line holds 70,000 blanks and is refused by length before it can count as a blank
    // line.
    QTest::newRow("line too long") << QByteArray("0 1\n") + QByteArray(70000, ' ') + "\n"
                                   << "line 2: longer than 65,536 characters";
}

void TestMeasuredData::refusesBadFiles() {
    QFETCH(QByteArray, bytes);
    const MeasuredDataResult r = readBytes(bytes);
    QTEST(r.error, "error");
    // On any error both series vectors come back empty.
    QVERIFY(r.series.k.empty() && r.series.v.empty()); // nothing half-read is handed on
}

void TestMeasuredData::rowLimit() {
    QByteArray rows;
    rows.reserve(4 * (kMaxMeasuredRows + 1) + 16);
    rows += "# k in 1/nm\n";
    for (int i = 0; i < kMaxMeasuredRows; ++i)
        rows += "1 2\n";
    MeasuredDataResult r = readBytes(rows);
    QCOMPARE(r.error, QString());
    QCOMPARE(r.series.k.size(), size_t(kMaxMeasuredRows));
    rows += "1 2\n";
    r = readBytes(rows);
    QCOMPARE(r.error, QStringLiteral("line 1000002: more than 1,000,000 rows of data"));
}

// Each message from a file starts with its absolute path. A relative name is resolved against the
// working folder at call time, so "gone.txt" after setCurrent is reported as the full path in the
// temporary folder.
void TestMeasuredData::fileMessagesNameTheFile() {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("0.1 0.5\n0.2\n");
    f.close();
    // Each message names the whole path, also for a name given relative to the working folder.
    QCOMPARE(readMeasuredDataFile(bad).error,
             bad + QStringLiteral(", line 2: one column only; a second column with the value is "
                                  "needed"));
    const QString gone = dir.filePath(QStringLiteral("gone.txt"));
    QCOMPARE(readMeasuredDataFile(gone).error, gone + QStringLiteral(": not found"));
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QCOMPARE(readMeasuredDataFile(QStringLiteral("gone.txt")).error,
             gone + QStringLiteral(": not found"));
    // The working folder is restored before the remaining checks, which use absolute paths.
    QVERIFY(QDir::setCurrent(working));
    QCOMPARE(readMeasuredDataFile(dir.path()).error,
             QDir(dir.path()).absolutePath() + QStringLiteral(": is a folder, not a data file"));
    const MeasuredDataResult good =
        readMeasuredDataFile(QStringLiteral(ABERLY_TEST_DATA "/measured_200kV.txt"));
    QCOMPARE(good.error, QString());
    QCOMPARE(good.series.unit, Unit::PerAngstrom);
    QCOMPARE(good.series.k.size(), size_t(120));
}

// The six-row layout applies only when the first row rises and all six rows have equal length.
// Seven values per row is too few. Seven rows is refused, while twelve rows gives the first
// micrograph. Anything else falls back to columns, taking the first two values of each row.
void TestMeasuredData::readsRotationalAverages_data() {
    // A fit's rotational averages: six rows per micrograph, k in 1/Å; the series is rows 1 and
    // 3, the fit rows 1 and 4. What only looks like it is read as columns.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<double>>("k");
    QTest::addColumn<QVector<double>>("v");
    QTest::addColumn<QVector<double>>("fit"); // empty: read as columns
    const QByteArray k("0 0.01 0.02 0.03 0.04 0.05 0.06 0.07\n");
    const QByteArray rest("1 1 1 1 1 1 1 1\n"
                          "0.5 0.4 0.3 0.2 0.1 0.2 0.3 0.4\n"
                          "0 0.1 0.9 0.2 0 0.5 1 0.3\n"
                          "0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9\n"
                          "0.2 0.2 0.2 0.2 0.2 0.2 0.2 0.2\n");
    const QVector<double> kRow{0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07};
    const QVector<double> average{0.5, 0.4, 0.3, 0.2, 0.1, 0.2, 0.3, 0.4};
    const QVector<double> fit{0, 0.1, 0.9, 0.2, 0, 0.5, 1, 0.3};
    QTest::newRow("six rows") << k + rest << kRow << average << fit;
    QTest::newRow("with the comments a fit writes, tabs, CRLF")
        << QByteArray("# CTF fit rotational averages\r\n# 6 lines per micrograph: #1 - spatial "
                      "frequency (1/Angstroms)\r\n") +
               QByteArray(k + rest).replace(' ', '\t').replace("\n", "\r\n")
        << kRow << average << fit;
    QTest::newRow("two micrographs: the first") << k + rest + k + rest << kRow << average << fit;
    // Not the six-row layout: columns, k and the second column.
    QTest::newRow("seven rows") << k + rest + k << QVector<double>{0, 1, 0.5, 0, 0.9, 0.2, 0}
                                << QVector<double>{0.01, 1, 0.4, 0.1, 0.9, 0.2, 0.01}
                                << QVector<double>();
    const QByteArray narrow("0 0.1 0.2 0.3 0.4 0.5 0.6\n1 1 1 1 1 1 1\n2 2 2 2 2 2 2\n"
                            "3 3 3 3 3 3 3\n4 4 4 4 4 4 4\n5 5 5 5 5 5 5\n");
    QTest::newRow("rows of seven values")
        << narrow << QVector<double>{0, 1, 2, 3, 4, 5} << QVector<double>{0.1, 1, 2, 3, 4, 5}
        << QVector<double>();
    // Swapping the last two k values stops the first row from rising, so the file is read as
    // columns.
    QByteArray falling = k + rest;
    falling.replace("0.06 0.07", "0.07 0.06");
    QTest::newRow("first row not rising")
        << falling << QVector<double>{0, 1, 0.5, 0, 0.9, 0.2}
        << QVector<double>{0.01, 1, 0.4, 0.1, 0.9, 0.2} << QVector<double>();
    QByteArray uneven = k + rest;
    uneven.replace("0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9", "0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9 0.9");
    QTest::newRow("rows of different lengths")
        << uneven << QVector<double>{0, 1, 0.5, 0, 0.9, 0.2}
        << QVector<double>{0.01, 1, 0.4, 0.1, 0.9, 0.2} << QVector<double>();
}

void TestMeasuredData::readsRotationalAverages() {
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<double>, k);
    QFETCH(QVector<double>, v);
    QFETCH(QVector<double>, fit);
    const MeasuredDataResult r = readBytes(bytes);
    QCOMPARE(r.error, QString());
    QCOMPARE(QVector<double>(r.series.k.begin(), r.series.k.end()), k);
    QCOMPARE(QVector<double>(r.series.v.begin(), r.series.v.end()), v);
    QCOMPARE(QVector<double>(r.fit.v.begin(), r.fit.v.end()), fit);
    // Without a fit, fit.k is empty and the unit stays PlotUnit. With one, the fit shares the
    // series' k, and both are in 1/Å even without a unit header.
    if (fit.isEmpty()) {
        QVERIFY(r.fit.k.empty());
        QCOMPARE(r.series.unit, Unit::PlotUnit);
    } else {
        QCOMPARE(r.fit.k, r.series.k);
        QCOMPARE(r.series.unit, Unit::PerAngstrom);
        QCOMPARE(r.fit.unit, Unit::PerAngstrom);
    }
}

QTEST_GUILESS_MAIN(TestMeasuredData)
#include "tst_measureddata.moc"
