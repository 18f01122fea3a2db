// The locator's tables as numpy structured arrays, located on a thread of
// their own without the GIL.  Each located value comes twice: as the text the
// locator prints, only the digits its enclosure guarantees, and as the
// longdouble that the program's reader makes of that text.
#pragma once

#include <pybind11/numpy.h>

#include "locate/options.h"

// The rows of --cascade and the extrapolated delta of its last line:
// (rows, estimate), estimate a record with the fields delta and delta_text.
pybind11::tuple cascade_arrays(const locate_options& options);

// The rows of --period, one record a window.
pybind11::array window_array(const locate_options& options);
