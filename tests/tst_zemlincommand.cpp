// aberly --zemlin as a user runs it from a shell: the tableau it writes, and the exit status and
// one-line message of every call it refuses, with nothing written.
#include "PlotFromFile.h"
#include "RunAberly.h"
#include "ZemlinTableau.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace aberly;

// Drives the command through runAberly with the same temporary folder for every data row, and
// checks the tableau it writes against zemlinTableau computed here from the same file, and checks
// each refused call by its exit status, its single stderr line and the absence of any output.
class TestZemlinCommand : public QObject {
    Q_OBJECT
private slots:
    void writesTheTableau_data();
    void writesTheTableau();
    void refusals_data();
    void refusals();

private:
    // Shared by both tests and all their rows; refusals relies on no row, written or refused,
    // leaving refused.png or t.svg in it.
    QTemporaryDir m_dir;
};

// The last three columns are the tilt in mrad, the tile count and the tile side the command should
// use; an empty option list must give 10, 8 and 256.
void TestZemlinCommand::writesTheTableau_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("tilt");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("tile");
    QTest::newRow("defaults: 10 mrad, 8 tiles of 256") << QStringList() << "t.png"
                                                       << "Default.CTF" << 10.0 << 8 << 256;
    QTest::newRow("nm, minus sign, 12 tiles, TIFF")
        << QStringList{"--count", "12", "--tilt", "4.5", "--size", "64"} << "t.tif"
        << "nm_mrad_minus.CTF" << 4.5 << 12 << 64;
    // Not a fixture name: the test body replaces it with a file it writes into m_dir.
    QTest::newRow("axial coma from the file's sixth line") << QStringList{"--size", "48"} << "t.png"
                                                           << "coma" << 10.0 << 8 << 48;
    // 16 is the smallest side accepted, as the refusal of 15 below shows, and 0 mrad is the lower
    // end of the tilt's range.
    QTest::newRow("untilted, 6 smallest tiles, BMP")
        << QStringList{"--size", "16", "--count", "6", "--tilt", "0"} << "t.bmp"
        << "Default.CTF" << 0.0 << 6 << 16;
}

void TestZemlinCommand::writesTheTableau() {
    QFETCH(QStringList, options);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(double, tilt);
    QFETCH(int, count);
    QFETCH(int, tile);
    const QString out = m_dir.filePath(name);
    QString ctf = fixture(file.toUtf8().constData());
    if (file == QLatin1String("coma")) {
        // extended.CTF with a sixth line: C21 of 2 um at 30 degrees.
        QFile in(fixture("extended.CTF"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        ctf = m_dir.filePath(QStringLiteral("coma.CTF"));
        QFile coma(ctf);
        QVERIFY(coma.open(QIODevice::WriteOnly));
        // Appends after the fixture's whole text; coma is closed, and so flushed, when it goes out
        // of scope at the end of the block, before the command reads the file.
        coma.write(in.readAll() + "C21=2um@30 Aberrations\n");
    }
    const Run r = runAberly(options + QStringList{QStringLiteral("--zemlin"), out, ctf});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    // Brought to one byte of grey per pixel so the exact comparison below is of grey levels,
    // whichever of PNG, TIFF or BMP the file was stored as.
    const QImage written = QImage(out).convertToFormat(QImage::Format_Grayscale8);
    const int side = zemlinLayout(count, tile).side;
    QCOMPARE(written.size(), QSize(side, side));
    // The file's plot, its units and its sign convention, as the window computes it.
    const LoadedPlot plot = plotFromCtfFile(ctf, QSize(3840, 2160));
    QVERIFY2(plot.error.isEmpty(), qPrintable(plot.error));
    // Passing the file's defocusSign makes a minus-sign file give the same inputs as the command,
    // so a sign applied twice or not at all shows as a pixel difference.
    const ThonInputs in = thonInputs(plot.p, plot.in.defocusSign);
    QCOMPARE(written, zemlinTableau(in, tilt, count, tile));
    // The coma the file holds is in the tiles: without it they differ.
    if (file == QLatin1String("coma")) {
        // The sixth line's 2 um arrives as 2e4 Angstrom.
        QCOMPARE(in.corrector[Aberration::C21].magnitude, 2e4);
        ThonInputs without = in;
        // Clears every corrector row, so the only change from in is the coma.
        without.corrector = CorrectorAberrations();
        QVERIFY(written != zemlinTableau(without, tilt, count, tile));
    }
}

// mentions is a piece the one error line must hold: the refused value in quotes, the accepted
// range, or the option needed.
void TestZemlinCommand::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("mentions");
    const QString ctf = fixture("Default.CTF");
    const QString out = m_dir.filePath(QStringLiteral("refused.png"));
    const QStringList call{QStringLiteral("--zemlin"), out};
    // Malformed or conflicting arguments end with status 2; only the last two rows, whose file
    // can't be read or written, end with 1.
    QTest::newRow("7 tiles") << call + QStringList{"--count", "7", ctf} << 2 << "\"7\"";
    QTest::newRow("count not a number")
        << call + QStringList{"--count", "8x", ctf} << 2 << "6, 8 or 12";
    QTest::newRow("negative tilt") << call + QStringList{"--tilt", "-1", ctf} << 2 << "\"-1\"";
    QTest::newRow("tilt beyond 100 mrad")
        << call + QStringList{"--tilt", "100.5", ctf} << 2 << "0 to 100 mrad";
    QTest::newRow("tilt not a number")
        << call + QStringList{"--tilt", "nan", ctf} << 2 << "\"nan\"";
    QTest::newRow("tile too small") << call + QStringList{"--size", "15", ctf} << 2 << "16 to 1024";
    QTest::newRow("tile too large")
        << call + QStringList{"--size", "1025", ctf} << 2 << "16 to 1024";
    QTest::newRow("signed tableau") << call + QStringList{"--signed", ctf} << 2 << "--render2d";
    QTest::newRow("tilt without the tableau")
        << QStringList{"--render2d", out, "--tilt", "5", ctf} << 2 << "--zemlin";
    QTest::newRow("count without the tableau")
        << QStringList{"--info", "--count", "8", ctf} << 2 << "--zemlin";
    QTest::newRow("tableau and 2D view at once")
        << call + QStringList{"--render2d", m_dir.filePath("v.png"), ctf} << 2 << "--zemlin OUT";
    QTest::newRow("tableau with an overlay")
        << call + QStringList{"--overlay", ctf, ctf} << 2 << "--render or --csv";
    QTest::newRow("a drawing's extension")
        << QStringList{"--zemlin", m_dir.filePath("t.svg"), ctf} << 2 << ".png, .jpg";
    QTest::newRow("empty output name")
        << QStringList{"--zemlin", "", ctf} << 2 << "--zemlin takes a file name";
    QTest::newRow("missing parameter file")
        << call + QStringList{"/no/such/file.CTF"} << 1 << "/no/such/file.CTF";
    QTest::newRow("unwritable folder")
        << QStringList{"--zemlin", "/no/such/folder/t.png", ctf} << 1 << "/no/such/folder/t.png";
}

void TestZemlinCommand::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, mentions);
    const Run r = runAberly(args);
    // QTEST compares against the row's code column, which is not fetched above.
    QTEST(r.code, "code");
    QVERIFY2(r.err.contains(mentions.toUtf8()), r.err.constData());
    // Exactly one newline: the message is a single line.
    QCOMPARE(r.err.count('\n'), 1);
    QCOMPARE(r.out, QByteArray());
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("refused.png"))));
    // The .svg row's output name; the refusal must come before anything is written there.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("t.svg"))));
}

QTEST_GUILESS_MAIN(TestZemlinCommand)
#include "tst_zemlincommand.moc"
