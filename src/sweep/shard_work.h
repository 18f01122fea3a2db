// What the sweep's three runs share: how many workers a shard's r values
// get, the orbit of each r, and the writer of the blocks in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "map/orbit.h"
#include "runtime/text_sink.h"
#include "runtime/worker_threads.h"
#include "sweep/block_window.h"
#include "sweep/options.h"
#include "text/whole_real.h"

// The orbit of the r that r_text, one of the grid's, names.
inline logistic_orbit orbit_of(const sweep_options& options, const std::string& r_text) {
  return logistic_orbit(read_whole_real(r_text).value, options.x0, options.skip);
}

inline std::int32_t worker_count(const sweep_options& options, std::int32_t positions) {
  return std::max(1, std::min(options.threads, positions));
}

// The values of the orbit a worker formats at a time: a few KiB a thread,
// however many threads.
inline constexpr std::size_t values_at_a_time = 512;

// The writer's side: the header, then the blocks in order as the workers
// complete them; then the workers are joined.  0 or the error number of the
// first write that failed.
int write_blocks(std::string_view header, std::int64_t blocks, block_window& window,
                 worker_threads& threads, text_sink& out);
