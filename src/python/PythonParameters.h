#pragma once
// The Python class aberly.Parameters over a ParameterSet: one property per field of the
// parameter file, read_ctf and write.

#include "ParameterSet.h"

#include <pybind11/pybind11.h>

namespace aberly_python {
using namespace aberly;

// Adds the Parameters class and read_ctf to the module.
void bindParameters(pybind11::module_& m);

// Raises the exception that fits a failed read or write, with the program's message.
[[noreturn]] void raiseFailure(ParameterSet::Failure failure, const QString& message);

} // namespace aberly_python
