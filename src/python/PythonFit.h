#pragma once
// aberly.fit: one micrograph's CTF fit in Python, through the command line's own read, spectrum
// and fit, as a dict of the results line's values and the rotational-average rows; and the
// batch functions (fit_many) around it, written in Python and compiled into the module.

#include <pybind11/pybind11.h>

namespace aberly_python {

// Adds fit and fit_many (and their helpers) to the module.
void bindFit(pybind11::module_& m);

} // namespace aberly_python
