#pragma once
// The guard of the parameter window's two size fields: it keeps characters a size can't hold
// out of them and, once the user has left a field, corrects a size below the least or above the
// largest plot with a message. A message never comes between the press and the release of a
// click, and not while the user only moved to Draw or Redraw (those check the sizes first).

#include <QObject>
#include <QSize>

#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace aberly {

class SizeFieldGuard : public QObject {
    Q_OBJECT
public:
    // window: where messages appear; largest: the largest plot size, read afresh at every check.
    SizeFieldGuard(QWidget* window, QLineEdit* height, QLineEdit* width, QPushButton* draw,
                   QPushButton* redraw, std::function<QSize()> largest);

    // The checks of one field or both (width first), each correcting its field after a message.
    void checkHeight();
    void checkWidth();
    void checkBoth();

signals:
    // A size field's text changed (after the filter took out what it can't hold).
    void sizeEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filter(QLineEdit* field);
    void fieldLeft(QLineEdit* field, Qt::FocusReason reason);
    void scheduleChecks(Qt::FocusReason reason);
    void runPendingChecks();
    // Raises a value below least to least, then lowers one above largest to largest, each after
    // its message (whose %1 is the limit).
    void checkField(QLineEdit* field, int least, int largest, const QString& tooSmall,
                    const QString& tooLarge);

    QWidget* m_window;
    QLineEdit* m_height;
    QLineEdit* m_width;
    QPushButton* m_draw;
    QPushButton* m_redraw;
    std::function<QSize()> m_largest;
    bool m_inCheck = false;
    bool m_filtering = false;
    // Size fields left but not yet checked, and whether the check waits for a mouse release.
    bool m_widthPending = false;
    bool m_heightPending = false;
    bool m_awaitsRelease = false;
};

} // namespace aberly
