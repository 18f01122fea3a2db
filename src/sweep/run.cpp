#include "sweep/run.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "sweep/block_window.h"
#include "sweep/density.h"
#include "sweep/density_lanes.h"
#include "sweep/orbit.h"
#include "sweep/positions.h"
#include "runtime/processor_count.h"
#include "sweep/rows.h"
#include "sweep/rows_in_lanes.h"
#include "text/whole_real.h"
#include "runtime/worker_threads.h"

namespace {

// The orbit of the r that r_text, one of the grid's, names.
sweep_orbit orbit_of(const sweep_options& options, const std::string& r_text) {
  return sweep_orbit(read_whole_real(r_text).value, options.x0, options.skip);
}

std::int32_t worker_count(const sweep_options& options, std::int32_t positions) {
  return std::max(1, std::min(options.threads, positions));
}

// The rows in blocks of about 256 KiB, which the writer writes in one go:
// several r values a block when their rows are short, but never so many that
// a worker has fewer than four blocks to fill, and several blocks an r when
// they are long.  A row's prefix is an r text, x0 and two tabs.
struct table_layout {
  table_layout(const sweep_options& options, std::int32_t r_count, std::int32_t workers) {
    constexpr std::size_t block_bytes = table_block_bytes;
    const std::size_t row_bytes =
        r_grid::longest_text + 2 + options.x0_text.size() + max_row_tail_size(options.digits);
    const auto points = static_cast<std::size_t>(options.points);
    rows_per_block =
        static_cast<std::int32_t>(std::clamp<std::size_t>(block_bytes / row_bytes, 1, points));
    blocks_per_r = (options.points - 1) / rows_per_block + 1;
    const std::size_t r_fitting = blocks_per_r == 1 ? block_bytes / (row_bytes * points) : 1;
    const std::int32_t r_shared = std::max(1, r_count / (4 * workers));
    r_per_block = static_cast<std::int32_t>(
        std::clamp<std::size_t>(r_fitting, 1, static_cast<std::size_t>(r_shared)));
    blocks = (std::int64_t{r_count} + r_per_block - 1) / r_per_block * blocks_per_r;
  }
  std::int32_t rows_per_block;
  std::int32_t blocks_per_r;  // more than 1 only when r_per_block is 1
  std::int32_t r_per_block;
  std::int64_t blocks;
};

// Enough blocks in flight for every worker to be two of its units of work
// ahead of the writer, within bounds: at least four blocks a worker, so
// that the writer is never what they wait for, at most eight (2 MiB), and
// never more than 1024 blocks (256 MiB) in all.  Workers beyond the
// processors get none of their own: they only take turns with the others,
// and wait for a block to fill.
std::int64_t window_size(std::int32_t workers, const table_layout& layout) {
  const std::int64_t per_worker = std::clamp<std::int64_t>(
      2 * std::int64_t{layout.blocks_per_r}, least_blocks_per_worker, most_blocks_per_worker);
  const std::int64_t running = std::min(workers, available_processors());
  return std::max<std::int64_t>(
      1, std::min({per_worker * running, layout.blocks, most_blocks_in_flight}));
}

// The values of the orbit a worker formats at a time: a few KiB a thread,
// however many threads.
constexpr std::size_t values_at_a_time = 512;

// A worker's rows: the orbits of a unit of work written into its blocks,
// each block published once it is complete, in the room kept from one unit
// to the next.
class block_filler {
 public:
  block_filler(const sweep_options& options, const table_layout& layout, block_window& window)
      : options_(options),
        layout_(layout),
        window_(window),
        values_(std::min(values_at_a_time, static_cast<std::size_t>(layout.rows_per_block))) {}

  // The rows of the r values of one unit of work, the positions [first,
  // last) of the shard, from block first_block on: one block for all of
  // them, or blocks_per_r blocks for the one r.  False once the window has
  // stopped.
  bool fill(const shard_indices& indices, std::int64_t first, std::int64_t last,
            std::int64_t first_block) {
    if (options_.lanes == 2 && layout_.blocks_per_r == 1 && last - first >= 2) {
      text_block* const text = window_.claim(first_block);
      if (text == nullptr) return false;
      text->size = 0;
      append_rows_in_lanes(options_, indices, first, last, *text);
      window_.publish(first_block);
      return true;
    }
    text_block* text = nullptr;
    for (std::int64_t position = first; position != last; ++position) {
      const std::string r_text = options_.grid.text(indices.at(position));
      const std::string prefix = r_text + '\t' + options_.x0_text + '\t';
      sweep_orbit orbit = orbit_of(options_, r_text);
      for (std::int32_t b = 0; b < layout_.blocks_per_r; ++b) {
        if (text == nullptr) {
          text = window_.claim(first_block + b);
          if (text == nullptr) return false;
          text->size = 0;
        }
        append_rows(*text, prefix, orbit, b * layout_.rows_per_block);
        if (layout_.blocks_per_r > 1) {
          window_.publish(first_block + b);
          text = nullptr;
        }
      }
    }
    if (text != nullptr) window_.publish(first_block);
    return true;
  }

 private:
  void append_rows(text_block& text, const std::string& prefix, sweep_orbit& orbit,
                   std::int32_t first_row) {
    const auto rows =
        static_cast<std::size_t>(std::min(layout_.rows_per_block, options_.points - first_row));
    const std::size_t room = text.size + rows_room(rows, prefix, options_.digits);
    if (text.room.size() < room) text.room.resize(room);
    for (std::size_t done = 0; done < rows;) {
      const std::span<extended_real> values(values_.data(), std::min(values_.size(), rows - done));
      orbit.fill(values);
      char* const first = text.room.data() + text.size;
      const std::int64_t n = options_.skip + first_row + static_cast<std::int64_t>(done);
      text.size +=
          static_cast<std::size_t>(write_rows(first, prefix, n, values, options_.digits) - first);
      done += values.size();
    }
  }

  const sweep_options& options_;
  const table_layout& layout_;
  block_window& window_;
  std::vector<extended_real> values_;
};

// One worker of the table: takes units of work in order and fills their blocks.
void fill_blocks(const sweep_options& options, const shard_indices& indices,
                 const table_layout& layout, position_counter& units, block_window& window) {
  block_filler filler(options, layout, window);
  for (std::int64_t unit = units.take(); unit >= 0 && !window.stopped(); unit = units.take()) {
    const std::int64_t first = unit * layout.r_per_block;
    const std::int64_t last = std::min<std::int64_t>(first + layout.r_per_block, indices.count());
    if (!filler.fill(indices, first, last, unit * layout.blocks_per_r)) return;
  }
}

// The writer's side: the header, then the blocks in order as the workers
// complete them; then the workers are joined.
int write_blocks(std::string_view header, std::int64_t blocks, block_window& window,
                 worker_threads& threads, text_sink& out) {
  int error = out.write(header);
  for (std::int64_t block = 0; block < blocks && error == 0; ++block) {
    const text_block* const text = window.next();
    if (text == nullptr) break;  // a worker failed; join() says why
    error = out.write(text->text());
    window.release();
  }
  if (error != 0) window.stop();
  threads.join();
  return error != 0 ? error : out.flush();
}

int run_table(const sweep_options& options, text_sink& out) {
  const shard_indices indices(options.grid.size(), options.shard);
  const std::int32_t workers = worker_count(options, indices.count());
  const table_layout layout(options, indices.count(), workers);
  block_window window(window_size(workers, layout), layout.blocks);
  position_counter positions(static_cast<std::int32_t>(layout.blocks / layout.blocks_per_r));

  // The workers first: a thread that cannot be started leaves standard
  // output as it was.
  worker_threads threads(
      workers, [&] { fill_blocks(options, indices, layout, positions, window); },
      [&] { window.stop(); });
  return write_blocks(sweep_table_header, layout.blocks, window, threads, out);
}

// The rows of measures of the positions [first, last), one orbit at a time.
// The orbit of one r is held whole, M values, since the period compares
// points any distance apart.
std::string measure_rows(const sweep_options& options, const shard_indices& indices,
                         std::int64_t first, std::int64_t last) {
  std::vector<extended_real> values(static_cast<std::size_t>(options.points));
  std::string rows;
  for (std::int64_t position = first; position != last; ++position) {
    const std::string r_text = options.grid.text(indices.at(position));
    sweep_orbit orbit = orbit_of(options, r_text);
    orbit.fill(values);
    rows += measure_row(r_text + '\t' + options.x0_text + '\t', options.skip, orbit.r(), values,
                        options.digits);
  }
  return rows;
}

// One worker of the measures: takes units of r values in order and writes
// each unit's rows into its block.
void fill_measure_blocks(const sweep_options& options, const shard_indices& indices,
                         std::int32_t r_per_block, position_counter& units, block_window& window) {
  for (std::int64_t unit = units.take(); unit >= 0 && !window.stopped(); unit = units.take()) {
    const std::int64_t first = unit * r_per_block;
    const std::int64_t last = std::min<std::int64_t>(first + r_per_block, indices.count());
    const std::string rows = options.lanes == 2
                                 ? measure_rows_in_lanes(options, indices, first, last)
                                 : measure_rows(options, indices, first, last);
    text_block* const text = window.claim(unit);
    if (text == nullptr) return;
    text->room.assign(rows.begin(), rows.end());
    text->size = rows.size();
    window.publish(unit);
  }
}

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
    sweep_orbit orbit = orbit_of(options, options.grid.text(i));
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
        for (std::size_t k = 0; k < count; ++k) {
          if (const auto row = density_row(narrowed[k], size.rows)) {
            ++counts[static_cast<std::size_t>(*row)];
          }
        }
      }
      done += static_cast<std::int32_t>(count);
    }
  }
  add_counts();
}

int run_density(const sweep_options& options, text_sink& out) {
  density_matrix matrix(*options.density);
  std::atomic<bool> stopped{false};
  count_density(options, matrix, stopped);
  return write_density(options, matrix, out);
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

int run_sweep(const sweep_options& options, text_sink& out) {
  if (options.density) return run_density(options, out);
  return options.measure ? run_measures(options, out) : run_table(options, out);
}
