// The rows of a unit of work, the r values at positions [first, last) of the
// shard, with their orbits two side by side (map/lanes.h): the same bytes as
// one orbit at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "sweep/block_window.h"
#include "sweep/options.h"
#include "sweep/positions.h"

// The table's rows of those r values, all in the one block, appended to text.
void append_rows_in_lanes(const sweep_options& options, const shard_indices& indices,
                          std::int64_t first, std::int64_t last, text_block& text);

// Each of those r values measured, as measured(k, r, points) for the k-th r
// of the unit and its points, in whichever order the lanes finish them.
void measure_in_lanes(const sweep_options& options, const shard_indices& indices,
                      std::int64_t first, std::int64_t last,
                      const std::function<void(std::size_t, extended_real,
                                               std::span<const extended_real>)>& measured);

// Their rows of measures.
std::string measure_rows_in_lanes(const sweep_options& options, const shard_indices& indices,
                                  std::int64_t first, std::int64_t last);
