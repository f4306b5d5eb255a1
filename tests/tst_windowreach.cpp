// What a person reaches in graph and picture windows: step rows beside the caption rows they
// step with nothing drawn under a control, windows kept on the screen, Close in picture windows,
// Ctrl+C copying the plot and step buttons that repeat while held.
#include "DialogAnswerer.h"
#include "GraphOverlays.h"
#include "GraphWindow.h"
#include "NumEditField.h"
#include "ParameterWindow.h"
#include "ParameterWindowFixture.h"
#include "PictureWindow.h"
#include "PlotCanvas.h"
#include "PlotLayout.h"
#include "PlotRenderer.h"
#include "ScreenPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace aberly;

using FieldValues = QList<QPair<QString, QString>>;

namespace {

// A step row: its Up and Down buttons and the caption text of the value it steps.
struct StepRowNames {
    // Object name of the Up tool button, looked up with findChild in the graph window; every
    // entry's Up and Down buttons must exist, even for values not in use.
    const char* up;
    const char* down;
    // Matched with startsWith against each caption row, so "Z=" finds only a row that begins "Z="
    // and never the "DZ=" row.
    const char* caption;
};

// Nine step rows; at least five of them must have a caption row in every data row of
// stepRowsBesideTheirCaptionRows.
const StepRowNames kStepRowNames[] = {
    {"BtnUpC3", "BtnDownC3", "Cs="},
    {"BtnUpC5", "BtnDownC5", "C5="},
    {"BtnUpDefocusVal", "BtnDownDefocusVal", "Z="},
    {"BtnUpDefocusSpread", "BtnDownDefocusSpread", "DZ="},
    {"BtnUpBeamConvergence", "BtnDownBeamConvergence", "DQ="},
    {"BtnUpAmpContrast", "BtnDownAmpContrast", "W="},
    {"BtnUpPhaseShift", "BtnDownPhaseShift", "PS="},
    {"BtnUpBfactor", "BtnDownBfactor", "B="},
    {"BtnUpAstigAmp", "BtnDownAstigAmp", "Ast="},
};

// Five field texts that draw puts into the parameter window before Draw; the data rows named
// "extended rows" use them, alone or with other values.
const FieldValues kExtended = {{"txtAmpContrast", "0.07"},
                               {"txtPhaseShift", "90"},
                               {"txtBfactor", "50"},
                               {"txtAstigAmp", "500"},
                               {"txtAstigAngle", "30"}};

// Maps the widget's top-left corner into central's coordinates and keeps its size, so the result
// can be compared with the picture's pixel rectangle and with central->childAt; w must lie inside
// central for mapTo to work.
QRect inWindow(const QWidget* w, const QWidget* central) {
    return QRect(w->mapTo(central, QPoint(0, 0)), w->size());
}

} // namespace

// Each data row gets a fresh parameter window and temporary directory from init and loses them in
// cleanup.
class TestWindowReach : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // QtTest runs each slot once for every row its _data function adds, with init before and
    // cleanup after each row.
    void stepRowsBesideTheirCaptionRows_data();
    void stepRowsBesideTheirCaptionRows();
    void placeKeepsTheFrameOnTheScreen_data();
    void placeKeepsTheFrameOnTheScreen();
    void newWindowCascadesFromTheOpenOnes_data();
    void newWindowCascadesFromTheOpenOnes();
    void cascadeStaysOnTheScreen_data();
    void cascadeStaysOnTheScreen();
    void pictureWindowFitsAndCloses_data();
    void pictureWindowFitsAndCloses();
    void ctrlCCopiesThePlot_data();
    void ctrlCCopiesThePlot();
    void stepButtonsRepeatWhileHeld_data();
    void stepButtonsRepeatWhileHeld();

private:
    // Sets the plot size and the given fields, clicks Draw and returns the graph the window now
    // drives, or null when there is none.
    GraphWindow* draw(QSize plot, const FieldValues& values = {});
    GraphWindow* graph(int n) { return m_main->graphWindow(n); }

    // Filled in by newDefaultParameterWindow in init and handed back to closeParameterWindow in
    // cleanup.
    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestWindowReach::init() {
    // A failure here skips the test function for this row.
    QVERIFY(newDefaultParameterWindow(m_main, m_dir));
}

void TestWindowReach::cleanup() {
    // The count is taken first and checked only after closing, because a failing QVERIFY2 returns
    // at once and the window must be closed either way.
    const int pending = cancelDialogAnswers();
    closeParameterWindow(m_main, m_dir);
    QVERIFY2(pending == 0, "a dialog the test waited for never came");
}

GraphWindow* TestWindowReach::draw(QSize plot, const FieldValues& values) {
    // The fields belong to the parameter window, so it is brought forward again after an earlier
    // graph took the focus.
    m_main->activateWindow();
    control<QLineEdit>(m_main, "txtWidth")->setText(QString::number(plot.width()));
    control<QLineEdit>(m_main, "txtHeight")->setText(QString::number(plot.height()));
    // A name starting with "chk" is a check box, checked only by the text "1"; any other name is a
    // line edit given its text at once, not typed.
    for (const auto& [field, value] : values) {
        // control takes a const char*, so the Latin-1 bytes are kept alive for the body of the
        // loop.
        const QByteArray name = field.toLatin1();
        if (field.startsWith(QLatin1String("chk")))
            control<QCheckBox>(m_main, name.constData())->setChecked(value == QLatin1String("1"));
        else
            control<QLineEdit>(m_main, name.constData())->setText(value);
    }
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    // drivenGraph() of 0 or less means Draw made no graph, and null goes back so the caller's
    // QVERIFY fails.
    GraphWindow* g = m_main->drivenGraph() > 0 ? graph(m_main->drivenGraph()) : nullptr;
    // An inactive graph only gives a warning; the caller still gets it and its checks decide.
    if (g && !QTest::qWaitForWindowActive(g))
        qWarning("graph %d did not become active", g->number());
    return g;
}

void TestWindowReach::stepRowsBesideTheirCaptionRows_data() {
    QTest::addColumn<QSize>("plot"); // 0 x 0: the largest the screen allows
    QTest::addColumn<FieldValues>("values");
    QTest::addColumn<int>("closedOverlays"); // other graphs overlaid and closed
    const QSize smallest = kSmallestPlot;
    const QSize usual(500, 300);
    QTest::newRow("smallest") << smallest << FieldValues{} << 0;
    QTest::newRow("smallest, extended rows") << smallest << kExtended << 0;
    QTest::newRow("smallest, closed overlay") << smallest << FieldValues{} << 1;
    // Two heights one pixel apart, both with the extended rows and a closed overlay.
    QTest::newRow("height 199") << QSize(400, 199) << kExtended << 1;
    QTest::newRow("height 200") << QSize(400, 200) << kExtended << 1;
    QTest::newRow("usual") << usual << FieldValues{} << 0;
    QTest::newRow("usual, extended rows") << usual << kExtended << 0;
    QTest::newRow("usual, astigmatism only")
        << usual << FieldValues{{"txtAstigAmp", "500"}, {"txtAstigAngle", "30"}} << 0;
    QTest::newRow("usual, B-factor and astigmatism")
        << usual << FieldValues{{"txtBfactor", "50"}, {"txtAstigAmp", "500"}} << 0;
    QTest::newRow("usual, closed overlay") << usual << kExtended << 1;
    // More closed overlays than in the rows above: two at the smallest size, five at the usual
    // one.
    QTest::newRow("smallest, legend full of closed overlays") << smallest << FieldValues{} << 2;
    QTest::newRow("usual, legend full of closed overlays") << usual << FieldValues{} << 5;
    QTest::newRow("height 150, three curves and a closed overlay")
        << QSize(400, 150) << FieldValues{{"chkCos", "1"}} << 1;
    QTest::newRow("long beam convergence")
        << usual << FieldValues{{"txtBeam", "0.0100050787"}} << 0;
    // Eleven nines, one column short of the field's twelve.
    QTest::newRow("long defocus") << usual << FieldValues{{"txtDefocV", "99999999999"}} << 0;
    QTest::newRow("long texts, smallest") << smallest
                                          << FieldValues{{"txtDefocV", "-0.0000123456"},
                                                         {"txtBeam", "0.0100050787"},
                                                         {"txtAstigAmp", "123456.789"},
                                                         {"txtAstigAngle", "179.99"}}
                                          << 1;
    // Every field as long as its twelve columns allow: the picture holds the widest caption row.
    const FieldValues longest{
        {"txtDefocV", "99999999999"},      {"txtDefocS", "99999999999"},
        {"txtBeam", "0.0100050787"},       {"txtAstigAmp", "99999999999"},
        {"txtAstigAngle", "179.99999999"}, {"txtBfactor", "99999999999"},
        {"txtPhaseShift", "179.99999999"}, {"txtAmpContrast", "0.0700000001"}};
    QTest::newRow("longest texts, usual") << usual << longest << 0;
    QTest::newRow("longest texts, smallest") << smallest << longest << 0;
    // An empty size, replaced in the test by the largest plot the graph content area allows.
    QTest::newRow("largest") << QSize() << FieldValues{} << 0;
    QTest::newRow("largest, extended rows") << QSize() << kExtended << 1;
    QTest::newRow("largest, longest texts") << QSize() << longest << 0;
    QTest::newRow("largest, long texts") << QSize()
                                         << FieldValues{{"txtDefocV", "99999999999"},
                                                        {"txtBeam", "0.0100050787"},
                                                        {"txtAstigAmp", "123456.789"},
                                                        {"txtAstigAngle", "179.99"}}
                                         << 0;
}

void TestWindowReach::stepRowsBesideTheirCaptionRows() {
    // At every plot size, with short and long captions and the extended rows in use or not:
    // every control of the step panel lies inside the window with nothing of the picture under
    // it, every step row can be clicked, and each lies beside the caption row of its value.
    QFETCH(QSize, plot);
    QFETCH(FieldValues, values);
    QFETCH(int, closedOverlays);
    // QSize() has width and height -1, so isEmpty is true for it.
    if (plot.isEmpty())
        plot = largestPlotSize(m_main->graphContentArea());
    // The overlay sources are drawn first, with default fields at the same size, so the graph
    // under test is the last one drawn.
    QList<GraphWindow*> sources;
    for (int i = 0; i < closedOverlays; ++i)
        sources << draw(plot);
    GraphWindow* g = draw(plot, values);
    QVERIFY(g);
    // Each source is overlaid on g, marked unmodified and closed; processEvents lets each close be
    // handled before the next.
    for (GraphWindow* source : sources) {
        QVERIFY(g->overlays()->addGraph(source));
        source->setModified(false);
        source->close();
        QCoreApplication::processEvents();
    }
    // The cast gives QCOMPARE the same type on both sides as size() returns.
    QCOMPARE(g->drawnOverlays().size(), size_t(closedOverlays));
    for (const PlotOverlay& o : g->drawnOverlays())
        QCOMPARE(o.kind, PlotOverlay::Kind::Closed);
    // The whole window on the screen, its buttons and close box with it.
    QVERIFY(g->screen()->availableGeometry().contains(g->frameGeometry()));
    // The checks below treat a pixel of the picture and a point of the central widget as the same
    // coordinates.
    const PlotParameters& p = g->record();
    const QWidget* central = g->centralWidget();
    const QRect window(QPoint(0, 0), central->size());
    const QImage& picture = g->picture();
    const QFontMetrics fm(plotFont());

    // The caption as drawn: each row's text rectangle and the band of its line.
    QStringList captions;
    QList<QRect> textRects;
    // Row r has its baseline at Data_AreaY of r times the row step: row 2 lies two steps below row
    // 0, all rows starting at Data_AreaX of 0.
    for (int r = 0; r < captionRowCount(p); ++r) {
        const QString text = captionRow(p, r);
        const QPoint baseline(Data_AreaX(p.frame, 0),
                              Data_AreaY(p.frame, float(r * captionRowStep(p.frame))));
        captions << text;
        // boundingRect is relative to a baseline at the origin, its top negative above it, so
        // moving it by the baseline gives the rectangle as drawn.
        textRects << fm.boundingRect(text).translated(baseline);
        QVERIFY2(picture.rect().contains(textRects.last()), qPrintable(text));
    }
    // The band of a text line runs from ascent above its baseline to descent below it: baseline
    // 40, ascent 11, descent 3 gives 29 to 43.
    const auto band = [&](int r) {
        const int baseline = Data_AreaY(p.frame, float(r * captionRowStep(p.frame)));
        return std::pair(baseline - fm.ascent(), baseline + fm.descent());
    };

    const QWidget* panel = g->findChild<QWidget*>(QStringLiteral("PanelBtn"));
    QVERIFY(panel);
    // findChildren searches all descendants, not only direct children.
    const auto controls = panel->findChildren<QWidget*>();
    int checked = 0;
    for (const QWidget* c : controls) {
        // Hidden controls and anything other than a tool button, label or line edit are skipped,
        // such as containers of the panel.
        if (!c->isVisibleTo(g) ||
            !(qobject_cast<const QToolButton*>(c) || qobject_cast<const QLabel*>(c) ||
              qobject_cast<const QLineEdit*>(c)))
            continue;
        ++checked;
        const QRect at = inWindow(c, central);
        // Messages name the control by its object name, or by its text when it has no name.
        const QString what =
            c->objectName().isEmpty() ? c->property("text").toString() : c->objectName();
        QVERIFY2(window.contains(at), qPrintable(what));
        // No control may overlap the drawn text of any caption row.
        for (int r = 0; r < textRects.size(); ++r)
            QVERIFY2(!at.intersects(textRects[r]),
                     qPrintable(what + QLatin1String(" over ") + captions[r]));
        // Nothing drawn under it: caption, legend and notes all stay clear of the panel.
        const QRect under = at.intersected(picture.rect());
        // Every pixel under the control must be exactly white; the first other one fails with its
        // coordinates.
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x)
                QVERIFY2(picture.pixelColor(x, y) == QColor(Qt::white),
                         qPrintable(QStringLiteral("%1 covers a drawn pixel at %2, %3")
                                        .arg(what)
                                        .arg(x)
                                        .arg(y)));
    }
    // The caption row of a step row's value, -1 when the value has none (it is not in use).
    const auto ownRow = [&](const StepRowNames& names) {
        // The last row whose text starts with the caption is kept; -1 stays when none does.
        int own = -1;
        for (int r = 0; r < captions.size(); ++r)
            if (captions[r].startsWith(QLatin1String(names.caption)))
                own = r;
        return own;
    };
    int shownRows = 0;
    for (const StepRowNames& names : kStepRowNames)
        shownRows += ownRow(names) >= 0 ? 1 : 0;
    // At least five step rows must have a caption row in every data row.
    QVERIFY(shownRows >= 5);
    // Three visible controls per shown row plus one: five shown rows need at least 16.
    QVERIFY(checked >= shownRows * 3 + 1);

    // The rectangles of the step rows checked so far, so that no two overlap.
    QList<QRect> rows;
    for (const StepRowNames& names : kStepRowNames) {
        const auto* up = g->findChild<QToolButton*>(QLatin1String(names.up));
        const auto* down = g->findChild<QToolButton*>(QLatin1String(names.down));
        QVERIFY(up && down);
        // A value not in use has no caption row, and its step row is not shown.
        const int own = ownRow(names);
        if (own < 0) {
            QVERIFY2(!up->isVisibleTo(g) && !down->isVisibleTo(g), names.up);
            continue;
        }
        // Reachable: a click on its middle lands on the button itself.
        for (const QToolButton* b : {up, down}) {
            // At least 12 pixels high, so the button can be clicked.
            QVERIFY2(b->height() >= 12, names.up);
            const QPoint middle = inWindow(b, central).center();
            // childAt returns the deepest widget at the point, so anything lying over the button's
            // middle fails this.
            QCOMPARE(central->childAt(middle), b);
        }
        // A step row spans both its buttons.
        const QRect row = inWindow(up, central).united(inWindow(down, central));
        for (const QRect& other : rows)
            QVERIFY2(!row.intersects(other), names.up);
        rows << row;
        // Beside its own caption row.
        const int middle = row.center().y();
        const auto [top, bottom] = band(own);
        QVERIFY2(middle >= top && middle <= bottom,
                 qPrintable(QStringLiteral("%1 at %2, %3 from %4 to %5")
                                .arg(names.up)
                                .arg(middle)
                                .arg(captions[own])
                                .arg(top)
                                .arg(bottom)));
    }
}

void TestWindowReach::placeKeepsTheFrameOnTheScreen_data() {
    // The client corner a window gets in a frame with a 20-pixel title bar and 1-pixel borders.
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    // One 1920 x 1080 screen for the rows that give no other area.
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("fits where it is")
        << QPoint(37, 110) << QSize(760, 370) << screen << QPoint(37, 110);
    // The largest plot's window: the second cascade place would cut off its right edge.
    QTest::newRow("past the right edge")
        << QPoint(37, 110) << QSize(1911, 999) << screen << QPoint(8, 80);
    // Height 800 x width 1500: the third place would put its lower part below the screen.
    QTest::newRow("past the bottom edge")
        << QPoint(67, 140) << QSize(1760, 999) << screen << QPoint(67, 80);
    // The frame cannot fit, so its top-left corner goes to the area's corner: client (1, 20) puts
    // the frame at (0, 0).
    QTest::newRow("larger than the screen: title bar and close box stay on it")
        << QPoint(7, 80) << QSize(3000, 2000) << screen << QPoint(1, 20);
    // Wanted y 10 would put the title bar at -10, above the area's top at 30; y 50 puts it at 30.
    QTest::newRow("above a top panel")
        << QPoint(7, 10) << QSize(300, 200) << QRect(0, 30, 1920, 1050) << QPoint(7, 50);
    // x 1921 puts the left border on the second screen's first column, 1920.
    QTest::newRow("left of a second screen")
        << QPoint(1900, 80) << QSize(300, 200) << QRect(1920, 0, 1280, 1024) << QPoint(1921, 80);
}

void TestWindowReach::placeKeepsTheFrameOnTheScreen() {
    QFETCH(QPoint, wanted);
    QFETCH(QSize, client);
    QFETCH(QRect, available);
    // Borders of 1 pixel and a 20-pixel title bar, as the data rows assume.
    const QMargins frame(1, 20, 1, 1);
    const QPoint placed = clientPlaceInside(wanted, client, frame, available);
    QTEST(placed, "placed");
    // The whole frame around the placed client.
    const QRect outer = QRect(placed, client).marginsAdded(frame);
    // Two columns and 21 rows of frame: only when the whole frame can fit must it all lie inside
    // the area.
    if (client.width() + 2 <= available.width() && client.height() + 21 <= available.height())
        QVERIFY(available.contains(outer));
    // Otherwise at least the frame's top-left corner, where the title bar begins, stays inside.
    QVERIFY(available.contains(outer.topLeft()));
}

void TestWindowReach::newWindowCascadesFromTheOpenOnes_data() {
    // A 600 x 400 window cascading from (100, 100) in steps of 30 on a 1920 x 1080 screen, given
    // the client corners of the windows of its kind already open.
    QTest::addColumn<QPoint>("first");
    // Client corners of windows of the same kind already open; their order does not matter.
    QTest::addColumn<QList<QPoint>>("taken");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("none open") << QPoint(100, 100) << QList<QPoint>() << QPoint(100, 100);
    QTest::newRow("one elsewhere")
        << QPoint(100, 100) << QList<QPoint>{{300, 300}} << QPoint(100, 100);
    QTest::newRow("one there: the next place")
        << QPoint(100, 100) << QList<QPoint>{{100, 100}} << QPoint(130, 130);
    // Both 100 and 130 are taken, so the third place, 160, is given.
    QTest::newRow("two there, in either order")
        << QPoint(100, 100) << QList<QPoint>{{130, 130}, {100, 100}} << QPoint(160, 160);
    // 130 is free, so it is given before 160.
    QTest::newRow("a gap: the first free place")
        << QPoint(100, 100) << QList<QPoint>{{100, 100}, {160, 160}} << QPoint(130, 130);
    // At the bottom right corner every later place folds back onto the first: the cascade runs
    // up and left instead.
    QTest::newRow("folded by the screen's corner")
        << QPoint(1319, 679) << QList<QPoint>{{1319, 679}} << QPoint(1289, 649);
}

void TestWindowReach::newWindowCascadesFromTheOpenOnes() {
    QFETCH(QPoint, first);
    QFETCH(QList<QPoint>, taken);
    const QRect screen(0, 0, 1920, 1080);
    const QMargins frame(1, 20, 1, 1);
    // Each cascade place is moved onto the screen for a 600 x 400 client before it is compared
    // with the taken ones.
    const auto inside = [&](QPoint p) {
        return clientPlaceInside(p, QSize(600, 400), frame, screen);
    };
    const QPoint placed = freeCascadePlace(first, QPoint(30, 30), inside, taken);
    QTEST(placed, "placed");
    // Wherever the cascade lands, the whole frame stays on the screen.
    QVERIFY(screen.contains(QRect(placed, QSize(600, 400)).marginsAdded(frame)));
}

void TestWindowReach::cascadeStaysOnTheScreen_data() {
    QTest::addColumn<QSize>("plot"); // 0 x 0: the largest the screen allows
    QTest::newRow("largest") << QSize();
    QTest::newRow("wide") << QSize(1500, 200);
    QTest::newRow("tall") << QSize(300, 800);
}

void TestWindowReach::cascadeStaysOnTheScreen() {
    // Three cascaded graphs, each on the screen's available area, later ones no further up or
    // left than earlier ones.
    QFETCH(QSize, plot);
    const QSize largest = largestPlotSize(m_main->graphContentArea());
    // boundedTo clips each side on its own, so a wide or tall plot keeps its other side.
    plot = plot.isEmpty() ? largest : plot.boundedTo(largest);
    // Starts at (0, 0), so the first graph can be anywhere on the screen.
    QPoint previous;
    for (int n = 1; n <= 3; ++n) {
        GraphWindow* g = draw(plot);
        QVERIFY(g);
        // Graphs are numbered from 1 in each data row, in the order they are drawn.
        QCOMPARE(g->number(), n);
        const QRect available = g->screen()->availableGeometry();
        QVERIFY2(available.contains(g->frameGeometry()),
                 qPrintable(QStringLiteral("graph %1 at %2, %3, %4 x %5")
                                .arg(n)
                                .arg(g->frameGeometry().x())
                                .arg(g->frameGeometry().y())
                                .arg(g->frameGeometry().width())
                                .arg(g->frameGeometry().height())));
        // Each graph is no further up or left than the one before.
        QVERIFY(g->pos().x() >= previous.x() && g->pos().y() >= previous.y());
        previous = g->pos();
    }
}

void TestWindowReach::pictureWindowFitsAndCloses_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("closeBy");
    QTest::newRow("small, File Close") << QSize(50, 30) << "menu";
    QTest::newRow("larger than the screen, Ctrl+W") << QSize(3000, 2000) << "keys";
    QTest::newRow("taller than the screen, File Close") << QSize(300, 5000) << "menu";
}

void TestWindowReach::pictureWindowFitsAndCloses() {
    QFETCH(QSize, picture);
    QFETCH(QString, closeBy);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = m_dir->filePath(QStringLiteral("picture.png"));
    // save picks PNG from the file's suffix.
    QVERIFY(image.save(path));
    // QPointer turns null if the window is deleted, so the final check holds whether Close hides
    // or deletes it.
    QPointer<PictureWindow> w = PictureWindow::LoadImage(m_main, path, m_dir->path());
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect available = w->screen()->availableGeometry();
    QVERIFY(available.contains(w->frameGeometry()));
    // The whole picture can be seen: at its size, or by scrolling where it is larger.
    const QSize shown = w->scrollArea()->viewport()->size();
    QScrollBar* across = w->scrollArea()->horizontalScrollBar();
    QScrollBar* down = w->scrollArea()->verticalScrollBar();
    // Viewport plus the scroll bar's range covers the picture: a picture that fits has range 0, so
    // its viewport is exactly its size.
    QCOMPARE(shown.width() + across->maximum(), picture.width());
    QCOMPARE(shown.height() + down->maximum(), picture.height());
    QVERIFY(AppMenu::findItem(w, QStringLiteral("FileClose"))->isEnabled());
    // A window shortcut is only matched in the active window.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    if (closeBy == QLatin1String("keys"))
        QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+W")));
    else
        AppMenu::findItem(w, QStringLiteral("FileClose"))->trigger();
    // Closing goes through the event loop, so this check retries until it holds or times out.
    QTRY_VERIFY(!w || !w->isVisible());
}

void TestWindowReach::ctrlCCopiesThePlot_data() {
    QTest::addColumn<QString>("focus");   // the step field given the focus, or none
    QTest::addColumn<bool>("selectText"); // its text selected
    QTest::addColumn<bool>("plotCopied"); // else the field's text is
    QTest::newRow("as the window opens") << QString() << false << true;
    QTest::newRow("step field, nothing selected") << "txtStepC3" << false << true;
    QTest::newRow("step field, its text selected") << "txtStepDefocV" << true << false;
}

void TestWindowReach::ctrlCCopiesThePlot() {
    QFETCH(QString, focus);
    QFETCH(bool, selectText);
    QFETCH(bool, plotCopied);
    GraphWindow* g = draw(QSize(500, 300));
    QVERIFY(g);
    if (focus.isEmpty()) {
        // As the window opens the focus is on the plot canvas.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(g->canvas()));
    } else {
        auto* field = control<NumEditField>(g, focus.toLatin1().constData());
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(3, 5)); // as a person puts it there
        if (selectText)
            field->selectAll();
        // The focus change arrives through the event loop, so this comparison retries.
        QTRY_COMPARE(QApplication::focusWidget(), field);
    }
    // As the keyboard sends it: through the window system, with the control character.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::sendKeyEvent(QTest::Click, g->windowHandle(), Qt::Key_C, QString(QChar(3)),
                        Qt::ControlModifier);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (plotCopied) {
        // The clipboard holds exactly the graph's picture.
        QCOMPARE(clipboard->image(), g->picture());
    } else {
        // Only the field's text is copied, not the plot.
        QCOMPARE(clipboard->text(), control<NumEditField>(g, focus.toLatin1().constData())->text());
    }
}

void TestWindowReach::stepButtonsRepeatWhileHeld_data() {
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    // Released at once: exactly one step.
    QTest::newRow("a click is one step") << 0 << 1 << 1;
    // Held for 1200 ms: at least 4 steps and at most 1000.
    QTest::newRow("held, it repeats") << 1200 << 4 << 1000;
}

void TestWindowReach::stepButtonsRepeatWhileHeld() {
    QFETCH(int, holdMs);
    QFETCH(int, fewest);
    QFETCH(int, most);
    GraphWindow* g = draw(QSize(300, 200));
    QVERIFY(g);
    // Counts the steps the graph signals.
    QSignalSpy steps(g, &GraphWindow::stepped);
    auto* up = control<QToolButton>(g, "BtnUpDefocusVal");
    const double before = g->record().defocus;
    QTest::mousePress(up, Qt::LeftButton);
    QTest::qWait(holdMs);
    QTest::mouseRelease(up, Qt::LeftButton);
    // Delivers events still pending after the release before the steps are counted.
    QCoreApplication::processEvents();
    QVERIFY2(steps.size() >= fewest && steps.size() <= most,
             qPrintable(QString::number(steps.size())));
    // Each step adds exactly 1 to the defocus: 4 steps from 700 end at 704.
    QCOMPARE(g->record().defocus, before + double(steps.size()));
}

// Creates the application and runs every test slot with its data rows.
QTEST_MAIN(TestWindowReach)
#include "tst_windowreach.moc"
