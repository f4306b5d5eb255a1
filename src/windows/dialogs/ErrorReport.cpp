/*
 * Turns a caught exception into a report: its demangled class name and, for a RuntimeFailure, its
 * message and the call stack recorded when it was constructed. text lays these out as an Exception
 * line, an optional Description line and a numbered Stack list.
 */
#include "ErrorReport.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <typeinfo>

namespace aberly {

namespace {

QString demangle(const char* name) {
    int status = 0;
    // When demangling fails, __cxa_demangle gives null or a nonzero status and the raw mangled
    // name is shown instead; the buffer it allocates is released with free.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    QString text = QString::fromUtf8(status == 0 && out ? out.get() : name);
    // The program's own classes are named as the user knows them, without their namespace.
    if (text.startsWith(QLatin1String("aberly::")))
        text.remove(0, 8);
    return text;
}

QStringList captureStack() {
    void* frames[64];
    // At most 64 frames are kept; deeper callers are dropped.
    const int n = backtrace(frames, 64);
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
    QStringList out;
    for (int i = 1; symbols && i < n; ++i) // frame 0 is this function
        out << QString::fromUtf8(symbols.get()[i]);
    return out;
}

} // namespace

RuntimeFailure::RuntimeFailure(const std::string& message)
    : std::runtime_error(message), m_stack(captureStack()) {}

ErrorReport ErrorReport::fromException(const std::exception& e) {
    ErrorReport r;
    r.valid = true;
    r.className = demangle(typeid(e).name());
    // Other exception types give only the class name, and because runtime stays false, text leaves
    // out their description and stack.
    if (const auto* failure = dynamic_cast<const RuntimeFailure*>(&e)) {
        r.runtime = true;
        r.message = QString::fromUtf8(failure->what());
        r.stack = failure->stack();
    }
    return r;
}

ErrorReport ErrorReport::unknown() {
    return ErrorReport();
}

QString ErrorReport::text() const {
    const QString t = className + QLatin1Char('\n');
    QString d;
    QString s;
    if (runtime) {
        if (!message.isEmpty())
            d = QCoreApplication::translate("ErrorReport", "Description:") + QLatin1Char(' ') +
                message + QLatin1Char('\n');
        // Each index is right-aligned in four characters: frame 7 becomes three spaces and 7,
        // frame 12 two spaces and 12.
        for (int i = 0; i < stack.size(); ++i)
            s += (QStringLiteral("   ") + QString::number(i)).right(4) + QLatin1Char(' ') +
                 stack[i] + QLatin1Char('\n');
    }
    return QStringLiteral("  ") + QCoreApplication::translate("ErrorReport", "Exception:") +
           QLatin1Char(' ') + t + d + QStringLiteral("      ") +
           QCoreApplication::translate("ErrorReport", "Stack:") + QStringLiteral(" \n") + s;
}

} // namespace aberly
