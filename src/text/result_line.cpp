#include "text/result_line.h"

#include <charconv>
#include <cstring>

char* write_binary64_text(char* first, char* last, double value) {
  // to_chars in general format is %g in the "C" locale, whatever locale the
  // process may have; six significant digits is %g's default precision.
  return std::to_chars(first, last, value, std::chars_format::general, 6).ptr;
}

char* write_value_text(char* first, char* last, extended_real x) {
  return write_binary64_text(first, last, narrow_to_binary64(x));
}

result_line::result_line(std::int32_t n, extended_real x) {
  char* const first = chars_.data();
  char* const last = first + chars_.size();
  char* p = first;
  *p++ = 'x';
  p = std::to_chars(p, last, n).ptr;
  std::memcpy(p, " = ", 3);
  p = write_value_text(p + 3, last, x);
  *p++ = '\n';
  size_ = static_cast<std::size_t>(p - first);
}
