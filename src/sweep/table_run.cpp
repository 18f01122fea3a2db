#include "sweep/table_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sweep/positions.h"
#include "sweep/processor_count.h"
#include "sweep/rows.h"
#include "sweep/rows_in_lanes.h"
#include "sweep/run.h"
#include "sweep/shard_work.h"

namespace {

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
      logistic_orbit orbit = orbit_of(options_, r_text);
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
  void append_rows(text_block& text, const std::string& prefix, logistic_orbit& orbit,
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

}  // namespace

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
