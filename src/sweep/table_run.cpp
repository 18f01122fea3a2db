#include "sweep/table_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/processor_count.h"
#include "sweep/ordered_orbits.h"
#include "sweep/positions.h"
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
  // last) of the shard, all in block first_block.  False once the window
  // has stopped.
  bool fill(const shard_indices& indices, std::int64_t first, std::int64_t last,
            std::int64_t first_block) {
    text_block* const text = window_.claim(first_block);
    if (text == nullptr) return false;
    text->size = 0;
    if (last - first >= 2) {
      append_rows_in_lanes(options_, indices, first, last, *text);
    } else {
      // A lone r has no orbit to share the lanes with.
      const std::string r_text = options_.grid.text(indices.at(first));
      logistic_orbit orbit = orbit_of(options_, r_text);
      append_rows(*text, r_text + '\t' + options_.x0_text + '\t', orbit);
    }
    window_.publish(first_block);
    return true;
  }

  // The rows of one block of an orbit that spans several, its points taken
  // from orbits in their turn.  False once stopped.
  bool fill_part(const shard_indices& indices, ordered_orbits& orbits, std::int64_t block) {
    const std::int64_t position = block / layout_.blocks_per_r;
    const auto part = static_cast<std::int32_t>(block % layout_.blocks_per_r);
    text_block* const text = window_.claim(block);
    if (text == nullptr) return false;
    const std::int32_t first_row = part * layout_.rows_per_block;
    const auto rows =
        static_cast<std::size_t>(std::min(layout_.rows_per_block, options_.points - first_row));
    text->points.resize(static_cast<std::size_t>(layout_.rows_per_block));
    const std::span<extended_real> values(text->points.data(), rows);
    if (!orbits.take(position, part, values)) return false;
    const std::string prefix =
        options_.grid.text(indices.at(position)) + '\t' + options_.x0_text + '\t';
    text->room.resize(std::max(text->room.size(), rows_room(rows, prefix, options_.digits)));
    char* const first = text->room.data();
    text->size = static_cast<std::size_t>(
        write_rows(first, prefix, options_.skip + first_row, values, options_.digits) - first);
    window_.publish(block);
    return true;
  }

 private:
  void append_rows(text_block& text, const std::string& prefix, logistic_orbit& orbit) {
    const auto rows = static_cast<std::size_t>(options_.points);
    const std::size_t room = text.size + rows_room(rows, prefix, options_.digits);
    if (text.room.size() < room) text.room.resize(room);
    for (std::size_t done = 0; done < rows;) {
      const std::span<extended_real> values(values_.data(), std::min(values_.size(), rows - done));
      orbit.fill(values);
      char* const first = text.room.data() + text.size;
      const std::int64_t n = options_.skip + static_cast<std::int64_t>(done);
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

// One worker of the table: takes units of work in order and fills their
// blocks; where an r's rows span several blocks, each block is a unit.
void fill_blocks(const sweep_options& options, const shard_indices& indices,
                 const table_layout& layout, position_counter& units, block_window& window,
                 ordered_orbits& orbits) {
  block_filler filler(options, layout, window);
  for (std::int64_t unit = units.take(); unit >= 0 && !window.stopped(); unit = units.take()) {
    if (layout.blocks_per_r > 1) {
      if (!filler.fill_part(indices, orbits, unit)) break;
      continue;
    }
    const std::int64_t first = unit * layout.r_per_block;
    const std::int64_t last = std::min<std::int64_t>(first + layout.r_per_block, indices.count());
    if (!filler.fill(indices, first, last, unit)) break;
  }
  // A unit taken but left undone: whoever waits for its points waits no more.
  if (window.stopped()) orbits.stop();
}

}  // namespace

int run_table(const sweep_options& options, text_sink& out) {
  const shard_indices indices(options.grid.size(), options.shard);
  const table_layout layout(options, indices.count(), worker_count(options, indices.count()));
  // Long orbits are shared out a block at a time, so even one r keeps every
  // worker busy.
  const std::int32_t workers = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      options.threads, 1, layout.blocks_per_r > 1 ? layout.blocks : indices.count()));
  const std::int64_t in_flight = window_size(workers, layout);
  block_window window(in_flight, layout.blocks);
  ordered_orbits orbits(options, indices, layout.blocks_per_r, in_flight);
  position_counter units(layout.blocks_per_r > 1 ? layout.blocks
                                                 : layout.blocks / layout.blocks_per_r);

  // The workers first: a thread that cannot be started leaves standard
  // output as it was.
  worker_threads threads(
      workers, [&] { fill_blocks(options, indices, layout, units, window, orbits); },
      [&] {
        window.stop();
        orbits.stop();
      });
  return write_blocks(sweep_table_header, layout.blocks, window, threads, out);
}
