#include "sweep/density_run.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "sweep/density.h"
#include "sweep/density_lanes.h"
#include "sweep/positions.h"
#include "sweep/run.h"
#include "sweep/shard_work.h"

namespace {

// One worker of the density matrix: takes r values in order and counts
// their points, one column at a time.
void count_points(const sweep_options& options, const shard_indices& indices,
                  position_counter& positions, const std::atomic<bool>& stopped,
                  density_columns& matrix) {
  const density_size size = *options.density;
  std::vector<extended_real> values(
      std::min(values_at_a_time, static_cast<std::size_t>(options.points)));
  std::vector<double> narrowed(values.size());
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(size.rows));
  std::int32_t column = -1;
  const auto add_counts = [&] {
    if (column >= 0) matrix.add(column, counts);
    std::fill(counts.begin(), counts.end(), 0);
  };
  for (std::int64_t position = positions.take(); position >= 0 && !stopped;
       position = positions.take()) {
    const std::int32_t i = indices.at(position);
    const std::int32_t r_column = density_column(i, options.grid.size(), size.columns);
    if (r_column != column) {
      add_counts();
      column = r_column;
    }
    logistic_orbit orbit = orbit_of(options, options.grid.text(i));
    for (std::int32_t done = 0; done < options.points;) {
      const auto count = std::min(values.size(), static_cast<std::size_t>(options.points - done));
      const std::span<extended_real> block_values(values.data(), count);
      orbit.fill(block_values);
      // Narrowed in a pass of their own: on x86 each goes out of the x87
      // through memory, and read back at once it would wait for the store.
      std::transform(block_values.begin(), block_values.end(), narrowed.begin(),
                     [](extended_real x) { return narrow_to_binary64(x); });
      if (options.window) {
        for (std::size_t k = 0; k < count; ++k) {
          if (const auto row = options.window->row(narrowed[k])) {
            ++counts[static_cast<std::size_t>(*row)];
          }
        }
      } else {
        const density_rows rows(size.rows);
        for (std::size_t k = 0; k < count; ++k) rows.count(counts.data(), narrowed[k]);
      }
      done += static_cast<std::int32_t>(count);
    }
  }
  add_counts();
}

}  // namespace

void count_density(const sweep_options& options, density_columns& matrix,
                   std::atomic<bool>& stopped) {
  const shard_indices indices(options.grid.size(), options.shard);
  position_counter positions(indices.count());
  worker_threads threads(
      worker_count(options, indices.count()),
      [&] {
        if (options.lanes == 2) {
          count_points_in_lanes(options, indices, positions, stopped, matrix);
        } else {
          count_points(options, indices, positions, stopped, matrix);
        }
      },
      [&] { stopped = true; });
  threads.join();
}

int write_density(const sweep_options& options, const density_matrix& matrix, text_sink& out) {
  const std::string header = density_header(*options.density, options.grid.text(0),
                                            options.grid.text(options.grid.size() - 1),
                                            options.window ? options.window->from_text() : "0",
                                            options.window ? options.window->to_text() : "1");
  if (const int error = out.write(header); error != 0) return error;
  if (const int error = matrix.write(out); error != 0) return error;
  return out.flush();
}

int run_density(const sweep_options& options, text_sink& out) {
  density_matrix matrix(*options.density);
  std::atomic<bool> stopped{false};
  count_density(options, matrix, stopped);
  return write_density(options, matrix, out);
}
