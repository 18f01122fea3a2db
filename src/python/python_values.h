// Python's values on their way to the sweep's options, and the extended
// values on their way to numpy.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "extended/real.h"

// The text a value stands for as an option's argument: a str as it is, a
// float (Python's or numpy's, longdouble included) as the shortest decimal
// without exponent that names it in its own type, anything else as str()
// writes it.  So 3.9 is read as the decimal 3.9, as the programs read it, and
// a longdouble comes back as itself.
std::string argument_text(const pybind11::handle& value);

// x as numpy's longdouble holds it: the same 80 bits where that is the x87
// format, the same value where it is binary128, and the nearest binary64
// where long double is no wider than that.
long double numpy_longdouble(extended_real x);
