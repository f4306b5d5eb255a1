// Picture export: format by extension, every writer reading back, and failures that write
// nothing and report false.
#include "DialogAnswerer.h"
#include "ExportPicture.h"
#include "PictureExport.h"

#include <QImageReader>
#include <QtTest>

class TestPictureExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void extension_data();
    void extension();
    void writesEachFormat_data();
    void writesEachFormat();
    void refusedNamesWriteNothing_data();
    void refusedNamesWriteNothing();
    void dialogSuggestsPngAndReportsTheResult();
    void failedReplaceKeepsTheOldFile();

private:
    QImage m_picture;
    QTemporaryDir m_dir;
};

void TestPictureExport::initTestCase() {
    m_picture = QImage(120, 80, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    for (int y = 38; y <= 42; ++y) // thick enough to survive JPEG's colour subsampling
        for (int x = 0; x < 120; ++x)
            m_picture.setPixelColor(x, y, QColor(255, 0, 0));
    QVERIFY(m_dir.isValid());
}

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
    QTEST(GetPictureFormatsWithExtension(extension), "code");
}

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
    QCOMPARE(exportPictureTo(m_picture, path), QString());
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage back = reader.read();
    QCOMPARE(back.size(), m_picture.size());
    const QColor line = back.pixelColor(60, 40);
    QVERIFY(line.red() > 200 && line.green() < 80);
    QVERIFY(back.pixelColor(60, 10).lightness() > 200);
}

void TestPictureExport::refusedNamesWriteNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("pct") << "p.pct";
    QTest::newRow("wmf") << "p.wmf";
    QTest::newRow("emf") << "p.emf";
    QTest::newRow("no extension") << "p";
    QTest::newRow("missing folder") << "no/such/folder/p.png";
}

void TestPictureExport::refusedNamesWriteNothing() {
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    QVERIFY(!exportPictureTo(m_picture, path).isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    // Through the dialog the same failure shows a message and reports false.
    QString said;
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        d->selectFile(path);
        static_cast<QDialog*>(d)->accept();
        answerMessage(QStringLiteral("OK"), &said);
    });
    QVERIFY(!ExportPicture(nullptr, m_picture, QStringLiteral("plot"), m_dir.path()));
    QVERIFY(!said.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

void TestPictureExport::dialogSuggestsPngAndReportsTheResult() {
    QString suggested;
    QStringList filters;
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        filters = d->nameFilters();
        suggested = d->selectedFiles().value(0);
        static_cast<QDialog*>(d)->accept();
    });
    QVERIFY(ExportPicture(nullptr, m_picture, QStringLiteral("Default_500A"), m_dir.path()));
    QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("Default_500A.png"));
    QCOMPARE(QImageReader(m_dir.filePath(QStringLiteral("Default_500A.png"))).format(),
             QByteArray("png"));
    QCOMPARE(filters.size(), 4);
    QVERIFY(filters[0].startsWith(QLatin1String("PNG")) &&
            filters[3].startsWith(QLatin1String("PICT")));

    answerFileDialog(QString()); // cancelled
    QVERIFY(!ExportPicture(nullptr, m_picture, QStringLiteral("sample.CTF 1"), m_dir.path()));
}

void TestPictureExport::failedReplaceKeepsTheOldFile() {
    const QString path = m_dir.filePath(QStringLiteral("keep.png"));
    QVERIFY(exportPictureTo(m_picture, path).isEmpty());
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY(!exportPictureTo(QImage(), path).isEmpty()); // nothing to write
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

QTEST_MAIN(TestPictureExport)
#include "tst_pictureexport.moc"
