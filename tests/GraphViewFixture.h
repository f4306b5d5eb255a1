#pragma once
// What the tests of the views that follow a graph (its 2D view, its Zemlin tableau) share: the
// parameter window's graph drawn, a view opened from the graph's View menu, and the checks every
// such view must pass: it closes alone or with its graph, and saves, copies and prints its
// picture as the graph window does.

#include "AppMenu.h"
#include "DialogAnswerer.h"
#include "GraphViewWindow.h"
#include "ParameterWindowFixture.h"
#include "Printing.h"
#include "TestData.h"

#include <QClipboard>
#include <QFileDialog>
#include <QPointer>
#include <QPrinter>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace aberly {

// Draws main's parameters into a new graph (Draw) and returns it unmodified; nullptr when no
// graph came.
inline GraphWindow* drawGraphOf(ParameterWindow* main) {
    QTest::mouseClick(control<QPushButton>(main, "cmdDraw"), Qt::LeftButton);
    GraphWindow* g = main->graphWindow(main->drivenGraph());
    if (g)
        g->setModified(false);
    return g;
}

// Opens graph g's view through its View menu item named item; view is how the graph names it.
template <class View>
View* openGraphView(GraphWindow* g, const char* item, View* (GraphWindow::*view)() const) {
    QAction* action = AppMenu::findItem(g, QString::fromUtf8(item));
    if (!action)
        return nullptr;
    action->trigger();
    return (g->*view)();
}

// A step of the defocus and a Redraw with C3 at 2 mm and the other defocus sign each reach
// view v of graph g: its inputs, its title (titleAfterStep after the step) and its picture, which
// expected gives as the graph's values make it. A failure fails the running test.
inline void checkFollowsStepsAndRedraw(ParameterWindow* main, GraphWindow* g, GraphViewWindow* v,
                                       const QString& titleAfterStep,
                                       const std::function<QImage()>& expected) {
    const QImage before = v->picture();
    QTest::mouseClick(g->findChild<QToolButton*>(QStringLiteral("BtnUpDefocusVal")),
                      Qt::LeftButton);
    QCOMPARE(g->record().defocus, 501.0);
    QVERIFY(v->picture() != before);
    QCOMPARE(v->picture(), expected());
    QCOMPARE(v->windowTitle(), titleAfterStep);
    main->activateWindow();
    control<NumEditField>(main, "txtSph")->setText(QStringLiteral("2"));
    main->SetDefocusSign(1);
    QTest::mouseClick(control<QPushButton>(main, "cmdRedraw"), Qt::LeftButton);
    QCOMPARE(g->record().c3Mm, 2.0);
    QCOMPARE(v->inputs().defocusSign, 1);
    QCOMPARE(v->inputs().cs, 2e7);
    QCOMPARE(v->picture(), expected());
}

// Closing the view alone leaves the graph and the menu opens a new one; closing the graph
// closes its view at once. A failure fails the running test.
template <class View>
void checkClosesWithGraph(GraphWindow* g, const char* item, View* (GraphWindow::*view)() const) {
    QPointer<View> v = openGraphView(g, item, view);
    QVERIFY(v);
    AppMenu::findItem(v, QStringLiteral("FileClose"))->trigger();
    QTRY_VERIFY(v.isNull());
    QVERIFY(g->isVisible());
    v = openGraphView(g, item, view);
    QVERIFY(v);
    QVERIFY(v->isVisible());
    QPointer<GraphWindow> graph = g;
    g->close();
    QVERIFY(!v || !v->isVisible());
    QTRY_VERIFY(v.isNull());
    QTRY_VERIFY(graph.isNull());
}

// The picture v saves, copies and prints: v's own in its top rows, pixel for pixel, then a band
// that carries its label (not one colour). A failure fails the running test.
inline void checkLabelledPicture(GraphViewWindow* v, const QImage& got) {
    const QImage shown = v->picture();
    QVERIFY(!shown.isNull());
    QCOMPARE(got.width(), shown.width());
    QVERIFY(got.height() > shown.height());
    const QImage grey = got.convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(grey.copy(0, 0, shown.width(), shown.height()), shown);
    const QImage band = grey.copy(0, shown.height(), got.width(), got.height() - shown.height());
    int lightest = 0;
    for (int j = 0; j < band.height(); ++j)
        for (int i = 0; i < band.width(); ++i)
            lightest = std::max(lightest, int(band.constScanLine(j)[i]));
    QVERIFY2(lightest > 128, "the band holds no writing");
    QCOMPARE(got.convertToFormat(QImage::Format_Grayscale8), v->labelledPicture());
}

// Save (the picture formats a graph offers, no CSV, the view's title suggested), Save As under
// another format, Copy and Print to a PDF through the shared page setup, each of v's picture with
// its label beneath; what a graph disables stays disabled. Files go to dir. A failure fails the
// running test.
inline void checkSavesCopiesAndPrints(GraphViewWindow* v, const QTemporaryDir& dir,
                                      const QString& suggestedName) {
    const QString path = dir.filePath(QStringLiteral("view.png"));
    QStringList filters;
    QString suggested;
    whenDialogAppears([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        suggested = dialog->selectedFiles().value(0);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    AppMenu::findItem(v, QStringLiteral("FileSave"))->trigger();
    checkLabelledPicture(v, QImage(path));
    QCOMPARE(QFileInfo(suggested).fileName(), suggestedName);
    QVERIFY(!filters.join(QLatin1Char(' ')).contains(QLatin1String("csv")));
    QVERIFY(filters.join(QLatin1Char(' ')).contains(QLatin1String("png")));
    // The label names the graph's view.
    QCOMPARE(v->pictureLabel().value(0), v->windowTitle());

    const QString tiff = dir.filePath(QStringLiteral("view.tif"));
    answerFileDialog(tiff);
    AppMenu::findItem(v, QStringLiteral("FileSaveAs"))->trigger();
    checkLabelledPicture(v, QImage(tiff));

    AppMenu::findItem(v, QStringLiteral("EditCopy"))->trigger();
    checkLabelledPicture(v, QGuiApplication::clipboard()->image());

    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    PrinterSettings().setOutputFormat(QPrinter::PdfFormat);
    PrinterSettings().setOutputFileName(pdf);
    whenDialogAppears([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    AppMenu::findItem(v, QStringLiteral("FilePrint"))->trigger();
    QVERIFY(fileBytes(pdf).startsWith("%PDF-"));

    for (const char* off : {"FileOpen", "FileLoadImage", "FileOpenMicrograph", "FileOpenResults",
                            "EditCut", "EditPaste", "EditClear", "EditPreferences"})
        QVERIFY2(!AppMenu::findItem(v, QString::fromUtf8(off))->isEnabled(), off);
}

} // namespace aberly
