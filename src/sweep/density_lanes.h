// One worker of the density matrix with two orbits side by side
// (map/lanes.h): the same counts as one orbit at a time.
#pragma once

#include <atomic>

#include "sweep/density.h"
#include "sweep/options.h"
#include "sweep/positions.h"

// Takes r values in order until there are none or stopped is set, and adds
// their points' counts to matrix, a column at a time.
void count_points_in_lanes(const sweep_options& options, const shard_indices& indices,
                           position_counter& positions, const std::atomic<bool>& stopped,
                           density_columns& matrix);
