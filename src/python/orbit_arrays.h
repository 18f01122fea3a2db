// The orbits of a sweep's values of r, and their measures, as numpy arrays,
// computed on the sweep's threads without the GIL.
#pragma once

#include <pybind11/numpy.h>

#include "sweep/options.h"

// x(skip) to x(skip + points - 1) of the grid's one r, as longdouble.
pybind11::array orbit_array(const sweep_options& options);

// The grid's values of r (longdouble) and x(n) a row an r, a column an n
// (longdouble, r_count by points).
pybind11::tuple sweep_arrays(const sweep_options& options);

// One record an r: r (longdouble), period and cycle (int32), lyapunov
// (float64), the measures of the points x(skip) on as --measure gives them.
pybind11::array measure_array(const sweep_options& options);
