#pragma once
// The one menu definition every window shows (File, Edit, Help with their items, captions and
// shortcuts). A window registers handlers by MenuItem and says which items are enabled; items it
// names no handler for fall back to the application's.

#include <QString>

#include <array>
#include <functional>
#include <optional>

class QMenu;
class QMenuBar;
class QMainWindow;
class QAction;
class QWidget;

namespace aberly {

// The items of the shared menus, in menu order. Their actions' object names (FileOpen, ...,
// HelpSystemInformation) are what tests and the user's own shortcut settings see.
enum class MenuItem {
    Open,
    LoadImage,
    OpenMicrograph,
    FitFolder,
    OpenResults,
    Close,
    Save,
    SaveAs,
    PageSetup,
    Print,
    Quit,
    Copy,
    Cut,
    Paste,
    Clear,
    Preferences,
    About,
    SystemInformation,
};
inline constexpr int kMenuItemCount = int(MenuItem::SystemInformation) + 1;

class AppMenu {
public:
    using Handler = std::function<void()>;

    // Handlers the application provides for every window (About, System Information, Quit).
    static void setApplicationHandler(MenuItem item, Handler handler);

    void addHandler(MenuItem item, Handler handler);
    void setEnabled(MenuItem item, bool enabled);

    // Builds the menu bar on window, one QAction per item.
    QMenuBar* install(QMainWindow* window);
    // The item's action on the installed bar; null before install().
    QAction* action(MenuItem item) const { return m_actions[std::size_t(item)]; }

    // The object name of the item's action.
    static QString objectName(MenuItem item);
    // The action of window (or of its children) with that object name, matched without regard
    // to case: a shared item or one of a window's own menus.
    static QAction* findItem(QWidget* window, const QString& objectName);
    static QAction* findItem(QWidget* window, MenuItem item);

    // Gives a window without a menu bar of its own (a dialog) the Close item's shortcut.
    static void addCloseShortcut(QWidget* window);

    // A window's own menu (View in graph windows), put before Help on an installed bar.
    static QMenu* insertMenu(QMenuBar* bar, const QString& name, const QString& caption);

private:
    void trigger(MenuItem item) const;
    std::array<Handler, kMenuItemCount> m_handlers;
    // Unset: as the item's default (enabled, or as the item it follows).
    std::array<std::optional<bool>, kMenuItemCount> m_enabled;
    std::array<QAction*, kMenuItemCount> m_actions{};
};

} // namespace aberly
