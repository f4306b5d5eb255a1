#pragma once
// Small helpers shared by the Python bindings: text and path arguments, and raising a Python
// exception with one of the program's messages.

#include <QString>

#include <pybind11/pybind11.h>

namespace aberly_python {

namespace py = pybind11;

QString toQString(const std::string& text);
std::string toStd(const QString& text);

// A path argument given as str, bytes or os.PathLike.
QString pathArgument(const py::handle& path);

// Raises the Python exception type with the message (UTF-8), ending the current call.
[[noreturn]] void raise(PyObject* type, const QString& message);

} // namespace aberly_python
