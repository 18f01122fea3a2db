/*
 * Counts the points on worker threads, then writes a header and the matrix from the calling
 * thread. The join in count_density comes before write_density, so no worker is still adding when
 * the counts are read.
 */
#include "sweep/density_run.h"

#include <atomic>

#include "sweep/density.h"
#include "sweep/density_lanes.h"
#include "sweep/positions.h"
#include "sweep/run.h"
#include "sweep/shard_work.h"

void count_density(const sweep_options& options, density_columns& matrix,
                   std::atomic<bool>& stopped) {
  const shard_indices indices(options.grid.size(), options.shard);
  position_counter positions(indices.count());
  // The workers draw from one shared position_counter. It is declared before the threads, as are
  // the indices, and so outlives them.
  worker_threads threads(
      worker_count(options, indices.count()),
      [&] { count_points_in_lanes(options, indices, positions, stopped, matrix); },
      [&] { stopped = true; });
  threads.join();
}

int write_density(const sweep_options& options, const density_matrix& matrix, text_sink& out) {
  // Without a window the rows cover 0 to 1, so those ends are named.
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
