#include "explore/frame_bodies.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "runtime/text_sink.h"
#include "sweep/density.h"
#include "sweep/run.h"

namespace {

// The body's integers, little-endian 32 bits.
void store_u32(char* at, std::uint64_t value) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}
std::uint64_t load_u32(const char* at) {
  std::uint64_t value = 0;
  for (int k = 0; k < 4; ++k) value |= std::uint64_t{static_cast<unsigned char>(at[k])} << (8 * k);
  return value;
}
void append_u32(std::string& out, std::uint64_t value) {
  out.resize(out.size() + 4);
  store_u32(out.data() + out.size() - 4, value);
}

// The r index of the column's first value: the least i whose column it is.
std::int32_t first_index(std::int32_t column, std::int32_t r_count, std::int32_t columns) {
  return static_cast<std::int32_t>((std::int64_t{column} * r_count + columns - 1) / columns);
}

// The body's cells, counted into where they go: the workers' columns are
// added, a count at a time, to the page's rows, so that no matrix of the
// frame is held beside the body nor read over again.
class page_cells final : public density_columns {
 public:
  page_cells(char* first, density_size size)
      : first_(first), columns_(static_cast<std::size_t>(size.columns)) {}

  void add(std::int32_t column, std::span<const std::uint64_t> counts) override {
    const std::lock_guard lock(locks_[static_cast<std::size_t>(column) % locks_.size()]);
    char* cell = first_ + 4 * static_cast<std::size_t>(column);
    for (const std::uint64_t count : counts) {
      // Most cells of a frame stay empty, and the body starts zeroed.
      if (count != 0) store_u32(cell, load_u32(cell) + count);
      cell += 4 * columns_;
    }
  }

 private:
  char* first_;
  std::size_t columns_;
  // A column's cells are apart from every other column's, so only the
  // workers adding to the same column need wait for each other.  Under one
  // lock for all, the two threads of the default frame waited so long for
  // each other's columns (each a cache miss a count) that they took as long
  // as one.  The workers take neighbouring columns, which these keep apart.
  std::array<std::mutex, 64> locks_;
};

}  // namespace

std::optional<std::string> density_text(const sweep_options& options, std::atomic<bool>& stopped) {
  density_matrix matrix(*options.density);
  count_density(options, matrix, stopped);
  if (stopped) return std::nullopt;
  std::string text;
  string_sink sink(text);
  write_density(options, matrix, sink);
  return text;
}

std::optional<std::string> density_counts(const sweep_options& options,
                                          std::atomic<bool>& stopped) {
  const density_size size = *options.density;
  std::string texts;
  const std::int32_t r_count = options.grid.size();
  for (std::int32_t column = 0; column < size.columns; ++column) {
    const std::int32_t i = first_index(column, r_count, size.columns);
    // A column that no r falls into (more columns than r values) is empty.
    if (i < r_count && density_column(i, r_count, size.columns) == column) {
      texts += options.grid.text(i);
    }
    texts += '\n';
  }
  std::string body;
  append_u32(body, texts.size());
  body += texts;
  const std::size_t start = body.size();
  const auto cells = static_cast<std::size_t>(size.columns) * static_cast<std::size_t>(size.rows);
  body.resize(start + 4 * cells);
  page_cells page(body.data() + start, size);
  count_density(options, page, stopped);
  if (stopped) return std::nullopt;
  return body;
}
