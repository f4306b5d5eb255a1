#pragma once
// The aberrations of aberly.Parameters by name (Krivanek's or Haider's) and the defocus spread
// from Cc: set_aberration, aberration, set_focus_spread_from_cc and its companions.

#include "ParameterSet.h"

#include <pybind11/pybind11.h>

namespace aberly_python {

// Adds the methods to the Parameters class.
void bindAberrations(pybind11::class_<aberly::ParameterSet>& cls);

} // namespace aberly_python
