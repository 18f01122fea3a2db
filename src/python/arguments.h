// The module's keyword arguments as the sweep's options: each read by the
// sweep's own parser as --name=text, so that a bad one is refused with the
// sweep's message, which the module raises as ValueError.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "sweep/options.h"

// One option: the sweep's name without its dashes and the Python value,
// None for an option left to the sweep's default (--threads: all the processors
// this process may use).
using python_option = std::pair<std::string_view, pybind11::handle>;

// Throws option_error as the parser does.
sweep_options python_sweep_options(const std::vector<python_option>& options);
