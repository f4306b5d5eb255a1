#pragma once
// Answers the dialogs the code under test opens, so that no test waits for a person.
//
// Every answerer has a deadline and a handle. An answer usually refers to the test's own local
// variables, so it must never run after that test: cleanup() calls cancelDialogAnswers(), and an
// answerer that finds another test running, or its deadline passed, stops without answering.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace aberly {

namespace DialogAnswererDetail {

struct State {
    QPointer<QTimer> timer;
    bool fired = false;   // the answer ran
    bool expired = false; // the deadline passed without a dialog
};

// Parent of every waiting answerer, so that they can be cancelled together.
inline QObject* waiting() {
    static QPointer<QObject> holder;
    if (!holder)
        holder = new QObject(qApp);
    return holder;
}

inline QByteArray currentTest() {
    return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
}

} // namespace DialogAnswererDetail

// A handle on one answerer.
class DialogAnswer {
public:
    explicit DialogAnswer(std::shared_ptr<DialogAnswererDetail::State> state)
        : m_state(std::move(state)) {}
    // The dialog appeared and was answered.
    bool fired() const { return m_state->fired; }
    // The deadline passed and no dialog appeared.
    bool expired() const { return m_state->expired; }
    bool pending() const { return m_state->timer && m_state->timer->isActive(); }
    // Stops waiting: the answer will not run.
    void cancel() {
        if (m_state->timer) {
            m_state->timer->stop();
            m_state->timer->deleteLater();
        }
    }

private:
    std::shared_ptr<DialogAnswererDetail::State> m_state;
};

// Generous for a sanitizer build on a busy machine; a dialog that comes at all comes at once.
constexpr int kDialogDeadlineMs = 30000;

// Runs answer on the next modal dialog that appears (polled every few milliseconds) within the
// deadline.
inline DialogAnswer whenDialogAppears(std::function<void(QWidget*)> answer,
                                      int deadlineMs = kDialogDeadlineMs) {
    auto state = std::make_shared<DialogAnswererDetail::State>();
    auto* timer = new QTimer(DialogAnswererDetail::waiting());
    state->timer = timer;
    timer->setInterval(5);
    const QDeadlineTimer deadline(deadlineMs);
    const QByteArray test = DialogAnswererDetail::currentTest();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, deadline, test, state] {
        const bool otherTest = DialogAnswererDetail::currentTest() != test;
        if (otherTest || deadline.hasExpired()) {
            state->expired = !otherTest;
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        state->fired = true;
        answer(w);
    });
    timer->start();
    return DialogAnswer(state);
}

// Cancels every answerer still waiting; returns how many there were. Tests call it from
// cleanup(), where a non-zero count means a dialog the test expected never came.
inline int cancelDialogAnswers() {
    int pending = 0;
    for (QTimer* t : DialogAnswererDetail::waiting()->findChildren<QTimer*>()) {
        if (t->isActive())
            ++pending;
        t->stop();
        t->deleteLater();
    }
    return pending;
}

// Clicks the button whose caption (without "&") is text; returns false when there is none.
inline bool clickButton(QWidget* dialog, const QString& text) {
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (b->text().remove(QLatin1Char('&')) == text) {
            b->click();
            return true;
        }
    }
    return false;
}

// Answers the next message box with the button named text, remembering what it said.
inline DialogAnswer answerMessage(const QString& text, QString* said = nullptr) {
    return whenDialogAppears([text, said](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && said)
            *said = box->text();
        clickButton(w, text);
    });
}

// Answers the next file dialog with path (an empty path cancels it).
inline DialogAnswer answerFileDialog(const QString& path) {
    return whenDialogAppears([path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            w->close();
            return;
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

} // namespace aberly
