#include "AppMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>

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
struct Item {
    const char* name;
    const char* caption; // "-" separator; translated when the bar is built
    QKeySequence::StandardKey standardKey;
    const char* shortcut; // when standardKey is UnknownKey; nullptr: none
    // An item offered wherever another is: enabled as that one is, unless a window says.
    const char* follows = nullptr;

    QKeySequence keys() const {
        if (standardKey != QKeySequence::UnknownKey)
            return QKeySequence(standardKey);
        return shortcut ? QKeySequence(QString::fromUtf8(shortcut)) : QKeySequence();
    }
};

struct MenuDef {
    const char* name;
    const char* caption;
    std::initializer_list<Item> items;
};

constexpr auto kNoStandardKey = QKeySequence::UnknownKey;

const MenuDef kMenus[] = {
    {"FileMenu",
     QT_TRANSLATE_NOOP("AppMenu", "&File"),
     {{"FileOpen", QT_TRANSLATE_NOOP("AppMenu", "Open..."), QKeySequence::Open, nullptr},
      {"FileLoadImage", QT_TRANSLATE_NOOP("AppMenu", "LoadImage..."), kNoStandardKey, nullptr},
      {"FileOpenMicrograph", QT_TRANSLATE_NOOP("AppMenu", "Open Micrograph..."), kNoStandardKey,
       nullptr},
      {"FileFitFolder", QT_TRANSLATE_NOOP("AppMenu", "Fit Folder..."), kNoStandardKey, nullptr,
       "FileOpenMicrograph"},
      {"FileOpenResults", QT_TRANSLATE_NOOP("AppMenu", "Open Results..."), kNoStandardKey, nullptr},
      {"FileClose", QT_TRANSLATE_NOOP("AppMenu", "Close"), kNoStandardKey, "Ctrl+W"},
      {"UntitledMenu5", "-", kNoStandardKey, nullptr},
      {"FileSave", QT_TRANSLATE_NOOP("AppMenu", "Save"), QKeySequence::Save, nullptr},
      {"FileSaveAs", QT_TRANSLATE_NOOP("AppMenu", "Save As..."), kNoStandardKey, "Ctrl+Shift+S"},
      {"UntitledMenu4", "-", kNoStandardKey, nullptr},
      {"FilePageSetup", QT_TRANSLATE_NOOP("AppMenu", "Page Setup..."), kNoStandardKey,
       "Ctrl+Shift+P"},
      {"FilePrint", QT_TRANSLATE_NOOP("AppMenu", "Print..."), QKeySequence::Print, nullptr},
      {"UntitledMenu3", "-", kNoStandardKey, nullptr},
      {"FileQuit", QT_TRANSLATE_NOOP("AppMenu", "Quit"), kNoStandardKey, "Ctrl+Q"}}},
    {"EditMenu",
     QT_TRANSLATE_NOOP("AppMenu", "&Edit"),
     {{"EditCopy", QT_TRANSLATE_NOOP("AppMenu", "Copy"), QKeySequence::Copy, nullptr},
      {"EditCut", QT_TRANSLATE_NOOP("AppMenu", "Cut"), QKeySequence::Cut, nullptr},
      {"EditPaste", QT_TRANSLATE_NOOP("AppMenu", "Paste"), QKeySequence::Paste, nullptr},
      {"EditClear", QT_TRANSLATE_NOOP("AppMenu", "Clear"), kNoStandardKey, nullptr},
      {"UntitledMenu1", "-", kNoStandardKey, nullptr},
      {"EditPreferences", QT_TRANSLATE_NOOP("AppMenu", "Preferences..."), kNoStandardKey,
       nullptr}}},
    {"HelpMenu",
     QT_TRANSLATE_NOOP("AppMenu", "&Help"),
     {{"HelpAboutAberly", QT_TRANSLATE_NOOP("AppMenu", "About Aberly..."), kNoStandardKey, nullptr},
      // Also reached by Alt+click on About, which many window managers keep for themselves.
      {"HelpSystemInformation", QT_TRANSLATE_NOOP("AppMenu", "System Information..."),
       kNoStandardKey, nullptr}}},
};

QKeySequence shortcutOf(const char* name) {
    for (const MenuDef& def : kMenus)
        for (const Item& item : def.items)
            if (qstrcmp(item.name, name) == 0)
                return item.keys();
    return QKeySequence();
}

QHash<QString, AppMenu::Handler>& applicationHandlers() {
    static QHash<QString, AppMenu::Handler> handlers;
    return handlers;
}

// Edit commands carried out by the text field that has the focus.
bool editFocusedField(const QString& item) {
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field)
        return false;
    if (item == QLatin1String("editcut"))
        field->cut();
    else if (item == QLatin1String("editcopy"))
        field->copy();
    else if (item == QLatin1String("editpaste"))
        field->paste();
    else if (item == QLatin1String("editclear"))
        field->del();
    else
        return false;
    return true;
}

} // namespace

void AppMenu::setApplicationHandler(const QString& item, Handler handler) {
    applicationHandlers().insert(item.toLower(), std::move(handler));
}

void AppMenu::addHandler(const QString& item, Handler handler) {
    m_handlers.insert(item.toLower(), std::move(handler));
}

void AppMenu::setEnabled(const QString& item, bool enabled) {
    m_enabled.insert(item.toLower(), enabled);
}

void AppMenu::trigger(const QString& item) const {
    const QString key = item.toLower();
    if (const auto it = m_handlers.find(key); it != m_handlers.end() && *it) {
        (*it)();
        return;
    }
    if (const auto it = applicationHandlers().find(key); it != applicationHandlers().end() && *it) {
        (*it)();
        return;
    }
    if (key == QLatin1String("filequit")) {
        QApplication::closeAllWindows();
        return;
    }
    editFocusedField(key);
}

QMenuBar* AppMenu::install(QMainWindow* window) {
    auto* bar = new QMenuBar(window);
    for (const MenuDef& def : kMenus) {
        QMenu* menu = bar->addMenu(QCoreApplication::translate("AppMenu", def.caption));
        menu->setObjectName(QString::fromUtf8(def.name));
        for (const Item& item : def.items) {
            const QString name = QString::fromUtf8(item.name);
            QAction* action =
                qstrcmp(item.caption, "-") == 0
                    ? menu->addSeparator()
                    : menu->addAction(QCoreApplication::translate("AppMenu", item.caption));
            action->setObjectName(name);
            if (action->isSeparator())
                continue;
            action->setShortcut(item.keys());
            auto enabled = m_enabled.find(name.toLower());
            if (enabled == m_enabled.end() && item.follows)
                enabled = m_enabled.find(QString::fromUtf8(item.follows).toLower());
            action->setEnabled(enabled == m_enabled.end() || *enabled);
            QObject::connect(action, &QAction::triggered, window, [this, name] { trigger(name); });
        }
    }
    window->setMenuBar(bar);
    return bar;
}

void AppMenu::addCloseShortcut(QWidget* window) {
    auto* close = new QAction(window);
    close->setObjectName(QStringLiteral("FileClose"));
    close->setShortcut(shortcutOf("FileClose"));
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

QAction* AppMenu::findItem(QWidget* window, const QString& item) {
    const auto actions = window->findChildren<QAction*>();
    for (QAction* a : actions) {
        if (a->objectName().compare(item, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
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
