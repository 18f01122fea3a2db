#include "text/whole_real.h"

#include "text/char_source.h"

namespace {
// The white space the reader skips before a number.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

real_read read_whole_real(std::string_view text) {
  string_source in(text);
  real_read got = read_real(in);
  // The reader skips leading white space, as the dialogue needs; a text
  // given whole goes into the output as it is, so it must be the number alone.
  const bool whole = !text.empty() && !is_space(text.front()) && in.rest().empty();
  if (!whole) got.failure = read_failure::not_a_number;
  return got;
}
