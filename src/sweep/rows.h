// The table's text: a header, then one row per point,
// r<TAB>x0<TAB>n<TAB>x(n), with x(n) as the program's result line writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "extended/real.h"

inline constexpr std::string_view sweep_table_header = "# r\tx0\tn\tx(n)\n";

// What a row takes beyond its prefix "r<TAB>x0<TAB>", at most: n, a tab, the
// value and the end of line.
inline constexpr std::size_t max_row_tail_size = 11 + 1 + 16 + 1;

// The room the rows of count values take at most.
constexpr std::size_t rows_room(std::size_t count, std::string_view prefix) {
  return count * (prefix.size() + max_row_tail_size);
}

// Writes the rows of values[k] = x(first_n + k), each after prefix, from
// first on, into room of rows_room(values.size(), prefix); returns their end.
char* write_rows(char* first, std::string_view prefix, std::int32_t first_n,
                 std::span<const extended_real> values);
