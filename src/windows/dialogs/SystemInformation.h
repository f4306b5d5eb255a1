#pragma once
// The system information block of the error report: application version, operating system,
// language setting and the output of a fixed system query.

#include <QString>
#include <QStringList>

namespace aberly {

// Runs a program with arguments (never through a shell) and returns what it printed, empty
// when it can't be run. A program still running after timeoutMs is stopped; what it printed
// until then is returned.
QString exec(const QString& program, const QStringList& arguments, int timeoutMs = 5000);

// The operating system as the user knows it, with its kernel ("System: ..." line).
QString systemLine();

QString systemInformationText();

} // namespace aberly
