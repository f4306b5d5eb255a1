/*
 * Converts between QString and std::string as UTF-8, decodes Python path arguments, and raises
 * Python exceptions carrying Qt messages.
 */
#include "PythonSupport.h"

namespace aberly_python {

QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

std::string toStd(const QString& text) {
    return text.toStdString();
}

QString pathArgument(const py::handle& path) {
    // os.fsdecode accepts str, bytes and os.PathLike, and decodes bytes with the filesystem
    // encoding.
    const py::object text = py::module_::import("os").attr("fsdecode")(path);
    return toQString(text.cast<std::string>());
}

void raise(PyObject* type, const QString& message) {
    PyErr_SetString(type, message.toUtf8().constData());
    throw py::error_already_set();
}

} // namespace aberly_python
