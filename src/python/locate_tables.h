// The locator's tables as numpy structured arrays, located on a thread of
// their own without the GIL.  Each located value comes four times: as the
// text the locator prints, only the digits its enclosure guarantees, as the
// longdouble that the program's reader makes of that text, and as the two
// ends of its proving bracket.
#pragma once

#include <pybind11/numpy.h>

#include "locate/options.h"

// The rows of --cascade and the estimates of its last lines: (rows, estimate).
pybind11::tuple cascade_arrays(const locate_options& options);

// The rows of --period, one record a window.
pybind11::array window_array(const locate_options& options);

// The rows of --entropy, one record an r.
pybind11::array entropy_array(const locate_options& options);
