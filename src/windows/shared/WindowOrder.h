#pragma once
// Keeps the application's top-level windows in front-to-back order (Qt gives no z-order list):
// a window moves to the front when it is shown or activated.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace aberly {

class WindowOrder : public QObject {
    Q_OBJECT
public:
    // The one tracker, installed on the application at first use.
    static WindowOrder& instance();

    // Visible and hidden top-level windows, front-most first.
    QList<QWidget*> frontToBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowOrder();
    void bringToFront(QWidget* w);
    QList<QPointer<QWidget>> m_order;
};

} // namespace aberly
