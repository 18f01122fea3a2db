// The yardstick of the density count's two lanes: the same matrix counted
// one orbit at a time, as the sweep counted it before its lanes, each r's
// points filled a block at a time and counted after the block.  It runs on
// one worker thread, as the sweep's count does on one thread, so that both
// are timed with the thread's start and its floating-point environment.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "extended/real.h"
#include "map/orbit.h"
#include "runtime/worker_threads.h"
#include "sweep/density.h"
#include "sweep/options.h"
#include "text/whole_real.h"

namespace one_orbit_density_detail {

// The rows of one block of points added to counts.
template <class RowOf>
void count_block(std::span<const double> narrowed, RowOf row_of,
                 std::vector<std::uint64_t>& counts) {
  for (const double x : narrowed) {
    if (const auto row = row_of(x)) ++counts[static_cast<std::size_t>(*row)];
  }
}

template <class RowOf>
void count_orbits(const sweep_options& options, RowOf row_of, density_columns& matrix) {
  const density_size size = *options.density;
  constexpr std::size_t values_at_a_time = 512;
  std::vector<extended_real> values(
      std::min(values_at_a_time, static_cast<std::size_t>(options.points)));
  std::vector<double> narrowed(values.size());
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(size.rows));
  std::int32_t column = -1;
  const auto add_counts = [&] {
    if (column >= 0) matrix.add(column, counts);
    std::fill(counts.begin(), counts.end(), 0);
  };
  for (std::int32_t i = 0; i < options.grid.size(); ++i) {
    const std::int32_t r_column = density_column(i, options.grid.size(), size.columns);
    if (r_column != column) {
      add_counts();
      column = r_column;
    }
    logistic_orbit orbit(read_whole_real(options.grid.text(i)).value, options.x0, options.skip);
    for (std::int32_t done = 0; done < options.points;) {
      const auto count = std::min(values.size(), static_cast<std::size_t>(options.points - done));
      const std::span<extended_real> block(values.data(), count);
      orbit.fill(block);
      // Narrowed in a pass of their own: on x86 each goes out of the x87
      // through memory, and read back at once it would wait for the store.
      std::transform(block.begin(), block.end(), narrowed.begin(),
                     [](extended_real x) { return narrow_to_binary64(x); });
      count_block(std::span<const double>(narrowed.data(), count), row_of, counts);
      done += static_cast<std::int32_t>(count);
    }
  }
  add_counts();
}

}  // namespace one_orbit_density_detail

// The density matrix of options (density set, one shard) counted into
// matrix one orbit at a time.
inline void count_density_one_orbit_at_a_time(const sweep_options& options,
                                              density_columns& matrix) {
  using one_orbit_density_detail::count_orbits;
  const std::int32_t rows = options.density->rows;
  worker_threads thread(
      1,
      [&] {
        if (options.window) {
          count_orbits(options, [&](double x) { return options.window->row(x); }, matrix);
        } else {
          count_orbits(options, [rows](double x) { return density_row(x, rows); }, matrix);
        }
      },
      [] {});
  thread.join();
}
