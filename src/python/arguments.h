// The module's keyword arguments as the programs' options: each the text of
// the program's option of that name, checked by the program's own code, so
// that a bad one is refused with the program's message, which the module
// raises as ValueError.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "locate/options.h"
#include "sweep/options.h"

// One option: the program's name without its dashes and the Python value,
// None for an option left to the program's default (the sweep's --threads:
// all the processors this process may use).
using python_option = std::pair<std::string_view, pybind11::handle>;

// Throws option_error for the first option the sweep refuses.
sweep_options python_sweep_options(const std::vector<python_option>& options);

// Throws option_error for the first option the locator refuses.
locate_options python_locate_options(const std::vector<python_option>& options);
