// Graph windows overlaying one another and measured data, driven as a user would: the View menu,
// live following of steps and redraws, closing sources in any order with renumbering, units,
// data files good and bad, and the outputs that carry the overlays.
#include "AppMenu.h"
#include "DialogAnswerer.h"
#include "GraphOverlays.h"
#include "GraphWindow.h"
#include "NumEditField.h"
#include "OwnSeries.h"
#include "ParameterWindow.h"
#include "ParameterWindowFixture.h"
#include "PlotCanvas.h"
#include "PlotLayout.h"
#include "TestData.h"
#include "TextFormat.h"

#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <cmath>

using namespace aberly;

namespace {

// Collects the drawn overlays' labels in drawing order, so comparisons check the order, the
// numbers and any closed note at once.
QStringList labels(const GraphWindow* g) {
    QStringList out;
    for (const PlotOverlay& o : g->drawnOverlays())
        out << o.label;
    return out;
}

} // namespace

class TestOverlayWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void overlayMenuListsTheOtherGraphs();
    void overlaySamplesAreTheSourcesOwn();
    void overlaysFollowStepsAndRedraws();
    void overlayingEachOtherEndsAfterOneReplot();
    void closingSourcesInAnyOrder_data();
    void closingSourcesInAnyOrder();
    void parameterWindowGoneWithOverlaysOpen();
    void angstromGraphOverlaidIntoAnNmGraph();
    void dataFromTheMenu();
    void badDataFileIsRefusedWithItsLine();
    void outputsCarryTheOverlays();

private:
    GraphWindow* draw(int defocus, int voltage = 200);
    GraphWindow* graph(int n) { return m_main->graphWindow(n); }
    void chooseOverlay(GraphWindow* g, int n);
    void closeWithoutQuestion(GraphWindow* g);

    ParameterWindow* m_main = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

// Each test starts with a fresh temporary directory and parameter window.
void TestOverlayWindows::init() {
    m_dir = new QTemporaryDir;
    m_main = new ParameterWindow;
    QVERIFY(openDefaultParameterWindow(m_main, m_dir->path()));
}

void TestOverlayWindows::cleanup() {
    if (m_main) {
        // Closes from the highest number down, so the numbers not yet visited stay valid even when
        // closing renumbers graphs; graph(n) may return null.
        for (int n = m_main->graphCount(); n > 0; --n) {
            if (GraphWindow* g = graph(n))
                closeWithoutQuestion(g);
        }
    }
    delete m_main;
    m_main = nullptr;
    delete m_dir;
}

void TestOverlayWindows::closeWithoutQuestion(GraphWindow* g) {
    // Clearing the modified flag keeps the close from asking about unsaved changes; processEvents
    // lets the work queued by the close run before returning.
    g->setModified(false);
    g->close();
    QCoreApplication::processEvents();
}

GraphWindow* TestOverlayWindows::draw(int defocus, int voltage) {
    m_main->activateWindow();
    // Sets the defocus and voltage fields, clicks Draw and takes the graph the parameter window
    // now drives; a window that does not come to the front only produces a warning.
    control<NumEditField>(m_main, "txtDefocV")->setText(QString::number(defocus));
    control<NumEditField>(m_main, "txtAcc")->setText(QString::number(voltage));
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    GraphWindow* g = graph(m_main->drivenGraph());
    if (g && !QTest::qWaitForWindowActive(g))
        qWarning("graph %d did not come to the front", g->number());
    return g;
}

void TestOverlayWindows::chooseOverlay(GraphWindow* g, int n) {
    auto* menu = g->findChild<QMenu*>(QStringLiteral("ViewOverlay"));
    QVERIFY(menu);
    // The overlay items are looked up only after aboutToShow is emitted, and each is named with
    // the graph number it refers to; triggering an item toggles that overlay.
    emit menu->aboutToShow();
    auto* item = menu->findChild<QAction*>(QStringLiteral("ViewOverlayGraph%1").arg(n));
    QVERIFY2(item, qPrintable(QString::number(n)));
    item->trigger();
}

void TestOverlayWindows::overlayMenuListsTheOtherGraphs() {
    GraphWindow* first = draw(500);
    auto* menu = first->findChild<QMenu*>(QStringLiteral("ViewOverlay"));
    QVERIFY(menu);
    QVERIFY(first->findChild<QMenu*>(QStringLiteral("ViewMenu")));
    emit menu->aboutToShow();
    // With only this graph open the menu holds a single disabled item.
    QCOMPARE(menu->actions().size(), 1);
    QVERIFY(!menu->actions().first()->isEnabled()); // no other graph yet
    draw(600);
    draw(700);
    emit menu->aboutToShow();
    QStringList listed;
    for (QAction* a : menu->actions())
        listed << a->text();
    // The other graphs are listed by number and title; the graph itself is left out.
    QCOMPARE(listed, (QStringList{"#2 Default_600A", "#3 Default_700A"}));

    QAction* remove = AppMenu::findItem(first, QStringLiteral("ViewRemoveOverlays"));
    QVERIFY(!remove->isEnabled());
    chooseOverlay(first, 3);
    chooseOverlay(first, 2);
    // Overlays keep the order they were chosen in, and their styles follow that position: 0 then
    // 1.
    QCOMPARE(labels(first), (QStringList{"#3 Default_700A", "#2 Default_600A"}));
    QCOMPARE(first->drawnOverlays()[0].style, 0);
    QCOMPARE(first->drawnOverlays()[1].style, 1);
    // Listed as chosen; choosing again takes that one away.
    emit menu->aboutToShow();
    // A chosen graph is shown checked the next time the menu opens.
    QVERIFY(menu->findChild<QAction*>(QStringLiteral("ViewOverlayGraph3"))->isChecked());
    chooseOverlay(first, 3);
    QCOMPARE(labels(first), QStringList{"#2 Default_600A"});
    QVERIFY(remove->isEnabled());
    remove->trigger();
    QVERIFY(first->drawnOverlays().empty());
    QVERIFY(!remove->isEnabled());
    // A graph is never its own overlay.
    QVERIFY(!first->overlays()->addGraph(first));
}

void TestOverlayWindows::overlaySamplesAreTheSourcesOwn() {
    GraphWindow* receiving = draw(500);
    GraphWindow* source = draw(800, 300);
    chooseOverlay(receiving, 2);
    const PlotOverlay& o = receiving->drawnOverlays().front();
    QCOMPARE(o.kind, PlotOverlay::Kind::Graph);
    QCOMPARE(o.graph->defocus, 800.0);
    QCOMPARE(o.graph->voltageKv, 300.0);
    QCOMPARE(receiving->record().samples.k,
             source->record().samples.k); // same size and range: the same axis
    // The overlay samples come from the source's parameters on the receiving graph's k axis and
    // must equal the source's own phase series.
    QCOMPARE(overlayGraphSamples(*o.graph, o.defocusSign, receiving->record().samples.k, true),
             ownPhaseSeries(source->record(), m_main->GetDefocusSign()));
}

void TestOverlayWindows::overlaysFollowStepsAndRedraws() {
    GraphWindow* receiving = draw(500);
    const QImage drawn = receiving->picture();
    GraphWindow* source = draw(600, 300);
    chooseOverlay(receiving, 2);
    receiving->setModified(false);
    const QImage before = receiving->picture();
    // The caption's last row, the voltage.
    const QSize content = windowContentSize(receiving->record(), receiving->record().frame);
    const QRect voltageRow(L_AreaX(receiving->record().frame, 0),
                           Data_AreaY(receiving->record().frame, 5 * 20) - 14,
                           content.width() - L_AreaX(receiving->record().frame, 0), 18);

    // A step in the source replots the graph that overlays it.
    source->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(source));
    QTest::mouseClick(source->findChild<QToolButton*>(QStringLiteral("BtnUpDefocusVal")),
                      Qt::LeftButton);
    // One click of the defocus step raises 600 to 601, and the receiving graph's copy and label
    // follow immediately.
    QCOMPARE(source->record().defocus, 601.0);
    QCOMPARE(receiving->drawnOverlays().front().graph->defocus, 601.0);
    QCOMPARE(labels(receiving), QStringList{"#2 Default_601A"});
    QVERIFY(receiving->picture() != before);
    // Its own caption still shows its own voltage, not the source's in the parameter window.
    QCOMPARE(receiving->picture().copy(voltageRow), drawn.copy(voltageRow));
    // Following a source neither marks the receiving graph modified nor moves which graph the
    // parameter window drives.
    QVERIFY(!receiving->isModified());
    QCOMPARE(m_main->drivenGraph(), 2); // following does not take the parameter window

    // A Redraw of the source from the parameter window too.
    m_main->activateWindow();
    control<NumEditField>(m_main, "txtDefocV")->setText(QStringLiteral("650"));
    QTest::mouseClick(control<QPushButton>(m_main, "cmdRedraw"), Qt::LeftButton);
    // A Redraw driven from the parameter window updates the overlay too, while the receiving graph
    // keeps its own 500.
    QCOMPARE(receiving->drawnOverlays().front().graph->defocus, 650.0);
    QCOMPARE(receiving->record().defocus, 500.0);
    QCOMPARE(source->record().defocus, 650.0);
    QCOMPARE(m_main->drivenGraph(), 2);
    QCOMPARE(control<NumEditField>(m_main, "txtDefocV")->text(), QStringLiteral("650"));

    // Closed: a note with the number and title it had last.
    closeWithoutQuestion(source);
    // The closed source keeps the number and title it last had, with a closed note.
    QCOMPARE(labels(receiving), QStringList{"#2 Default_650A: closed"});
}

void TestOverlayWindows::overlayingEachOtherEndsAfterOneReplot() {
    GraphWindow* a = draw(500);
    GraphWindow* b = draw(600);
    chooseOverlay(a, 2);
    chooseOverlay(b, 1);
    int replotsOfA = 0;
    int replotsOfB = 0;
    QObject counting; // the counters' connections end with this test
    connect(a->overlays(), &GraphOverlays::changed, &counting, [&] { ++replotsOfA; });
    connect(b->overlays(), &GraphOverlays::changed, &counting, [&] { ++replotsOfB; });
    b->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(b));
    QTest::mouseClick(b->findChild<QToolButton*>(QStringLiteral("BtnUpC3")), Qt::LeftButton);
    // A's following B produces exactly one change in A and none in B, so the mutual overlay does
    // not keep replotting.
    QCOMPARE(replotsOfA, 1);
    QCOMPARE(replotsOfB, 0);
    QCOMPARE(a->drawnOverlays().front().graph->c3Mm, b->record().c3Mm);
}

void TestOverlayWindows::closingSourcesInAnyOrder_data() {
    QTest::addColumn<QList<int>>("closeOrder"); // by defocus / 100 - 4: graphs 1 ... 4 as drawn
    QTest::newRow("first to last") << QList<int>{1, 2, 3, 4};
    QTest::newRow("last to first") << QList<int>{4, 3, 2, 1};
    QTest::newRow("middle first") << QList<int>{2, 3, 1, 4};
    QTest::newRow("alternating") << QList<int>{3, 1, 4, 2};
}

void TestOverlayWindows::closingSourcesInAnyOrder() {
    QFETCH(QList<int>, closeOrder);
    // Four graphs, each overlaying every other one, in a different order each.
    QList<QPointer<GraphWindow>> graphs;
    QStringList titles;
    for (int i = 1; i <= 4; ++i) {
        graphs << draw(400 + 100 * i);
        titles << QStringLiteral("Default_%1A").arg(400 + 100 * i);
    }
    QList<QList<int>> chosen; // original indices (0 ... 3) in the order each graph chose them
    for (int i = 0; i < 4; ++i) {
        QList<int> order;
        for (int j = 0; j < 4; ++j) {
            // Each graph takes the others in descending order from the one before it: graph 0
            // gives 3, 2, 1 and graph 1 gives 0, 3, 2.
            const int other = (i + 3 - j) % 4;
            if (other != i)
                order << other;
        }
        for (int other : order)
            QVERIFY(graphs[i]->overlays()->addGraph(graphs[other]));
        chosen << order;
    }
    QMap<int, QString> closedAs; // original index -> its label when it closed
    for (int closing : closeOrder) {
        const int gone = closing - 1;
        // The label is recorded before closing, because the number can change once other graphs
        // close.
        closedAs[gone] = QStringLiteral("#%1 %2").arg(graphs[gone]->number()).arg(titles[gone]);
        closeWithoutQuestion(graphs[gone]);
        QCoreApplication::processEvents();
        // The QPointer is null if the window was deleted; otherwise it must at least be hidden.
        QVERIFY(!graphs[gone] || !graphs[gone]->isVisible());
        for (int i = 0; i < 4; ++i) {
            if (closedAs.contains(i))
                continue;
            QStringList expected;
            // Open sources are expected under their current number, closed ones under the label
            // they had when they closed, with the closed note added.
            for (int other : chosen[i]) {
                expected << (closedAs.contains(other) ? closedAs[other] + QStringLiteral(": closed")
                                                      : QStringLiteral("#%1 %2")
                                                            .arg(graphs[other]->number())
                                                            .arg(titles[other]));
            }
            QCOMPARE(labels(graphs[i]), expected);
            for (const PlotOverlay& o : graphs[i]->drawnOverlays())
                QCOMPARE(o.graph == nullptr, o.kind == PlotOverlay::Kind::Closed);
            // After renumbering, looking a graph up by its number still returns that same window.
            QCOMPARE(m_main->graphWindow(graphs[i]->number()), graphs[i].data());
        }
    }
    QCOMPARE(m_main->graphCount(), 0);
}

void TestOverlayWindows::parameterWindowGoneWithOverlaysOpen() {
    GraphWindow* a = draw(500);
    GraphWindow* b = draw(600);
    GraphWindow* c = draw(700);
    chooseOverlay(a, 3);
    chooseOverlay(c, 1);
    chooseOverlay(b, 1);
    // Every window goes at once, sources before and after the graphs that follow them.
    delete m_main;
    m_main = nullptr;
    QCoreApplication::processEvents();
}

void TestOverlayWindows::angstromGraphOverlaidIntoAnNmGraph() {
    // No beam convergence: the parameter window carries it through mrad to three figures, so a
    // typed nm value would not be quite the same lens.
    control<NumEditField>(m_main, "txtBeam")->setText(QStringLiteral("0"));
    GraphWindow* angstrom = draw(500);
    ParameterForm f = m_main->form();
    // The same lens in nm: defocus 50 nm is 500 A, and the wavelength label 0.002508 nm is 0.02508
    // A.
    f.setUnits(UnitSetting{false, false});
    f.txtDefocV = FormValue::typed(QStringLiteral("50"));
    f.txtDefocS = FormValue::typed(QStringLiteral("3"));
    f.txtAper = FormValue::typed(QStringLiteral("5"));
    f.lblWaveLength = QStringLiteral("0.002508");
    f.txtBeam = FormValue::typed(QStringLiteral("0"));
    m_main->applyForm(f);
    m_main->checkInputs();
    QTest::mouseClick(control<QPushButton>(m_main, "cmdDraw"), Qt::LeftButton);
    GraphWindow* nm = graph(2);
    // The second graph is drawn in nm and titled with its nm defocus.
    QVERIFY(nm && !nm->record().units.angstrom);
    QCOMPARE(nm->windowTitle(), QStringLiteral("Default_50nm"));
    chooseOverlay(nm, 1);
    const PlotOverlay& o = nm->drawnOverlays().front();
    QCOMPARE(o.label, QStringLiteral("#1 Default_500A"));
    QVERIFY(o.graph->units.angstrom);
    // The same lens in both units: the converted overlay lies on the nm graph's own curve.
    const std::vector<double> own = ownPhaseSeries(nm->record(), 0);
    const std::vector<double> overlay =
        overlayGraphSamples(*o.graph, o.defocusSign, nm->record().samples.k, false);
    QCOMPARE(overlay.size(), own.size());
    for (size_t i = 0; i < own.size(); ++i)
        QVERIFY2(std::fabs(overlay[i] - own[i]) < 1e-9, qPrintable(QString::number(i)));
    // Overlaying is one-way: the Angstrom graph gains nothing.
    QVERIFY(angstrom->drawnOverlays().empty());
}

void TestOverlayWindows::dataFromTheMenu() {
    GraphWindow* g = draw(500);
    // The dialog answer is prepared before the trigger that opens the file dialog.
    answerFileDialog(fixture("measured_200kV.txt"));
    AppMenu::findItem(g, QStringLiteral("ViewOverlayData"))->trigger();
    QCOMPARE(labels(g), QStringList{"measured_200kV.txt"});
    const PlotOverlay& o = g->drawnOverlays().front();
    QCOMPARE(o.kind, PlotOverlay::Kind::Data);
    // The fixture file holds 120 points, and a data overlay starts unnormalised.
    QCOMPARE(o.data->k.size(), size_t(120));
    QVERIFY(!o.normalise);
    const QImage before = g->picture();
    QAction* normalise = AppMenu::findItem(g, QStringLiteral("ViewNormalise"));
    QVERIFY(normalise->isCheckable());
    // Normalising changes the picture; unchecking it again must restore the exact picture from
    // before.
    normalise->trigger();
    QVERIFY(g->drawnOverlays().front().normalise);
    QVERIFY(g->picture() != before);
    normalise->trigger();
    QVERIFY(!g->drawnOverlays().front().normalise);
    QCOMPARE(g->picture(), before);
    // A cancelled dialog adds nothing.
    answerFileDialog(QString());
    AppMenu::findItem(g, QStringLiteral("ViewOverlayData"))->trigger();
    QCOMPARE(g->drawnOverlays().size(), size_t(1));
}

void TestOverlayWindows::badDataFileIsRefusedWithItsLine() {
    GraphWindow* g = draw(500);
    const QString bad = m_dir->filePath(QStringLiteral("bad.txt"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("# k in 1/A\n0.1 0.5\nx 0.2\n");
    f.close();
    const QImage before = g->picture();
    QString said;
    // When the file dialog appears it is given the bad file and accepted, and the message box that
    // follows is answered with OK, its text saved in said.
    whenDialogAppears([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        d->selectFile(bad);
        static_cast<QDialog*>(d)->accept();
        answerMessage(QStringLiteral("OK"), &said);
    });
    AppMenu::findItem(g, QStringLiteral("ViewOverlayData"))->trigger();
    // The file is named by its whole path, as in every message about a file.
    QCOMPARE(said, bad + QStringLiteral(", line 3: no number in the first column (\u201cx\u201d). "
                                        "Nothing was drawn."));
    // A refused file adds no overlay and leaves the picture untouched.
    QVERIFY(g->drawnOverlays().empty());
    QCOMPARE(g->picture(), before);
}

void TestOverlayWindows::outputsCarryTheOverlays() {
    GraphWindow* g = draw(500);
    draw(700);
    chooseOverlay(g, 2);
    QCOMPARE(g->overlays()->addDataFile(fixture("measured_200kV.txt")), QString());
    // Styles follow overlay position: the graph chosen first takes style 0, the data file style 1.
    const QColor graphColour = overlayStyle(0).color;
    const QColor dataColour = overlayStyle(1).color;
    bool sawGraph = false;
    bool sawData = false;
    // Each overlay must show at least one pixel in exactly its style's colour.
    for (int y = 0; y < g->picture().height(); ++y)
        for (int x = 0; x < g->picture().width(); ++x) {
            sawGraph |= g->picture().pixel(x, y) == graphColour.rgb();
            sawData |= g->picture().pixel(x, y) == dataColour.rgb();
        }
    QVERIFY(sawGraph && sawData);
    // CSV: a column for the graph, none for the data; SVG: both drawn.
    for (const char* name : {"plot.csv", "plot.svg"}) {
        answerFileDialog(m_dir->filePath(QLatin1String(name)));
        // Both saves go through the same FileSave item; each file name given to the dialog decides
        // the format.
        AppMenu::findItem(g, "FileSave")->trigger();
    }
    const QList<QByteArray> rows =
        fileBytes(m_dir->filePath(QStringLiteral("plot.csv"))).split('\n');
    QCOMPARE(rows.first(), QByteArray("k,sin,cos,Ef,Es,graph2 Default_700A"));
    // The row count less the header and the empty piece after the last newline equals the count +
    // 1 samples.
    QCOMPARE(rows.size() - 2, g->record().samples.count + 1);
    const QByteArray svg = fileBytes(m_dir->filePath(QStringLiteral("plot.svg")));
    QVERIFY(svg.contains("stroke=\"" + graphColour.name().toLatin1() + "\""));
    QVERIFY(svg.contains("stroke=\"" + dataColour.name().toLatin1() + "\""));
    // The cursor readout names both.
    QMouseEvent move(QEvent::MouseMove, QPoint(280, 100),
                     g->canvas()->mapToGlobal(QPoint(280, 100)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(g->canvas(), &move);
    QVERIFY(g->readout()->text().contains(QLatin1String("#2 Default_700A = ")));
    QVERIFY(g->readout()->text().contains(QLatin1String("measured_200kV.txt = ")));
    // Copy puts the overlaid picture on the clipboard.
    AppMenu::findItem(g, "EditCopy")->trigger();
    // Both images are converted to RGB32 first, so only the pixels are compared, not the image
    // formats.
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             g->picture().convertToFormat(QImage::Format_RGB32));
}

// Needs a full application object, since the windows, menus, dialogs and clipboard are real.
QTEST_MAIN(TestOverlayWindows)
#include "tst_overlaywindows.moc"
