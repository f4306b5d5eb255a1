#pragma once
// What the error report shows of a failure: its class, message and call stack.

#include <QString>
#include <QStringList>

#include <exception>
#include <stdexcept>

namespace aberly {

// A runtime failure that records the call stack where it was raised.
class RuntimeFailure : public std::runtime_error {
public:
    explicit RuntimeFailure(const std::string& message);
    const QStringList& stack() const { return m_stack; }

private:
    QStringList m_stack;
};

struct ErrorReport {
    bool valid = false;   // false: nothing was caught ("unknown exception!")
    bool runtime = false; // a RuntimeFailure: message and stack are reported
    QString className;
    QString message;
    QStringList stack;

    static ErrorReport fromException(const std::exception& e);
    static ErrorReport unknown();

    // The report text: "  Exception: ", "Description: " (when there is a message),
    // "      Stack: " and one line per stack entry with its index in four columns.
    QString text() const;
};

} // namespace aberly
