// The shared menus: each item once on the bar with its caption and shortcut, a window's handler
// run by its own item, the application's handler where the window has none, and enabling.
#include "AppMenu.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <vector>

using namespace aberly;

// Registers MenuItem with Qt's metatype system so that QTest::addColumn<MenuItem> and QFETCH can
// carry it as a data column.
Q_DECLARE_METATYPE(aberly::MenuItem)

namespace {

// One row of the layout the user should see: the item, the objectName of the top-level menu that
// holds it, the action's own objectName, its visible text and its shortcut.
struct Expected {
    MenuItem item;
    const char* menu;
    const char* name;
    const char* caption;
    const char* shortcut; // portable text; "" for none
};

// What the user sees, written out independently of the menu's own table.
const Expected kExpected[] = {
    {MenuItem::Open, "FileMenu", "FileOpen", "Open...", "Ctrl+O"},
    {MenuItem::LoadImage, "FileMenu", "FileLoadImage", "Load Image...", ""},
    {MenuItem::OpenMicrograph, "FileMenu", "FileOpenMicrograph", "Open Micrograph...", ""},
    {MenuItem::FitFolder, "FileMenu", "FileFitFolder", "Fit Folder...", ""},
    {MenuItem::OpenResults, "FileMenu", "FileOpenResults", "Open Results...", ""},
    {MenuItem::Close, "FileMenu", "FileClose", "Close", "Ctrl+W"},
    {MenuItem::Save, "FileMenu", "FileSave", "Save", "Ctrl+S"},
    {MenuItem::SaveAs, "FileMenu", "FileSaveAs", "Save As...", "Ctrl+Shift+S"},
    {MenuItem::PageSetup, "FileMenu", "FilePageSetup", "Page Setup...", "Ctrl+Shift+P"},
    {MenuItem::Print, "FileMenu", "FilePrint", "Print...", "Ctrl+P"},
    {MenuItem::Quit, "FileMenu", "FileQuit", "Quit", "Ctrl+Q"},
    {MenuItem::Copy, "EditMenu", "EditCopy", "Copy", "Ctrl+C"},
    {MenuItem::Cut, "EditMenu", "EditCut", "Cut", "Ctrl+X"},
    {MenuItem::Paste, "EditMenu", "EditPaste", "Paste", "Ctrl+V"},
    {MenuItem::Clear, "EditMenu", "EditClear", "Clear", ""},
    {MenuItem::Preferences, "EditMenu", "EditPreferences", "Preferences...", ""},
    {MenuItem::About, "HelpMenu", "HelpAboutAberly", "About Aberly...", ""},
    {MenuItem::SystemInformation, "HelpMenu", "HelpSystemInformation", "System Information...", ""},
};

// Builds every MenuItem from 0 up to kMenuItemCount - 1 in enum order, so each loop below covers
// all items without naming them; the enum is treated as numbered densely from zero.
std::vector<MenuItem> allItems() {
    std::vector<MenuItem> items;
    for (int i = 0; i < kMenuItemCount; ++i)
        items.push_back(MenuItem(i));
    return items;
}

// The item actions of the bar's menus (separators and submenus left out).
QList<QAction*> itemActions(QMenuBar* bar) {
    // Only actions inside a top-level menu are collected; a bar action without a menu is skipped,
    // and entries that open submenus are not descended into.
    QList<QAction*> out;
    for (QAction* menuAction : bar->actions())
        if (QMenu* menu = menuAction->menu())
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && !a->menu())
                    out << a;
    return out;
}

// Shared _data body for the per-item tests: one row per MenuItem, named by AppMenu::objectName so
// that a failing row names its item.
void addItemColumn() {
    QTest::addColumn<MenuItem>("item");
    for (MenuItem item : allItems())
        QTest::newRow(qPrintable(AppMenu::objectName(item))) << item;
}

} // namespace

// QtTest runs the private slots as test functions in declaration order and calls cleanup() after
// each test function and after each of its data rows.
class TestAppMenu : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void everyItemHasOneActionOnTheBar();
    void captionsAndShortcuts_data();
    void captionsAndShortcuts();
    void windowHandlerRunsOnTrigger_data();
    void windowHandlerRunsOnTrigger();
    void applicationHandlerWhereTheWindowHasNone_data();
    void applicationHandlerWhereTheWindowHasNone();
    void enabling();
};

// Application handlers are set through a static call, so they outlive any one AppMenu; clearing
// them here with an empty function keeps one row's handlers, which capture that row's locals by
// reference, from outliving the row.
void TestAppMenu::cleanup() {
    for (MenuItem item : allItems())
        AppMenu::setApplicationHandler(item, {});
}

void TestAppMenu::everyItemHasOneActionOnTheBar() {
    QMainWindow window;
    AppMenu menu;
    // install returns the bar it put on the window; actions are read back from that bar, so what
    // AppMenu hands out and what the user sees must agree.
    QMenuBar* bar = menu.install(&window);
    const QList<QAction*> actions = itemActions(bar);
    // Exactly one bar action per item: duplicates or extra entries would make the count exceed
    // kMenuItemCount.
    QCOMPARE(actions.size(), kMenuItemCount);
    for (MenuItem item : allItems()) {
        const QString name = AppMenu::objectName(item);
        QAction* action = menu.action(item);
        QVERIFY2(action, qPrintable(name));
        QVERIFY2(actions.contains(action), qPrintable(name));
        QCOMPARE(action->objectName(), name);
        // findItem locates the action from the window alone and must return the same pointer that
        // menu.action gives for the item.
        QCOMPARE(AppMenu::findItem(&window, item), action);
        // No other action on the bar shares this item's objectName, so a lookup by name cannot
        // return the wrong action.
        for (QAction* other : actions)
            QVERIFY2(other == action || other->objectName() != name, qPrintable(name));
    }
}

void TestAppMenu::captionsAndShortcuts_data() {
    QTest::addColumn<MenuItem>("item");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    // Each row is named after the action's objectName, e.g. "FileSaveAs"; the const char* fields
    // become the QString columns.
    for (const Expected& e : kExpected)
        QTest::newRow(e.name) << e.item << e.menu << e.name << e.caption << e.shortcut;
}

void TestAppMenu::captionsAndShortcuts() {
    QFETCH(MenuItem, item);
    QFETCH(QString, menu);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QMainWindow window;
    AppMenu appMenu;
    appMenu.install(&window);
    QAction* action = appMenu.action(item);
    QVERIFY(action);
    QCOMPARE(action->objectName(), name);
    QCOMPARE(action->text(), caption);
    // PortableText gives "Ctrl+..." on every platform, so the expected strings do not vary by
    // system, and an empty string means the action has no shortcut.
    QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
    QMenu* owner = nullptr;
    // Finds the top-level menu holding the action; if several held it the last would win, but
    // everyItemHasOneActionOnTheBar already requires a single copy.
    for (QAction* menuAction : window.menuBar()->actions())
        if (menuAction->menu() && menuAction->menu()->actions().contains(action))
            owner = menuAction->menu();
    QVERIFY(owner);
    QCOMPARE(owner->objectName(), menu);
}

void TestAppMenu::windowHandlerRunsOnTrigger_data() {
    addItemColumn();
}

void TestAppMenu::windowHandlerRunsOnTrigger() {
    QFETCH(MenuItem, item);
    QMainWindow window;
    AppMenu menu;
    std::vector<MenuItem> ran;
    // A handler is registered for every item before install, each one recording its own item, so
    // the check below catches a trigger that runs the wrong handler or more than one.
    for (MenuItem each : allItems())
        menu.addHandler(each, [&ran, each] { ran.push_back(each); });
    menu.install(&window);
    menu.action(item)->trigger();
    // The list must be exactly the triggered item: triggering Save must leave {Save}, not {Save,
    // Save} or {Open}.
    QCOMPARE(ran, std::vector<MenuItem>{item});
}

void TestAppMenu::applicationHandlerWhereTheWindowHasNone_data() {
    addItemColumn();
}

void TestAppMenu::applicationHandlerWhereTheWindowHasNone() {
    QFETCH(MenuItem, item);
    std::vector<MenuItem> application;
    // Application handlers are set for all items before any AppMenu exists; they capture this
    // row's vector by reference, and cleanup() unsets them after the row.
    for (MenuItem each : allItems())
        AppMenu::setApplicationHandler(each, [&application, each] { application.push_back(each); });

    // A window without a handler of its own for the item: the application's runs.
    QMainWindow plain;
    AppMenu plainMenu;
    plainMenu.install(&plain);
    plainMenu.action(item)->trigger();
    QCOMPARE(application, std::vector<MenuItem>{item});

    // A window with one: only its own runs.
    application.clear();
    QMainWindow own;
    AppMenu ownMenu;
    int ownRan = 0;
    // Only this item gets a window handler; the other items of ownMenu would still fall to the
    // application.
    ownMenu.addHandler(item, [&ownRan] { ++ownRan; });
    ownMenu.install(&own);
    ownMenu.action(item)->trigger();
    QCOMPARE(ownRan, 1);
    // The window's own handler replaces the application's entirely for that item rather than
    // running alongside it.
    QVERIFY(application.empty());
}

void TestAppMenu::enabling() {
    QMainWindow window;
    AppMenu menu;
    // Enabling is set before install, so install has to carry the states onto the actions it
    // creates.
    menu.setEnabled(MenuItem::Print, false);
    menu.setEnabled(MenuItem::OpenMicrograph, false); // Fit Folder follows it
    menu.install(&window);
    for (MenuItem item : allItems()) {
        // FitFolder has no setEnabled call of its own here; it is off only because it follows
        // OpenMicrograph.
        const bool off = item == MenuItem::Print || item == MenuItem::OpenMicrograph ||
                         item == MenuItem::FitFolder;
        QVERIFY2(menu.action(item)->isEnabled() == !off, qPrintable(AppMenu::objectName(item)));
    }

    // A window that says otherwise for the follower keeps it.
    QMainWindow other;
    AppMenu otherMenu;
    otherMenu.setEnabled(MenuItem::OpenMicrograph, false);
    // An explicit true on the follower overrides the state it would otherwise take from
    // OpenMicrograph.
    otherMenu.setEnabled(MenuItem::FitFolder, true);
    otherMenu.install(&other);
    QVERIFY(!otherMenu.action(MenuItem::OpenMicrograph)->isEnabled());
    QVERIFY(otherMenu.action(MenuItem::FitFolder)->isEnabled());
}

// QTEST_MAIN creates a QApplication when the widgets module is linked, which QMainWindow and
// QMenuBar need.
QTEST_MAIN(TestAppMenu)
#include "tst_appmenu.moc"
