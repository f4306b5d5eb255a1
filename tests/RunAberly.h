#pragma once
// Running the built program as a user runs it from a shell, and the test data files.

#include "TestData.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace aberly {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The program with these arguments, to its end (at most a minute), in this environment.
inline Run runAberly(const QStringList& args,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ABERLY_BINARY), args);
    p.waitForFinished(60000);
    return Run{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace aberly
