// Picture export: format by extension, every writer reading back, and failures that write
// nothing and report false.
#include "DialogAnswerer.h"
#include "ExportPicture.h"
#include "ImageCompare.h"
#include "PictureExport.h"
#include "PlotFromFile.h"
#include "TestData.h"

#include <QImageReader>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

#include <unistd.h>

using namespace aberly;

namespace {

// Stand-ins for a graph's drawing and sample writers: they write a marker.
QHash<QString, ExtraWriter> markerWriters() {
    QHash<QString, ExtraWriter> writers;
    for (const char* ext : {".svg", ".pdf", ".csv"}) {
        const QByteArray marker = QByteArray("written as ") + ext;
        // Each lambda captures its own marker by value, so the ".svg" writer writes "written as
        // .svg" even after the loop has moved on. An empty returned string means success, and any
        // text is the failure message.
        writers.insert(QLatin1String(ext), [marker](const QString& path) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return QStringLiteral("can't write");
            f.write(marker);
            return QString();
        });
    }
    return writers;
}

// A plot as Draw makes it, its curves in colours no fixed palette holds.
QImage colouredPlot() {
    QFile f(QStringLiteral(ABERLY_TEST_DATA "/Default.CTF"));
    // Any failure to read or to parse gives a null QImage, which gifKeepsTheColours rejects with
    // its isNull check before anything else.
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    // Splitting on '\n' keeps line indices, so index 1 and 2 are the second and third lines of the
    // file. The edits below assume the file has at least three lines.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    lines[1].replace(96, 5, QStringLiteral("11111")); // every curve
    lines[2] = QStringLiteral("00120 1193046 6636321 2109605 Options");
    // Parses the edited text as if it came from a file named c.CTF, laid out for a 1920 x 1080
    // screen.
    const LoadedPlot plot =
        plotFromCtfText(lines.join(QLatin1Char('\n')), QStringLiteral("c.CTF"), QSize(1920, 1080));
    PlotParameters p = plot.p;
    if (!plot.error.isEmpty())
        return QImage();
    // Only the rendered picture of drawGraph's result is kept.
    return drawGraph(p, Drawing::First, plot.in).picture;
}

// Counts distinct pixel values by putting every pixel into a set. For example, a white image with
// one red line gives 2.
int colourCount(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

class TestPictureExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void extension_data();
    void extension();
    void writesEachFormat_data();
    void writesEachFormat();
    void gifKeepsTheColours_data();
    void gifKeepsTheColours();
    void refusedNamesWriteNothing_data();
    void refusedNamesWriteNothing();
    void folderThatCantBeWrittenIsSaid_data();
    void folderThatCantBeWrittenIsSaid();
    void refusalNamesEveryTypeThatSaves();
    void offeredNameSaves_data();
    void offeredNameSaves();
    void everyOfferedTypeSaves_data();
    void everyOfferedTypeSaves();
    void typedNameSaves_data();
    void typedNameSaves();
    void dialogAsksBeforeReplacing();
    void replacingWritesANewFile();
    void failedReplaceKeepsTheOldFile();

private:
    // Built once in initTestCase and shared by most writer tests: white 120 x 80 with a red band
    // on rows 38 to 42.
    QImage m_picture;
    // Files written by the test functions stay here until the test object is destroyed, so later
    // functions share the folder with earlier ones.
    QTemporaryDir m_dir;
};

void TestPictureExport::initTestCase() {
    // Format_RGB32 carries no alpha, so pixels read back compare as opaque qRgb values.
    m_picture = QImage(120, 80, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    for (int y = 38; y <= 42; ++y) // thick enough to survive JPEG's colour subsampling
        for (int x = 0; x < 120; ++x)
            m_picture.setPixelColor(x, y, QColor(255, 0, 0));
    // A failing check in initTestCase stops the whole run, so no test function writes into an
    // invalid folder.
    QVERIFY(m_dir.isValid());
}

// Each row pairs a file name with the extension GetExtension must return and the value
// GetPictureFormatsWithExtension must return for it. "two dots" shows that only the last dot
// counts, and "upper TIFF" that the case is kept. Unknown or missing extensions expect 0.
void TestPictureExport::extension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("code");
    QTest::newRow("two dots") << "a.b.png"
                              << ".png" << 150;
    QTest::newRow("jpeg") << "plot.jpeg"
                          << ".jpeg" << 151;
    QTest::newRow("upper TIFF") << "plot.TIFF"
                                << ".TIFF" << 403;
    QTest::newRow("bmp") << "plot.bmp"
                         << ".bmp" << 350;
    QTest::newRow("gif") << "plot.gif"
                         << ".gif" << 402;
    QTest::newRow("wmf") << "plot.wmf"
                         << ".wmf" << 300;
    QTest::newRow("pct") << "plot.pct"
                         << ".pct" << 0;
    QTest::newRow("none") << "plot"
                          << "" << 0;
}

void TestPictureExport::extension() {
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(GetExtension(name), extension);
    // QTEST reads the expected value from the "code" column by name, so that column needs no
    // QFETCH.
    QTEST(GetPictureFormatsWithExtension(extension), "code");
}

// Each name is paired with the format QImageReader must report for the written file, so jpg and
// jpeg must both give jpeg, and tif and TIFF must both give tiff.
void TestPictureExport::writesEachFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "p.png" << QByteArray("png");
    QTest::newRow("jpg") << "p.jpg" << QByteArray("jpeg");
    QTest::newRow("jpeg") << "p.jpeg" << QByteArray("jpeg");
    QTest::newRow("tif") << "p.tif" << QByteArray("tiff");
    QTest::newRow("TIFF") << "p.TIFF" << QByteArray("tiff");
    QTest::newRow("bmp") << "p.bmp" << QByteArray("bmp");
    QTest::newRow("gif") << "p.gif" << QByteArray("gif");
}

void TestPictureExport::writesEachFormat() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString path = m_dir.filePath(name);
    // An empty string from exportPictureTo means the write succeeded.
    QCOMPARE(exportPictureTo(m_picture, path), QString());
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage back = reader.read();
    QCOMPARE(back.size(), m_picture.size());
    // The point (60, 40) lies in the middle of the red band and (60, 10) in the white ground. The
    // thresholds allow for lossy JPEG rounding instead of demanding exact colours.
    const QColor line = back.pixelColor(60, 40);
    QVERIFY(line.red() > 200 && line.green() < 80);
    QVERIFY(back.pixelColor(60, 10).lightness() > 200);
}

// Each row gives a picture, its exact number of distinct colours, and the colours that must come
// back exactly when that number exceeds 256.
void TestPictureExport::gifKeepsTheColours_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("colours");
    QTest::addColumn<QList<QRgb>>("drawn"); // with more than 256 colours, these stay exact
    // Few colours, none of them a web palette's, in bands that show which way is up.
    QImage bands(90, 60, QImage::Format_RGB32);
    bands.fill(Qt::white);
    // Shade i fills rows 5+12i to 9+12i and columns 3i to 89-7i. For i=3 that is rows 41 to 45 and
    // x 9 to 68, so a flipped or mirrored read-back fails pixel by pixel. White plus four shades
    // gives the count of 5.
    const QRgb shades[] = {qRgb(0x12, 0x34, 0x56), qRgb(0x65, 0x43, 0x21), qRgb(0x0a, 0x0b, 0x0c),
                           qRgb(0xfe, 0xfd, 0xfc)};
    for (int i = 0; i < 4; ++i)
        for (int y = 5 + 12 * i; y < 10 + 12 * i; ++y)
            for (int x = 3 * i; x < 90 - 7 * i; ++x)
                bands.setPixel(x, y, shades[i]);
    QTest::newRow("few colours") << bands << 5 << QList<QRgb>();
    QImage all(256, 3, QImage::Format_RGB32); // exactly 256
    // Red runs 0 to 255 across the columns, so each column has its own colour and the three
    // identical rows hold exactly 256.
    for (int x = 0; x < 256; ++x) {
        all.setPixel(x, 0, qRgb(x, 255 - x, (x * 7) % 256));
        all.setPixel(x, 1, qRgb(x, 255 - x, (x * 7) % 256));
        all.setPixel(x, 2, qRgb(x, 255 - x, (x * 7) % 256));
    }
    QTest::newRow("256 colours") << all << 256 << QList<QRgb>();
    // The count is measured here from the same picture, so the count check in the test function
    // holds by construction. Which branch runs depends on how many colours the drawn plot has.
    const QImage plot = colouredPlot();
    QTest::newRow("plot with antialiased curves")
        << plot << colourCount(plot)
        << QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0x56, 0x34, 0x12),
                       qRgb(0x21, 0x43, 0x65), qRgb(0xa5, 0x30, 0x20)};
    // A short line sample in a colour rarer than each of 300 blends scattered around it.
    QImage sample(300, 60, QImage::Format_RGB32);
    sample.fill(Qt::white);
    // 12000 writes place each value of i mod 300 forty times at x = 7i mod 300, spread over three
    // row bands 20 apart. Red follows (i mod 300) * 255 / 299, with green 128 and blue 200.
    for (int i = 0; i < 300 * 40; ++i)
        sample.setPixel((i * 7) % 300, (i / 300 + (i % 3) * 20) % 60,
                        qRgb((i % 300) * 255 / 299, 128, 200));
    // The ten-pixel line, x 100 to 109 on row 30, is drawn after the scatter, so no blend
    // overwrites it.
    for (int x = 100; x < 110; ++x)
        sample.setPixel(x, 30, qRgb(0x12, 0x34, 0x56));
    QTest::newRow("rare drawn colour")
        << sample << colourCount(sample) << QList<QRgb>{qRgb(0x12, 0x34, 0x56)};
}

void TestPictureExport::gifKeepsTheColours() {
    QFETCH(QImage, picture);
    QFETCH(int, colours);
    QFETCH(QList<QRgb>, drawn);
    QVERIFY(!picture.isNull());
    QCOMPARE(colourCount(picture), colours);
    const QString path = m_dir.filePath(QStringLiteral("colours.gif"));
    QCOMPARE(exportPictureTo(picture, path), QString());
    // GIF can come back as an indexed image; converting to RGB32 makes pixel() return the same
    // opaque qRgb form as the original.
    const QImage back = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(back.size(), picture.size());
    // With at most 256 colours every colour fits in one palette, so every pixel must come back
    // identical.
    if (colours <= 256) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(back.pixel(x, y), picture.pixel(x, y));
        return;
    }
    // More than 256: the drawn colours (curves, grid, texts, ground) stay exact, and the
    // antialiased edges take colours close to their own.
    QHash<QRgb, int> exact;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (drawn.contains(c)) {
                ++exact[c];
                QCOMPARE(back.pixel(x, y), c);
            } else {
                // Any other pixel may move, but by at most 48 in ImageCompare's colour distance.
                // The message names the old colour, the new colour and the position.
                QVERIFY2(ImageCompare::colourDistance(back.pixel(x, y), c) <= 48,
                         qPrintable(QStringLiteral("%1 became %2 at %3,%4")
                                        .arg(QColor(c).name(), QColor(back.pixel(x, y)).name())
                                        .arg(x)
                                        .arg(y)));
            }
        }
    }
    for (QRgb c : drawn) // each of them is really in the picture
        QVERIFY2(exact.value(c) > 0, qPrintable(QColor(c).name()));
}

// Every name here must be refused by exportPictureTo, which must leave no file behind.
void TestPictureExport::refusedNamesWriteNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inDialogToo"); // the dialog completes a name without an extension
    QTest::newRow("pct") << "p.pct" << true;
    QTest::newRow("wmf") << "p.wmf" << true;
    QTest::newRow("emf") << "p.emf" << true;
    QTest::newRow("no extension") << "p" << false;
    // Relative to m_dir, so none of these folders exists.
    QTest::newRow("missing folder") << "no/such/folder/p.png" << true;
    // Kinds of file no picture writer takes: refused, not written as p.svg.png.
    QTest::newRow("svg") << "p.svg" << true;
    QTest::newRow("pdf") << "p.pdf" << true;
    QTest::newRow("webp") << "p.webp" << true;
}

void TestPictureExport::refusedNamesWriteNothing() {
    QFETCH(QString, name);
    QFETCH(bool, inDialogToo);
    const QString path = m_dir.filePath(name);
    // A non-empty message is the refusal, and the path must still not exist afterwards.
    QVERIFY(!exportPictureTo(m_picture, path).isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    if (!inDialogToo)
        return;
    // Through the dialog the same failure shows a message and reports false.
    QString said;
    // The callback selects the refused path, accepts, and answers the message box with OK, copying
    // its text into said.
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        d->selectFile(path);
        static_cast<QDialog*>(d)->accept();
        answerMessage(QStringLiteral("OK"), &said);
    });
    // The parent is nullptr, and false is the reported failure.
    QVERIFY(!ExportPicture(nullptr, m_picture, QStringLiteral("plot"), m_dir.path()));
    QVERIFY(!said.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".png"))); // nor under another name
}

void TestPictureExport::folderThatCantBeWrittenIsSaid_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("said");
    // Relative paths are resolved under m_dir, and so is the folder the message is expected to
    // name.
    QTest::newRow("no such folder") << "no/such/p.png"
                                    << "no/such"
                                    << "there is no folder";
    // /proc takes no new files, whoever asks; the system calls that "No such file or directory".
    QTest::newRow("a folder that takes no files") << "/proc/zem2.png"
                                                  << "/proc"
                                                  << "can't be written to";
}

void TestPictureExport::folderThatCantBeWrittenIsSaid() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, said);
    // Absolute rows are skipped where their folder is absent, so the /proc row only runs where
    // /proc exists.
    if (path.startsWith(QLatin1Char('/')) && !QFileInfo(folder).isDir())
        QSKIP("no such folder on this system");
    // absoluteFilePath leaves an absolute path such as /proc/zem2.png unchanged and anchors
    // relative ones in m_dir.
    const QString full = QDir(m_dir.path()).absoluteFilePath(path);
    const QString message = exportPictureTo(m_picture, full);
    QVERIFY2(message.contains(said), qPrintable(message));
    // The message must name the absolute folder with native separators, and must not pass on the
    // system's own "No such file" text.
    QVERIFY2(
        message.contains(QDir::toNativeSeparators(QDir(m_dir.path()).absoluteFilePath(folder))),
        qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("No such file")), qPrintable(message));
    QVERIFY(!QFileInfo::exists(full));
}

void TestPictureExport::refusalNamesEveryTypeThatSaves() {
    // The extra writers add .svg, .pdf and .csv to the picture formats, so the refusal must list
    // them as well.
    const QHash<QString, ExtraWriter> extras = markerWriters();
    const QString said =
        exportPictureTo(m_picture, m_dir.filePath(QStringLiteral("r.pct")), extras);
    QStringList named;
    // Collects every lowercase dot-extension in the message. All eight expected ones must appear,
    // and every one found must then really save.
    const QRegularExpression extension(QStringLiteral("\\.[a-z]+"));
    for (auto it = extension.globalMatch(said); it.hasNext();)
        named << it.next().captured();
    for (const char* ext : {".png", ".jpg", ".tif", ".bmp", ".gif", ".svg", ".pdf", ".csv"})
        QVERIFY2(named.contains(QLatin1String(ext)), qPrintable(said));
    for (const QString& ext : named) { // and each one named does save
        const QString path = m_dir.filePath(QStringLiteral("named") + ext);
        // Saved with the same extra writers, so the non-picture extensions go through the marker
        // writers.
        QCOMPARE(exportPictureTo(m_picture, path, extras), QString());
        QVERIFY(QFileInfo(path).size() > 0);
    }
}

// suggested is the name passed to ExportPicture, and offered is the file name the dialog must
// preselect. Names whose last dot starts no picture extension get .png appended, while picture
// extensions are kept with their case.
void TestPictureExport::offeredNameSaves_data() {
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("graph title") << "Default_500A"
                                 << "Default_500A.png" << QByteArray("png");
    QTest::newRow("dot in the defocus") << "Default_12.5A"
                                        << "Default_12.5A.png" << QByteArray("png");
    QTest::newRow("dots in the file name") << "my.data_12.5A"
                                           << "my.data_12.5A.png" << QByteArray("png");
    QTest::newRow("dot and blank") << "sample.CTF 1"
                                   << "sample.CTF 1.png" << QByteArray("png");
    QTest::newRow("picture extension") << "plot.jpg"
                                       << "plot.jpg" << QByteArray("jpeg");
    QTest::newRow("upper case") << "plot.TIFF"
                                << "plot.TIFF" << QByteArray("tiff");
}

void TestPictureExport::offeredNameSaves() {
    QFETCH(QString, suggested);
    QFETCH(QString, offered);
    QString shown;
    QString filter;
    // A rejected dialog makes ExportPicture return false, so a wrong preselected name fails both
    // the QVERIFY and the name comparison below.
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        shown = d->selectedFiles().value(0);
        filter = d->selectedNameFilter();
        if (QFileInfo(shown).fileName() != offered)
            d->reject(); // a name that would not save: the comparison below tells
        else
            static_cast<QDialog*>(d)->accept(); // as offered
    });
    QVERIFY(ExportPicture(nullptr, m_picture, suggested, m_dir.path()));
    QCOMPARE(QFileInfo(shown).fileName(), offered);
    // The preselected filter is PNG in every row, even when the name keeps a jpg or TIFF
    // extension.
    QVERIFY(filter.startsWith(QLatin1String("PNG")));
    QImageReader back(m_dir.filePath(offered));
    QTEST(back.format(), "format");
    QCOMPARE(back.read().size(), m_picture.size());
    answerFileDialog(QString()); // cancelled
    QVERIFY(!ExportPicture(nullptr, m_picture, suggested, m_dir.path()));
}

// Each row names a filter label and the file expected when the typed name typed.5A carries no
// known extension, which is then completed with the chosen filter's extension.
void TestPictureExport::everyOfferedTypeSaves_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format"); // a picture's; empty for the extra writers
    QTest::newRow("PNG") << "PNG"
                         << "typed.5A.png" << QByteArray("png");
    QTest::newRow("JPEG") << "JPEG"
                          << "typed.5A.jpg" << QByteArray("jpeg");
    QTest::newRow("TIFF") << "TIFF"
                          << "typed.5A.tif" << QByteArray("tiff");
    QTest::newRow("SVG") << "SVG"
                         << "typed.5A.svg" << QByteArray();
    QTest::newRow("PDF") << "PDF"
                         << "typed.5A.pdf" << QByteArray();
    QTest::newRow("CSV") << "Comma Separated Values File"
                         << "typed.5A.csv" << QByteArray();
}

void TestPictureExport::everyOfferedTypeSaves() {
    QFETCH(QString, type);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    // A fresh folder for each row, so files from other rows or from m_dir cannot satisfy the
    // check.
    QTemporaryDir dir;
    QStringList offered;
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        offered = d->nameFilters();
        // Matching on the label plus " (" selects the filter whose label is exactly the given
        // type.
        for (const QString& f : offered) {
            if (f.startsWith(type + QStringLiteral(" (")))
                d->selectNameFilter(f);
        }
        d->selectFile(QStringLiteral("typed.5A")); // no extension a writer knows
        static_cast<QDialog*>(d)->accept();
        // If the name was not completed to the expected file, a refusal message follows. Answering
        // it keeps the run from stalling, and the checks below then fail the row.
        if (!d->selectedFiles().value(0).endsWith(written))
            answerMessage(QStringLiteral("OK")); // the refusal that follows
    });
    QVERIFY(ExportPicture(nullptr, m_picture, QStringLiteral("plot"), dir.path(), markerWriters()));
    // offered is filled inside the callback, so this count describes what the dialog listed.
    QCOMPARE(offered.size(), 6); // PNG, JPEG, TIFF, SVG, PDF, CSV: each of them saves
    const QString path = dir.filePath(written);
    // Files from the extra writers are recognised by their marker, and pictures by the format
    // QImageReader reports.
    if (format.isEmpty())
        QVERIFY(fileBytes(path).startsWith("written as"));
    else
        QCOMPARE(QImageReader(path).format(), format);
}

// typed is keyed into the name field with the filter named by type selected, and written is the
// file expected. A name without a picture extension gets the filter's extension, while a known one
// such as .gif is kept even with PNG chosen.
void TestPictureExport::typedNameSaves_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "plot"
                                  << "PNG"
                                  << "plot.png";
    QTest::newRow("dots in the name") << "my.data_12.5A"
                                      << "PNG"
                                      << "my.data_12.5A.png";
    QTest::newRow("JPEG chosen") << "plot"
                                 << "JPEG"
                                 << "plot.jpg";
    QTest::newRow("known extension kept") << "plot.gif"
                                          << "PNG"
                                          << "plot.gif";
    QTest::newRow("upper case kept") << "plot.TIFF"
                                     << "PNG"
                                     << "plot.TIFF";
}

void TestPictureExport::typedNameSaves() {
    // Typed as a person types: into the name field, which has the focus, then Return.
    QFETCH(QString, typed);
    QFETCH(QString, type);
    QFETCH(QString, written);
    QTemporaryDir dir;
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        for (const QString& f : d->nameFilters()) {
            if (f.startsWith(type + QStringLiteral(" (")))
                d->selectNameFilter(f);
        }
        // fileNameEdit is the object name of the name field in Qt's own file dialog. The QVERIFY
        // ends the callback if no such field is found.
        auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        d->activateWindow();
        field->setFocus();
        // QTRY_VERIFY keeps polling until it times out, because focus arrives through the event
        // loop after activateWindow.
        QTRY_VERIFY(field->hasFocus());
        // Selecting everything makes the keystrokes replace the offered name instead of adding to
        // it.
        field->selectAll();
        QTest::keyClicks(field, typed);
        answerMessage(QStringLiteral("OK")); // a refusal, if one comes
        QTest::keyClick(field, Qt::Key_Return);
    });
    QVERIFY(ExportPicture(nullptr, m_picture, QStringLiteral("offered"), dir.path()));
    // On failure the message lists the files that were actually written.
    QVERIFY2(QFileInfo(dir.filePath(written)).size() > 0,
             qPrintable(QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char(' '))));
}

void TestPictureExport::dialogAsksBeforeReplacing() {
    const QString path = m_dir.filePath(QStringLiteral("existing.png"));
    // A three-byte non-image file sits at the chosen path, so the dialog must ask before replacing
    // it.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QString asked;
    bool stayedOpen = false;
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        d->selectFile(path);
        // The first answer is No and captures the question. The dialog must still be visible after
        // accept, and only then does Yes with a second accept let the save go through.
        answerMessage(QStringLiteral("No"), &asked);
        static_cast<QDialog*>(d)->accept(); // asks; No keeps the dialog open
        stayedOpen = d->isVisible();
        if (!stayedOpen)
            return;
        answerMessage(QStringLiteral("Yes"));
        static_cast<QDialog*>(d)->accept();
    });
    QVERIFY(ExportPicture(nullptr, m_picture, QStringLiteral("existing"), m_dir.path()));
    QVERIFY(stayedOpen);
    QVERIFY2(asked.contains(QLatin1String("existing.png")) &&
                 asked.contains(QLatin1String("already exists")),
             qPrintable(asked));
    // After Yes, the old bytes have been replaced by a real PNG.
    QCOMPARE(QImageReader(path).format(), QByteArray("png"));
}

void TestPictureExport::replacingWritesANewFile() {
    // Written into the old file, a save that fails part way would leave it damaged; written
    // beside it and put in its place, another name of the old file keeps the old bytes.
    const QHash<QString, ExtraWriter> none;
    // Each format is checked separately, with the same old contents and a hard link each time.
    for (const char* name : {"linked.png", "linked.gif", "linked.jpg", "linked.bmp"}) {
        const QString path = m_dir.filePath(QLatin1String(name));
        const QString second = path + QStringLiteral(".second");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // ::link gives the same file a second name. If the export wrote into the existing file,
        // the bytes under that second name would change too.
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()),
                 0);
        // An empty writer table, so only the picture writers take part.
        QCOMPARE(exportPictureTo(m_picture, path, none), QString());
        QCOMPARE(fileBytes(second), QByteArray("old"));
        QVERIFY2(!QImage(path).isNull(), name);
    }
}

void TestPictureExport::failedReplaceKeepsTheOldFile() {
    const QString path = m_dir.filePath(QStringLiteral("keep.png"));
    QVERIFY(exportPictureTo(m_picture, path).isEmpty());
    // A snapshot of the valid PNG just written, taken before the failing attempt.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The file already exists when this export fails, so the comparison below shows that its bytes
    // were not touched.
    QVERIFY(!exportPictureTo(QImage(), path).isEmpty()); // nothing to write
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// QTEST_MAIN creates a full application object, which the file dialog tests need.
QTEST_MAIN(TestPictureExport)
#include "tst_pictureexport.moc"
