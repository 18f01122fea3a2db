// The bodies of the computed responses.  Each count takes the sweep's
// worker threads and ends early, with no value, once stopped is set.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "sweep/options.h"

// GET /density: the bytes logistic-map-sweep writes for the same options.
std::optional<std::string> density_text(const sweep_options& options, std::atomic<bool>& stopped);

// GET /counts, the same counts for the page: a little-endian 32-bit length,
// that many bytes of the r text of each column's first value (a line each),
// then the counts as little-endian 32-bit integers, row after row from the
// row of x near 0, each row column after column.  A frame's caps keep every
// count below 2^32.
std::optional<std::string> density_counts(const sweep_options& options, std::atomic<bool>& stopped);
