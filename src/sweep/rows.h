// The table's text: a header, then one row per point,
// r<TAB>x0<TAB>n<TAB>x(n), with x(n) as the program's result line writes it
// or to --digits significant digits; or one row of measures per r.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "extended/real.h"
#include "measure/measure.h"

inline constexpr std::string_view sweep_table_header = "# r\tx0\tn\tx(n)\n";

inline constexpr std::string_view sweep_measure_header =
    "# r\tx0\tn\tpoints\tperiod\tcycle\tlyapunov\tmultiplier\n";

// What a row takes beyond its prefix "r<TAB>x0<TAB>", at most: n (up to 19
// digits), a tab, the value and the end of line; the value with digits
// significant digits (0: the program's own six) takes at most 16 or
// digits + 8 characters ("-1.18973149535723176502e+4932").
constexpr std::size_t max_row_tail_size(int digits) {
  return 19 + 1 + (digits == 0 ? 16 : static_cast<std::size_t>(digits) + 8) + 1;
}

// The room the rows of count values take at most.
constexpr std::size_t rows_room(std::size_t count, std::string_view prefix, int digits) {
  return count * (prefix.size() + max_row_tail_size(digits));
}

// Writes the rows of values[k] = x(first_n + k), each after prefix, from
// first on, into room of rows_room(values.size(), prefix, digits); returns
// their end.
char* write_rows(char* first, std::string_view prefix, std::int64_t first_n,
                 std::span<const extended_real> values, int digits);

// The row of measures of the orbit of r from x(first_n) on, points its
// values, after prefix "r<TAB>x0<TAB>".
std::string measure_row(std::string_view prefix, std::int64_t first_n, extended_real r,
                        std::span<const extended_real> points, int digits);
// The same row from the measures of count points.
std::string measure_row(std::string_view prefix, std::int64_t first_n, std::size_t count,
                        const orbit_measures& measures, int digits);
