#include "sweep/rows.h"

#include <charconv>
#include <cstring>

#include "map/result_line.h"

char* write_rows(char* first, std::string_view prefix, std::int32_t first_n,
                 std::span<const extended_real> values) {
  char* const last = first + rows_room(values.size(), prefix);
  char* p = first;
  // n counted from first_n, never past the last row's: it may be 2147483647.
  std::int32_t n = first_n;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k != 0) ++n;
    std::memcpy(p, prefix.data(), prefix.size());
    p = std::to_chars(p + prefix.size(), last, n).ptr;
    *p++ = '\t';
    p = write_value_text(p, last, values[k]);
    *p++ = '\n';
  }
  return p;
}
