/*
 * Builds a plain-text system summary: the program's version, the operating system's name and
 * kernel version, the LANG variable when it is set, and the output of uname -a, which exec runs as
 * a child process.
 */
#include "SystemInformation.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>

// Runs a program and returns its standard output and error together; if the program has not
// started within three seconds the result is an empty string, and GetUname then leaves that line
// out.
QString exec(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(3000))
        return QString();
    QByteArray out;
    while (!process.waitForFinished(200)) {
        out += process.readAll();
        if (process.state() == QProcess::NotRunning)
            break;
        if (out.size() > 1 << 20) { // a query that never ends is cut off
            process.kill();
            break;
        }
    }
    out += process.readAll();
    return QString::fromLocal8Bit(out);
}

QString GetUname() {
    QString text =
        QStringLiteral("Aberly ") + QCoreApplication::applicationVersion() + QLatin1Char('\n');
    // The joining space means os is never empty, so only trimming shows that both parts were
    // blank.
    const QString os = QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    text += os.trimmed().isEmpty()
                ? QStringLiteral("Mac OS (unknown)\n")
                : QStringLiteral("Mac OS (") + os.trimmed() + QStringLiteral(")\n");
    const QString lang = qEnvironmentVariable("LANG");
    if (!lang.isEmpty())
        text += QStringLiteral("LANG: ") + lang + QLatin1Char('\n');
    const QString r = exec(QStringLiteral("uname"), {QStringLiteral("-a")});
    if (!r.isEmpty())
        text += r + QLatin1Char('\n');
    return text;
}
