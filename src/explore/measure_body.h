// GET /measure: the sweep's measures of the r values of a frame, one row an
// r, for the page's strip of exponents under the diagram.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "sweep/options.h"

// The bytes logistic-map-sweep --measure writes for the same options
// (options.measure set), from the sweep's own row writer; no value once
// stopped is set, which ends the work after the rows in hand.
std::optional<std::string> measure_text(const sweep_options& options, std::atomic<bool>& stopped);

// The most bytes the table can have, from its rows' longest texts: a row
// holds r (at most r_grid::longest_text), x0 as given, four counts of at
// most 20 digits and two measures of at most 32 characters.
std::int64_t measure_text_bound(const sweep_options& options);
