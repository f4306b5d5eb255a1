/*
 * Gathers the system information text: application version, an operating system line, LANG and the
 * output of "uname -a". exec starts that program directly and collects its merged output under a
 * single deadline.
 */
#include "SystemInformation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSysInfo>

#include <algorithm>

namespace aberly {

// One deadline covers starting and every wait. Output is collected after each wait of at most 200
// ms. The process is killed once the deadline passes or more than 1 << 20 bytes (1 MiB) have been
// collected.
QString exec(const QString& program, const QStringList& arguments, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    // A slice of the remaining time, at least a millisecond (0 would mean no waiting at all).
    const auto slice = [&deadline](qint64 most) {
        return int(std::clamp<qint64>(deadline.remainingTime(), 1, most));
    };
    // A program that can't be started in time gives an empty text, as a failed start does.
    if (!process.waitForStarted(slice(timeoutMs)))
        return QString();
    QByteArray out;
    while (!process.waitForFinished(slice(200))) {
        out += process.readAll();
        if (process.state() == QProcess::NotRunning)
            break;
        // A query that hangs or never ends is cut off.
        if (deadline.hasExpired() || out.size() > 1 << 20) {
            process.kill();
            process.waitForFinished(1000);
            break;
        }
    }
    out += process.readAll();
    return QString::fromLocal8Bit(out);
}

// The product name alone is shown when it already contains the kernel text. Product and kernel
// both appear only when neither is empty and the product doesn't contain the kernel.
QString systemLine() {
    const QString product = QSysInfo::prettyProductName().trimmed();
    const QString kernel =
        (QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()).trimmed();
    if (product.isEmpty() && kernel.isEmpty())
        return QCoreApplication::translate("SystemInformation", "System: unknown");
    if (kernel.isEmpty() || product.contains(kernel))
        return QCoreApplication::translate("SystemInformation", "System: %1").arg(product);
    if (product.isEmpty())
        return QCoreApplication::translate("SystemInformation", "System: %1").arg(kernel);
    return QCoreApplication::translate("SystemInformation", "System: %1, kernel %2")
        .arg(product, kernel);
}

// Every line ends with a newline; the LANG and uname lines are left out when empty.
QString systemInformationText() {
    QString text = QCoreApplication::translate("SystemInformation", "Aberly %1")
                       .arg(QCoreApplication::applicationVersion()) +
                   QLatin1Char('\n');
    text += systemLine() + QLatin1Char('\n');
    const QString lang = qEnvironmentVariable("LANG");
    if (!lang.isEmpty())
        text += QStringLiteral("LANG: ") + lang + QLatin1Char('\n');
    const QString r = exec(QStringLiteral("uname"), {QStringLiteral("-a")});
    if (!r.isEmpty())
        text += r + QLatin1Char('\n');
    return text;
}

} // namespace aberly
