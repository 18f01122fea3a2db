#include "explore/frame_bodies.h"

#include <cstdint>

#include "sweep/density.h"
#include "sweep/run.h"
#include "sweep/text_sink.h"

namespace {

void append_u32(std::string& out, std::uint64_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The r index of the column's first value: the least i whose column it is.
std::int32_t first_index(std::int32_t column, std::int32_t r_count, std::int32_t columns) {
  return static_cast<std::int32_t>((std::int64_t{column} * r_count + columns - 1) / columns);
}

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
  density_matrix matrix(size);
  count_density(options, matrix, stopped);
  if (stopped) return std::nullopt;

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
  const auto columns = static_cast<std::size_t>(size.columns);
  const auto rows = static_cast<std::size_t>(size.rows);
  body.resize(start + 4 * columns * rows);
  // Read in the matrix's order, column after column, written to their rows.
  const auto counts = matrix.counts();
  for (std::size_t column = 0; column < columns; ++column) {
    for (std::size_t row = 0; row < rows; ++row) {
      const std::uint64_t count = counts[column * rows + row];
      char* const cell = body.data() + start + 4 * (row * columns + column);
      for (int k = 0; k < 4; ++k) cell[k] = static_cast<char>((count >> (8 * k)) & 0xFF);
    }
  }
  return body;
}
