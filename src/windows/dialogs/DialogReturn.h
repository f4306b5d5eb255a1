#pragma once
// Gives the focus back to the window that opened a dialog when the dialog closes, and tells the
// activations that follow a dialog's closing (the window system handing the focus to whatever
// window it picks) from a person bringing a window forward.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace aberly {

class DialogReturn : public QObject {
    Q_OBJECT
public:
    // The one watcher, installed on the application at first use.
    static DialogReturn& instance();

    // True while a dialog blocks the whole application, and from a dialog's closing until the
    // window that opened it is active again (or, should the window system never activate it,
    // for half a second): an activation of another window meanwhile is the window system's
    // choice, not a person's.
    bool returning() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DialogReturn();
    void dialogShown(QWidget* dialog);
    void dialogHidden(QWidget* dialog);
    void settle();

    // The window each open dialog came from.
    QHash<QWidget*, QPointer<QWidget>> m_openers;
    // The window the focus goes back to, while it is on its way.
    QPointer<QWidget> m_opener;
    // Ends the return when the window system never activates the opener.
    QTimer m_deadline;
};

} // namespace aberly
