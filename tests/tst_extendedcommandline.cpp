// The command line with the extended model: the EB column of the samples, the key figures that
// name the new values, the drawing, and files whose values are out of their range.
#include "CsvExport.h"
#include "CtfCurves.h"
#include "CtfFile.h"
#include "DefaultSet.h"
#include "PlotFromFile.h"
#include "PlotInfo.h"
#include "RunAberly.h"
#include "TextFormat.h"
#include "ThonPicture.h"

#include <QtTest>

using namespace aberly;

namespace {

// Splits the program's output on newlines and drops empty pieces, so a trailing newline adds no
// empty last line and any blank line inside is not counted; the line counts in these tests are
// therefore counts of non-empty lines.
QStringList linesOf(const QByteArray& out) {
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Each slot runs the program through runAberly and checks its exit code, output bytes and error
// bytes. Where a test needs the expected values, it computes them from the same fixture, loaded
// with plotFromCtfFile for a 3840 by 2160 screen.
class TestExtendedCommandLine : public QObject {
    Q_OBJECT
private slots:
    void csvHasTheEBColumn();
    void infoNamesTheNewValues();
    void infoNamesTheAberrations_data();
    void infoNamesTheAberrations();
    void renderDrawsTheCaptionRows();
    void outOfRangeFilesAreRefused_data();
    void outOfRangeFilesAreRefused();
    void sameLensInEitherSignConvention_data();
    void sameLensInEitherSignConvention();

private:
    // Shared by every slot and every data row, so files such as corrected.CTF and bad.CTF are
    // overwritten from one row to the next; QTemporaryDir removes the directory when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

// Checks the CSV header gains a sixth column, EB, for extended.CTF and not for Default.CTF. Sample
// rows are checked against the library's own sin, cos and EB arrays and against the formula for
// EB.
void TestExtendedCommandLine::csvHasTheEBColumn() {
    const Run r =
        runAberly({QStringLiteral("--csv"), QStringLiteral("-"), fixture("extended.CTF")});
    QCOMPARE(r.code, 0);
    const QStringList lines = linesOf(r.out);
    QCOMPARE(lines.first(), QStringLiteral("k,sin,cos,Ef,Es,EB"));
    // The same samples computed here: sin(chi - psi), cos(chi - psi), EB with B = 50.
    LoadedPlot plot = plotFromCtfFile(fixture("extended.CTF"), QSize(3840, 2160));
    QVERIFY(plot.error.isEmpty());
    PlotParameters p = plot.p;
    // The frame has to be laid out first: the number of samples comes from the width
    // windowContentSize derives from this frame.
    p.frame = layOutPlot(p, plot.in.screen);
    QVERIFY(sampleCurves(p, windowContentSize(p, p.frame).width(), 0, p.samples));
    cal_sin(p.samples, 0);
    cal_cos(p.samples, 0);
    cal_eb(p.samples);
    // One header line plus one row for each sample index from 0 to count inclusive, hence count +
    // 2 lines.
    QCOMPARE(lines.size(), p.samples.count + 2);
    // Index count is the last sample; i + 1 skips the header line.
    for (int i : {0, 1, 250, p.samples.count}) {
        const QStringList v = lines[i + 1].split(QLatin1Char(','));
        QCOMPARE(v.size(), 6);
        // QCOMPARE on doubles is fuzzy, so the printed text only has to round-trip close to the
        // computed sample, not bit for bit.
        QCOMPARE(v[1].toDouble(), p.samples.sin[size_t(i)]);
        QCOMPARE(v[2].toDouble(), p.samples.cos[size_t(i)]);
        QCOMPARE(v[5].toDouble(), p.samples.eb[size_t(i)]);
        const double k = v[0].toDouble();
        // EB = exp(-B k^2 / 4) with B = 50; at k = 0.2 this is exp(-0.5), about 0.6065.
        QCOMPARE(v[5].toDouble(), std::exp(-(50 * k * k) / 4));
    }
    // A file that does not use the extended model keeps the five columns.
    const Run plain =
        runAberly({QStringLiteral("--csv"), QStringLiteral("-"), fixture("Default.CTF")});
    QCOMPARE(linesOf(plain.out).first(), QStringLiteral("k,sin,cos,Ef,Es"));
}

void TestExtendedCommandLine::infoNamesTheNewValues() {
    const Run r = runAberly({QStringLiteral("--info"), fixture("extended.CTF")});
    QCOMPARE(r.code, 0);
    const QStringList lines = linesOf(r.out);
    // Three lens lines, the four extended-model lines at indices 3 to 6, and the information limit
    // last.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.mid(3, 4),
             QStringList({"amplitude contrast W: 0.07", "phase shift: 90 deg",
                          "B-factor: 50 Angstrom^2", "astigmatism: 100 Angstrom at 30 deg"}));
    // EB (selected in the file) brings the information limit below that of Ef and Es alone.
    const QString prefix = QStringLiteral("information limit: ");
    const double withEB = Val(lines.last().mid(prefix.size()));
    const Run plain = runAberly({QStringLiteral("--info"), fixture("Default.CTF")});
    const double without = Val(linesOf(plain.out).last().mid(prefix.size()));
    // QVERIFY2 prints the extended file's limit line if the check fails.
    QVERIFY2(withEB > 0 && withEB < without, qPrintable(lines.last()));
    // Default.CTF gives four lines, so the extended file adds exactly the four lines compared
    // above.
    QCOMPARE(linesOf(plain.out).size(), 4);
}

// line6 becomes the file's sixth line, after a fifth line whose values are all empty. voltage is
// 12 characters, the width of one column of the parameter line.
void TestExtendedCommandLine::infoNamesTheAberrations_data() {
    QTest::addColumn<QString>("line6");
    QTest::addColumn<QString>("voltage"); // the parameter line's voltage columns
    QTest::addColumn<QStringList>("added");
    // The C21 magnitude is three times the Haider B2 value: 40 nm gives 120 nm, and in a later row
    // 500 nm gives B2 = 166.66666667 nm.
    QTest::newRow("coma by both names, with its Haider magnitude")
        << "B2=40nm@15 Aberrations"
        << "         200" << QStringList{"C21 / B2: 120 nm (B2 = 40 nm) at 15 deg"};
    QTest::newRow("rows in table order, each in its unit")
        << "C56=2mm@30 C34=1.5um@45 Aberrations"
        << "         200" << QStringList{"C34 / A3: 1.5 um at 45 deg", "C56 / A5: 2 mm at 30 deg"};
    QTest::newRow("the worked focus spread")
        << "Cc=2.7mm dE=0.8eV dV=0.07ppm dI=0.1ppm fwhm Aberrations"
        << "         300"
        << QStringList{"focus spread from Cc: Cc 2.7 mm, dE 0.8 eV, dV/V 0.07 ppm, dI/I 0.1 ppm "
                       "(each a FWHM) at 300 kV",
                       "focus spread sigma: 37.597 Angstrom; defocus spread (1/e half-width): "
                       "53.17 Angstrom"};
    // Written as the fields write numbers: 500 / 3 is not 166.66666666666669, 0.1 ppm is not
    // 0.09999999999999999 ppm.
    QTest::newRow("numbers as the fields write them")
        << "C21=500nm Cc=2.7mm dE=0.8eV dV=0.1ppm dI=0.1ppm fwhm Aberrations"
        << "         300"
        << QStringList{"C21 / B2: 500 nm (B2 = 166.66666667 nm) at 0 deg",
                       "focus spread from Cc: Cc 2.7 mm, dE 0.8 eV, dV/V 0.1 ppm, dI/I 0.1 ppm "
                       "(each a FWHM) at 300 kV",
                       "focus spread sigma: 37.61 Angstrom; defocus spread (1/e half-width): "
                       "53.189 Angstrom"};
    // A magnitude of 0 is no aberration, whatever its azimuth.
    QTest::newRow("a row at magnitude 0 is not in use")
        << "C21=0nm@15 C34=1.5um@45 Aberrations"
        << "         200" << QStringList{"C34 / A3: 1.5 um at 45 deg"};
}

// Builds a file from Default.CTF with the voltage replaced and a sixth line added, then checks
// where --info places the added rows.
void TestExtendedCommandLine::infoNamesTheAberrations() {
    QFETCH(QString, line6);
    QFETCH(QString, voltage);
    QFETCH(QStringList, added);
    QFile base(fixture("Default.CTF"));
    QVERIFY(base.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(base.readAll());
    // Overwrites the 12 characters starting 60 characters into the second line, that is the sixth
    // 12-wide column; this is where the data rows' 12-character voltage text goes.
    text.replace(text.indexOf(QLatin1Char('\n')) + 1 + 60, 12, voltage);
    const QString path = m_dir.filePath(QStringLiteral("corrected.CTF"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Appends a fifth line of 60 blanks (five empty columns, read as 0), the flag 0 and "Extras",
    // then line6. This relies on Default.CTF's text ending in a newline.
    file.write((text + QString(60, QLatin1Char(' ')) + QStringLiteral("0 Extras\n") + line6 +
                QLatin1Char('\n'))
                   .toUtf8());
    file.close();
    const Run r = runAberly({QStringLiteral("--info"), path});
    // The error text is compared first, so a refusal message shows up in the failure output rather
    // than only as a wrong exit code.
    QCOMPARE(QString::fromUtf8(r.err), QString());
    QCOMPARE(r.code, 0);
    const QStringList lines = linesOf(r.out);
    // Before the information limit, after the figures of the lens.
    QCOMPARE(lines.size(), 4 + added.size());
    QCOMPARE(lines.mid(3, added.size()), added);
    QVERIFY(lines.last().startsWith(QLatin1String("information limit: ")));
}

void TestExtendedCommandLine::renderDrawsTheCaptionRows() {
    const QString out = m_dir.filePath(QStringLiteral("extended.png"));
    const Run r = runAberly({QStringLiteral("--render"), out, fixture("extended.CTF")});
    QCOMPARE(r.code, 0);
    // The picture is the one Draw makes: four caption rows more, so taller, same width.
    LoadedPlot plot = plotFromCtfFile(fixture("extended.CTF"), QSize(3840, 2160));
    PlotParameters p = plot.p;
    // The expected picture is drawn in process from the same loaded plot, as a first drawing.
    const DrawOutcome drawn = drawGraph(p, Drawing::First, plot.in);
    QVERIFY(!drawn.outOfMemory);
    const QImage written(out);
    QCOMPARE(written.size(), drawn.picture.size());
    // 760 is the width Default.CTF draws at; the four extra caption rows only add height beyond
    // its 345.
    QCOMPARE(written.width(), 760);
    QVERIFY(written.height() > 345);
    // Converted to RGB32 before the comparison, because QImage equality also depends on the
    // format.
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), drawn.picture);
}

void TestExtendedCommandLine::outOfRangeFilesAreRefused_data() {
    QTest::addColumn<QString>("line5");
    QTest::addColumn<QString>("reason");
    // Each line5 lays values out in 12-character columns, in the order W, phase shift, B-factor,
    // astigmatism, azimuth. Only the last column is non-zero, or non-blank, so each row trips
    // exactly one check; 1e999 is beyond the range of a double.
    QTest::newRow("W") << "         1.2"
                       << "the amplitude contrast W is 1.2; it must lie between 0 and 1";
    QTest::newRow("phase shift")
        << "           0        -0.5"
        << "the phase shift is -0.5 deg; it must lie between 0 and 180 deg";
    QTest::newRow("B-factor") << "           0           0         -50"
                              << "the B-factor is -50 Angstrom^2; it must be 0 or more";
    QTest::newRow("astigmatism") << "           0           0           0        -100"
                                 << "the astigmatism is -100 Angstrom; it must be 0 or more";
    QTest::newRow("infinite azimuth")
        << "           0           0           0           0       1e999"
        << "the astigmatism azimuth is not a finite number";
}

void TestExtendedCommandLine::outOfRangeFilesAreRefused() {
    QFETCH(QString, line5);
    QFETCH(QString, reason);
    QFile base(fixture("Default.CTF"));
    QVERIFY(base.open(QIODevice::ReadOnly));
    const QString path = m_dir.filePath(QStringLiteral("bad.CTF"));
    QFile bad(path);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The bad line is appended as the fifth line, after Default.CTF's own four.
    bad.write(base.readAll() + line5.toUtf8() + "\n");
    bad.close();
    // All three output modes must refuse with exit code 1, the same one-line message and no output
    // bytes.
    for (const QStringList& args :
         {QStringList{"--info", path}, QStringList{"--csv", "-", path},
          QStringList{"--render", m_dir.filePath(QStringLiteral("bad.png")), path}}) {
        const Run r = runAberly(args);
        QCOMPARE(r.code, 1);
        QCOMPARE(QString::fromUtf8(r.err),
                 QStringLiteral("aberly: %1: can't be drawn: %2\n").arg(path, reason));
        QCOMPARE(r.out, QByteArray());
    }
    // The refused --render must not leave a picture behind.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bad.png"))));
}

void TestExtendedCommandLine::sameLensInEitherSignConvention_data() {
    QTest::addColumn<QStringList>("options"); // the output file's place is "%1"
    QTest::newRow("--render2d, power spectrum") << QStringList{"--render2d", "%1.png"};
    QTest::newRow("--render2d, CTF") << QStringList{"--render2d", "%1.png", "--signed"};
    QTest::newRow("--csv") << QStringList{"--csv", "%1.csv"};
}

// One astigmatic lens, written with defocus +15000 and the sign "plus" and with -15000 and
// "minus": every output is the same, the 2D view's rings included (A and its azimuth are the
// lens's, not the convention's). --info differs only in the sign of the Scherzer defocus, and
// the plot's caption in that of the defocus: both are written in the file's convention.
void TestExtendedCommandLine::sameLensInEitherSignConvention() {
    QFETCH(QStringList, options);
    QByteArray outputs[2];
    QString paths[2];
    // sign indexes outputs and paths: 0 writes defocus +15000 in the "plus" convention, 1 writes
    // -15000 in the "minus" convention, with the same 3000 Angstrom astigmatism at 30 deg.
    for (int sign : {0, 1}) {
        ParameterForm f = defaultForm();
        f.txtAcc = FormValue::typed(QStringLiteral("300"));
        f.txtDefocV =
            FormValue::typed(sign == 0 ? QStringLiteral("15000") : QStringLiteral("-15000"));
        f.txtDefocS = FormValue::typed(QStringLiteral("0"));
        f.txtAstigAmp = FormValue::typed(QStringLiteral("3000"));
        f.txtAstigAngle = FormValue::typed(QStringLiteral("30"));
        f.defocusSign = sign;
        const CtfSaveResult saved = writeCtfText(f, LineStyles::builtInDefaults());
        QCOMPARE(saved.error, QString());
        paths[sign] = m_dir.filePath(QStringLiteral("lens%1.CTF").arg(sign));
        QFile file(paths[sign]);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(saved.text.toUtf8());
        file.close();
        const QString out = m_dir.filePath(QStringLiteral("out%1").arg(sign));
        QStringList args;
        for (const QString& o : options)
            args << QString(o).replace(QLatin1String("%1"), out);
        const Run r = runAberly(args << paths[sign]);
        QCOMPARE(r.code, 0);
        // args[1] is the output path in every data row, so its suffix (png or csv) names the file
        // that was written.
        QFile written(out + QLatin1Char('.') + QFileInfo(args[1]).suffix());
        QVERIFY(written.open(QIODevice::ReadOnly));
        outputs[sign] = written.readAll();
    }
    QVERIFY(!outputs[0].isEmpty());
    // Byte equality of the whole output file, not a fuzzy comparison.
    QVERIFY(outputs[0] == outputs[1]);

    // The rings are not round: the picture turned by 90 degrees is another one.
    const LoadedPlot plus = plotFromCtfFile(paths[0], QSize(3840, 2160));
    const LoadedPlot minus = plotFromCtfFile(paths[1], QSize(3840, 2160));
    const QImage picture =
        thonPicture(thonInputs(plus.p, plus.in.defocusSign), 64, ThonMode::Power);
    // A picture that changes under a 90-degree turn has rings that are not round, so the equality
    // of the two conventions really tests the astigmatism's azimuth.
    QVERIFY(picture != picture.transformed(QTransform().rotate(90)));
    QCOMPARE(thonPicturePlain(thonInputs(minus.p, minus.in.defocusSign), 64, ThonMode::Power),
             thonPicturePlain(thonInputs(plus.p, plus.in.defocusSign), 64, ThonMode::Power));

    const Run infoPlus = runAberly({QStringLiteral("--info"), paths[0]});
    const Run infoMinus = runAberly({QStringLiteral("--info"), paths[1]});
    QStringList a = linesOf(infoPlus.out);
    QStringList b = linesOf(infoMinus.out);
    QCOMPARE(a.size(), b.size());
    QVERIFY(a.contains(QStringLiteral("astigmatism: 3000 Angstrom at 30 deg")));
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].startsWith(QLatin1String("Scherzer defocus: ")))
            QCOMPARE(b[i], QString(a[i]).insert(18, QLatin1Char('-')));
        else
            QCOMPARE(b[i], a[i]);
    }
}

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestExtendedCommandLine)
#include "tst_extendedcommandline.moc"
