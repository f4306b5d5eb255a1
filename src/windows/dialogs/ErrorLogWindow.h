#pragma once
// The error report window: the failure's class, message and call stack, headed by system
// information gathered on a background thread. Without a report it shows the system
// information alone.

#include "ErrorReport.h"

#include <QDialog>

#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace aberly {

class SpinningWheel;

class ErrorLogWindow : public QDialog {
    Q_OBJECT
public:
    explicit ErrorLogWindow(QWidget* parent = nullptr);
    ~ErrorLogWindow() override;

    // Fills the report and shows the window modally; an empty report shows "unknown exception!".
    void ShowModal(const ErrorReport& report);

    // Reports a failure no handler caught.
    static void report(const ErrorReport& report);
    // The system information alone, in a window titled "About Aberly".
    static ErrorLogWindow* showSystemInformation();

    QString logText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

public:
    bool informationArrived() const;

private:
    struct Handover;
    void poll();

    QPlainTextEdit* m_efLog;
    QPushButton* m_pbOK;
    SpinningWheel* m_wheel;
    QTimer* m_timer;
    std::shared_ptr<Handover> m_handover; // shared with the worker, so it outlives the window
};

} // namespace aberly
