// GET /measure: the sweep's measures of the r values of a frame, one row an
// r, for the page's strip of exponents under the diagram.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "sweep/options.h"

// The bytes logistic-map-sweep --measure writes for the same options
// (options.measure set), from the sweep's own row writer; no value once
// stopped is set, which ends the work after the rows in hand.
std::optional<std::string> measure_text(const sweep_options& options, std::atomic<bool>& stopped);
