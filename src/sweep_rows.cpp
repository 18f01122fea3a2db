#include "sweep_rows.h"

#include <charconv>
#include <cstring>

#include "result_line.h"

void append_rows(std::string& text, std::string_view prefix, std::int32_t first_n,
                 std::span<const extended_real> values) {
  // Written in place into room for the longest rows, then cut to what they took.
  const std::size_t start = text.size();
  text.resize(start + values.size() * (prefix.size() + max_row_tail_size));
  char* const first = text.data() + start;
  char* const last = text.data() + text.size();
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
  text.resize(start + static_cast<std::size_t>(p - first));
}
