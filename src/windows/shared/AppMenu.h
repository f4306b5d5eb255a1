#pragma once
// The one menu definition every window shows (File, Edit, Help with their items, captions and
// shortcuts). A window registers handlers by item name (matched without regard to case) and
// says which items are enabled; items it names no handler for fall back to the application's.

#include <QHash>
#include <QString>

#include <functional>

class QMenu;
class QMenuBar;
class QMainWindow;
class QAction;
class QWidget;

namespace aberly {

class AppMenu {
public:
    using Handler = std::function<void()>;

    // Handlers the application provides for every window (About).
    static void setApplicationHandler(const QString& item, Handler handler);

    void addHandler(const QString& item, Handler handler);
    void setEnabled(const QString& item, bool enabled);

    // Builds the menu bar on window; items are QActions named by item name.
    QMenuBar* install(QMainWindow* window);

    static QAction* findItem(QWidget* window, const QString& item);

    // Gives a window without a menu bar of its own (a dialog) the Close item's shortcut.
    static void addCloseShortcut(QWidget* window);

    // A window's own menu (View in graph windows), put before Help on an installed bar.
    static QMenu* insertMenu(QMenuBar* bar, const QString& name, const QString& caption);

private:
    void trigger(const QString& item) const;
    QHash<QString, Handler> m_handlers; // keyed by lower-case item name
    QHash<QString, bool> m_enabled;
};

} // namespace aberly
