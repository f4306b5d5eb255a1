/*
 * Shows a read-only text report with an OK button and a spinning wheel while a low-priority worker
 * thread gathers system information. The worker writes its text into a mutex-guarded handover
 * object that it shares with the window. A one-second timer polls that object; once the text is
 * there, it goes above the report and the wheel is hidden. The static report and
 * showSystemInformation create the window, which deletes itself on close.
 */
#include "ErrorLogWindow.h"

#include "AppMenu.h"
#include "MsgBoxEx.h"
#include "SpinningWheel.h"
#include "SystemInformation.h"

#include <QFontDatabase>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace aberly {

struct ErrorLogWindow::Handover {
    QMutex mutex;
    QString uname; // written once by the worker, when complete
};

ErrorLogWindow::ErrorLogWindow(QWidget* parent)
    : QDialog(parent), m_handover(std::make_shared<Handover>()) {
    setObjectName(QStringLiteral("ErrorLogWindow"));
    setWindowTitle(tr("Error"));
    setAttribute(Qt::WA_DeleteOnClose);
    AppMenu::addCloseShortcut(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(450, 300);
    m_efLog = new QPlainTextEdit(this);
    m_efLog->setObjectName(QStringLiteral("efLog"));
    m_efLog->setReadOnly(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_efLog->setFont(mono);
    m_efLog->setLineWrapMode(QPlainTextEdit::WidgetWidth); // long system lines wrap
    m_efLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pbOK = new QPushButton(tr("OK"), this);
    m_pbOK->setObjectName(QStringLiteral("pbOK"));
    m_pbOK->setDefault(true);
    connect(m_pbOK, &QPushButton::clicked, this, &QDialog::accept);
    m_wheel = new SpinningWheel(this);
    m_wheel->setObjectName(QStringLiteral("wheel"));
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ErrorLogWindow::poll);
    m_timer->start();

    // The worker holds only the handover, never the window.
    std::shared_ptr<Handover> handover = m_handover;
    QThread* worker = QThread::create([handover] {
        const QString text = systemInformationText();
        QMutexLocker lock(&handover->mutex);
        handover->uname = text;
    });
    // The thread object deletes itself once its function has returned.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::LowPriority);
}

ErrorLogWindow::~ErrorLogWindow() = default;

void ErrorLogWindow::poll() {
    QString uname;
    {
        QMutexLocker lock(&m_handover->mutex);
        uname = m_handover->uname;
    }
    // An empty handover means the worker has not written yet, so the timer keeps polling.
    if (uname.isEmpty())
        return;
    m_timer->stop();
    m_efLog->setPlainText(uname + m_efLog->toPlainText());
    m_wheel->hide();
}

bool ErrorLogWindow::informationArrived() const {
    // Only poll stops the timer, and only once the information is shown, so an inactive timer
    // marks its arrival.
    return !m_timer->isActive();
}

QString ErrorLogWindow::logText() const {
    return m_efLog->toPlainText();
}

void ErrorLogWindow::ShowModal(const ErrorReport& report) {
    if (!report.valid) {
        showMessage(nullptr, tr("unknown exception!"));
        return;
    }
    m_efLog->setPlainText(report.text());
    m_timer->start(1000);
    setModal(true);
    exec();
}

void ErrorLogWindow::report(const ErrorReport& report) {
    auto* w = new ErrorLogWindow;
    if (!report.valid) {
        w->deleteLater();
        showMessage(nullptr, tr("unknown exception!"));
        return;
    }
    w->ShowModal(report);
}

ErrorLogWindow* ErrorLogWindow::showSystemInformation() {
    auto* w = new ErrorLogWindow;
    w->setWindowTitle(tr("About Aberly"));
    w->setModal(false);
    w->show();
    return w;
}

void ErrorLogWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The text fills the window above a 52-pixel strip; at the initial 450 by 300 it is 248 pixels
    // high and the button sits at 350, 260.
    m_efLog->setGeometry(0, 0, width(), height() - 52);
    m_pbOK->setGeometry(width() - 100, height() - 40, 80, 26);
    m_wheel->setGeometry(20, height() - 36, 16, 16);
}

} // namespace aberly
