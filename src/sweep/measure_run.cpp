#include "sweep/measure_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sweep/positions.h"
#include "sweep/rows.h"
#include "sweep/rows_in_lanes.h"
#include "sweep/shard_work.h"

namespace {

// The rows of measures of the positions [first, last), one orbit at a time,
// each run again for each pass its measures need rather than held: the
// memory does not grow with the points.
std::string measure_rows(const sweep_options& options, const shard_indices& indices,
                         std::int64_t first, std::int64_t last) {
  const auto count = static_cast<std::size_t>(options.points);
  std::string rows;
  for (std::int64_t position = first; position != last; ++position) {
    const std::string r_text = options.grid.text(indices.at(position));
    const logistic_orbit orbit = orbit_of(options, r_text);
    rows += measure_row(r_text + '\t' + options.x0_text + '\t', options.skip, count,
                        measure_orbit_run_again(orbit.r(), orbit.next(), count), options.digits);
  }
  return rows;
}

// Orbits up to this long are held whole, two side by side in the lanes (a
// MiB each); longer ones are run again, one at a time.
constexpr std::int64_t most_points_held = std::int64_t{1} << 16;

// One worker of the measures: takes units of r values in order and writes
// each unit's rows into its block.
void fill_measure_blocks(const sweep_options& options, const shard_indices& indices,
                         std::int32_t r_per_block, position_counter& units, block_window& window) {
  for (std::int64_t unit = units.take(); unit >= 0 && !window.stopped(); unit = units.take()) {
    const std::int64_t first = unit * r_per_block;
    const std::int64_t last = std::min<std::int64_t>(first + r_per_block, indices.count());
    const std::string rows = options.points <= most_points_held
                                 ? measure_rows_in_lanes(options, indices, first, last)
                                 : measure_rows(options, indices, first, last);
    text_block* const text = window.claim(unit);
    if (text == nullptr) return;
    text->room.assign(rows.begin(), rows.end());
    text->size = rows.size();
    window.publish(unit);
  }
}

}  // namespace

int run_measures(const sweep_options& options, text_sink& out) {
  const shard_indices indices(options.grid.size(), options.shard);
  const std::int32_t workers = worker_count(options, indices.count());
  // Rows of about 60 bytes: up to 64 r values a block, but never so many
  // that a worker has fewer than four blocks.
  const std::int32_t r_per_block = std::clamp(indices.count() / (4 * workers), 1, 64);
  const std::int64_t blocks = (std::int64_t{indices.count()} + r_per_block - 1) / r_per_block;
  block_window window(std::max<std::int64_t>(1, std::min<std::int64_t>(8 * workers, blocks)),
                      blocks);
  position_counter units(static_cast<std::int32_t>(blocks));
  worker_threads threads(
      workers, [&] { fill_measure_blocks(options, indices, r_per_block, units, window); },
      [&] { window.stop(); });
  return write_blocks(sweep_measure_header, blocks, window, threads, out);
}
