// The density counts of --density as a numpy array.
#pragma once

#include <pybind11/numpy.h>

#include "sweep/options.h"

// The counts as uint32, a row of x by a column of r, row 0 for x near 0:
// the rows --density writes, in the order it writes them.  Counted on the
// sweep's threads without the GIL.  Throws std::overflow_error (Python's
// OverflowError) when a cell holds more points than a uint32 can count.
pybind11::array density_array(const sweep_options& options);
