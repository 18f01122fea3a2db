/*
 * Formats points and measures as tab-separated lines. Table rows go straight into a buffer the
 * caller has already sized with rows_room, and the returned end tells how much of it was used; a
 * row of measures is built as a string of its own.
 */
#include "sweep/rows.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "measure/measure.h"
#include "text/result_line.h"
#include "text/significant_text.h"

char* write_rows(char* first, std::string_view prefix, std::int64_t first_n,
                 std::span<const extended_real> values, int digits) {
  // For 2 values, a 10-byte prefix and digits 0 this is first + 2 * (10 + 37) = first + 94.
  // Copying the prefix or a significant_text result does not test it, so the caller's room must be
  // complete.
  char* const last = first + rows_room(values.size(), prefix, digits);
  char* p = first;
  // n counted from first_n, never past the last row's: it may be 2^63 - 1.
  std::int64_t n = first_n;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k != 0) ++n;
    std::memcpy(p, prefix.data(), prefix.size());
    p = std::to_chars(p + prefix.size(), last, n).ptr;
    *p++ = '\t';
    if (digits == 0) {
      p = write_value_text(p, last, values[k]);
    } else {
      const std::string text = significant_text(values[k], digits);
      p = std::copy(text.begin(), text.end(), p);
    }
    *p++ = '\n';
  }
  return p;
}

std::string measure_row(std::string_view prefix, std::int64_t first_n, extended_real r,
                        std::span<const extended_real> points, int digits) {
  // Measures the points, then leaves the layout to the other overload, so both give the same row.
  return measure_row(prefix, first_n, points.size(), measure_orbit(r, points), digits);
}

std::string measure_row(std::string_view prefix, std::int64_t first_n, std::size_t points,
                        const orbit_measures& measures, int digits) {
  std::string row(prefix);
  row += std::to_string(first_n);
  for (const std::size_t count : {points, static_cast<std::size_t>(measures.period),
                                  static_cast<std::size_t>(measures.cycle)}) {
    row += '\t';
    row += std::to_string(count);
  }
  row += '\t';
  row += measures.lyapunov_text(digits);
  row += '\t';
  row += measures.multiplier_text(digits);
  row += '\n';
  return row;
}
