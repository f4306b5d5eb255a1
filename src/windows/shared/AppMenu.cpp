#include "AppMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>

#include <iterator>

namespace aberly {

namespace {

// An item's key is Qt's standard key where that gives, on Linux (xcb and offscreen alike), the
// key the item has always had; otherwise it is written out. Written out, with the reason:
//   Close        QKeySequence::Close is Ctrl+F4 first under some platform themes (offscreen).
//   Save As      QKeySequence::SaveAs has no key outside GNOME.
//   Page Setup   Qt has no standard key for it.
//   Quit         QKeySequence::Quit has no key under some platform themes (offscreen).
//   Clear        no key: QKeySequence::Delete (Del) belongs to the text fields.
//   Preferences  no key: QKeySequence::Preferences has none on Linux.
// Only the standard key's first binding is used, so no item gains a second key.
struct ItemDef {
    MenuItem item;
    const char* name;    // the action's object name
    const char* caption; // translated when the bar is built
    QKeySequence::StandardKey standardKey;
    const char* shortcut; // when standardKey is UnknownKey; nullptr: none
    // An item offered wherever another is: enabled as that one is, unless a window says.
    std::optional<MenuItem> follows = std::nullopt;

    QKeySequence keys() const {
        if (standardKey != QKeySequence::UnknownKey)
            return QKeySequence(standardKey);
        return shortcut ? QKeySequence(QString::fromUtf8(shortcut)) : QKeySequence();
    }
};

constexpr auto kNoStandardKey = QKeySequence::UnknownKey;

// One row per MenuItem, in the enum's order.
constexpr ItemDef kItems[] = {
    {MenuItem::Open, "FileOpen", QT_TRANSLATE_NOOP("AppMenu", "Open..."), QKeySequence::Open,
     nullptr},
    {MenuItem::LoadImage, "FileLoadImage", QT_TRANSLATE_NOOP("AppMenu", "Load Image..."),
     kNoStandardKey, nullptr},
    {MenuItem::OpenMicrograph, "FileOpenMicrograph",
     QT_TRANSLATE_NOOP("AppMenu", "Open Micrograph..."), kNoStandardKey, nullptr},
    {MenuItem::FitFolder, "FileFitFolder", QT_TRANSLATE_NOOP("AppMenu", "Fit Folder..."),
     kNoStandardKey, nullptr, MenuItem::OpenMicrograph},
    {MenuItem::OpenResults, "FileOpenResults", QT_TRANSLATE_NOOP("AppMenu", "Open Results..."),
     kNoStandardKey, nullptr},
    {MenuItem::Close, "FileClose", QT_TRANSLATE_NOOP("AppMenu", "Close"), kNoStandardKey, "Ctrl+W"},
    {MenuItem::Save, "FileSave", QT_TRANSLATE_NOOP("AppMenu", "Save"), QKeySequence::Save, nullptr},
    {MenuItem::SaveAs, "FileSaveAs", QT_TRANSLATE_NOOP("AppMenu", "Save As..."), kNoStandardKey,
     "Ctrl+Shift+S"},
    {MenuItem::PageSetup, "FilePageSetup", QT_TRANSLATE_NOOP("AppMenu", "Page Setup..."),
     kNoStandardKey, "Ctrl+Shift+P"},
    {MenuItem::Print, "FilePrint", QT_TRANSLATE_NOOP("AppMenu", "Print..."), QKeySequence::Print,
     nullptr},
    {MenuItem::Quit, "FileQuit", QT_TRANSLATE_NOOP("AppMenu", "Quit"), kNoStandardKey, "Ctrl+Q"},
    {MenuItem::Copy, "EditCopy", QT_TRANSLATE_NOOP("AppMenu", "Copy"), QKeySequence::Copy, nullptr},
    {MenuItem::Cut, "EditCut", QT_TRANSLATE_NOOP("AppMenu", "Cut"), QKeySequence::Cut, nullptr},
    {MenuItem::Paste, "EditPaste", QT_TRANSLATE_NOOP("AppMenu", "Paste"), QKeySequence::Paste,
     nullptr},
    {MenuItem::Clear, "EditClear", QT_TRANSLATE_NOOP("AppMenu", "Clear"), kNoStandardKey, nullptr},
    {MenuItem::Preferences, "EditPreferences", QT_TRANSLATE_NOOP("AppMenu", "Preferences..."),
     kNoStandardKey, nullptr},
    {MenuItem::About, "HelpAboutAberly", QT_TRANSLATE_NOOP("AppMenu", "About Aberly..."),
     kNoStandardKey, nullptr},
    // Also reached by Alt+click on About, which many window managers keep for themselves.
    {MenuItem::SystemInformation, "HelpSystemInformation",
     QT_TRANSLATE_NOOP("AppMenu", "System Information..."), kNoStandardKey, nullptr},
};

constexpr bool itemsInEnumOrder() {
    if (std::size(kItems) != std::size_t(kMenuItemCount))
        return false;
    for (int i = 0; i < kMenuItemCount; ++i)
        if (int(kItems[i].item) != i)
            return false;
    return true;
}
static_assert(itemsInEnumOrder(), "kItems holds one row per MenuItem, in the enum's order");

const ItemDef& def(MenuItem item) {
    return kItems[std::size_t(item)];
}

// A menu's line: an item, or a separator with its object name.
struct Entry {
    MenuItem item;
    const char* separator = nullptr;
};

Entry separator(const char* name) {
    return {MenuItem::Open, name};
}

struct MenuDef {
    const char* name;
    const char* caption;
    std::initializer_list<Entry> entries;
};

const MenuDef kMenus[] = {
    {"FileMenu",
     QT_TRANSLATE_NOOP("AppMenu", "&File"),
     {{MenuItem::Open},
      {MenuItem::LoadImage},
      {MenuItem::OpenMicrograph},
      {MenuItem::FitFolder},
      {MenuItem::OpenResults},
      {MenuItem::Close},
      separator("UntitledMenu5"),
      {MenuItem::Save},
      {MenuItem::SaveAs},
      separator("UntitledMenu4"),
      {MenuItem::PageSetup},
      {MenuItem::Print},
      separator("UntitledMenu3"),
      {MenuItem::Quit}}},
    {"EditMenu",
     QT_TRANSLATE_NOOP("AppMenu", "&Edit"),
     {{MenuItem::Copy},
      {MenuItem::Cut},
      {MenuItem::Paste},
      {MenuItem::Clear},
      separator("UntitledMenu1"),
      {MenuItem::Preferences}}},
    {"HelpMenu",
     QT_TRANSLATE_NOOP("AppMenu", "&Help"),
     {{MenuItem::About}, {MenuItem::SystemInformation}}},
};

std::array<AppMenu::Handler, kMenuItemCount>& applicationHandlers() {
    static std::array<AppMenu::Handler, kMenuItemCount> handlers;
    return handlers;
}

// Edit commands carried out by the text field that has the focus.
bool editFocusedField(MenuItem item) {
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field)
        return false;
    switch (item) {
    case MenuItem::Cut:
        field->cut();
        return true;
    case MenuItem::Copy:
        field->copy();
        return true;
    case MenuItem::Paste:
        field->paste();
        return true;
    case MenuItem::Clear:
        field->del();
        return true;
    default:
        return false;
    }
}

} // namespace

void AppMenu::setApplicationHandler(MenuItem item, Handler handler) {
    applicationHandlers()[std::size_t(item)] = std::move(handler);
}

void AppMenu::addHandler(MenuItem item, Handler handler) {
    m_handlers[std::size_t(item)] = std::move(handler);
}

void AppMenu::setEnabled(MenuItem item, bool enabled) {
    m_enabled[std::size_t(item)] = enabled;
}

void AppMenu::trigger(MenuItem item) const {
    if (const Handler& own = m_handlers[std::size_t(item)]) {
        own();
        return;
    }
    if (const Handler& application = applicationHandlers()[std::size_t(item)]) {
        application();
        return;
    }
    if (item == MenuItem::Quit) {
        QApplication::closeAllWindows();
        return;
    }
    editFocusedField(item);
}

QMenuBar* AppMenu::install(QMainWindow* window) {
    auto* bar = new QMenuBar(window);
    for (const MenuDef& menuDef : kMenus) {
        QMenu* menu = bar->addMenu(QCoreApplication::translate("AppMenu", menuDef.caption));
        menu->setObjectName(QString::fromUtf8(menuDef.name));
        for (const Entry& entry : menuDef.entries) {
            if (entry.separator) {
                menu->addSeparator()->setObjectName(QString::fromUtf8(entry.separator));
                continue;
            }
            const MenuItem item = entry.item;
            const ItemDef& d = def(item);
            QAction* action = menu->addAction(QCoreApplication::translate("AppMenu", d.caption));
            action->setObjectName(QString::fromUtf8(d.name));
            action->setShortcut(d.keys());
            std::optional<bool> enabled = m_enabled[std::size_t(item)];
            if (!enabled && d.follows)
                enabled = m_enabled[std::size_t(*d.follows)];
            action->setEnabled(enabled.value_or(true));
            QObject::connect(action, &QAction::triggered, window, [this, item] { trigger(item); });
            m_actions[std::size_t(item)] = action;
        }
    }
    window->setMenuBar(bar);
    return bar;
}

QString AppMenu::objectName(MenuItem item) {
    return QString::fromUtf8(def(item).name);
}

void AppMenu::addCloseShortcut(QWidget* window) {
    auto* close = new QAction(window);
    close->setObjectName(objectName(MenuItem::Close));
    close->setShortcut(def(MenuItem::Close).keys());
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

QAction* AppMenu::findItem(QWidget* window, const QString& objectName) {
    const auto actions = window->findChildren<QAction*>();
    for (QAction* a : actions) {
        if (a->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

QAction* AppMenu::findItem(QWidget* window, MenuItem item) {
    return findItem(window, objectName(item));
}

QMenu* AppMenu::insertMenu(QMenuBar* bar, const QString& name, const QString& caption) {
    auto* menu = new QMenu(caption, bar);
    menu->setObjectName(name);
    QAction* help = nullptr;
    for (QAction* a : bar->actions()) {
        if (a->menu() && a->menu()->objectName() == QLatin1String("HelpMenu"))
            help = a;
    }
    bar->insertMenu(help, menu);
    return menu;
}

} // namespace aberly
