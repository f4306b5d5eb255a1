#pragma once
// Answers the dialogs the code under test opens, so that no test waits for a person.

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>

// Runs answer on the next modal dialog that appears (polled every few milliseconds).
inline void whenDialogAppears(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(w);
    });
    timer->start();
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
inline void answerMessage(const QString& text, QString* said = nullptr) {
    whenDialogAppears([text, said](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && said)
            *said = box->text();
        clickButton(w, text);
    });
}

// Answers the next file dialog with path (an empty path cancels it).
inline void answerFileDialog(const QString& path) {
    whenDialogAppears([path](QWidget* w) {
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
