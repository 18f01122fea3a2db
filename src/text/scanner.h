// Scanning number text into its decimal parts, one character at a time with
// one character of lookahead, in memory that does not grow with the text.
//
// Real:    [+|-] digits with at most one '.', at least one digit,
//          then optionally (e|E) [+|-] digits
// Integer: [+|-] digits, base 10
// Leading white space is skipped.  The first character that does not fit
// stays in the input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/char_source.h"

enum class read_failure {
  none,
  not_a_number,  // no number, or text that starts one but does not finish it
  out_of_range,  // a number too large in magnitude for its type
  end_of_input,  // nothing but white space before the end of the input
};

// Enough significant digits for every halfway point between two extended
// values to be told apart exactly (the longest has 11,515); the digits
// beyond these only matter as "some of them are not zero".
inline constexpr std::size_t max_significant_digits = 12288;

// value = 0.d1 d2 ... d(digit_count) [then more non-zero digits if truncated] * 10^exponent
// with d1 != 0; digit_count == 0 means zero.
struct decimal_number {
  bool negative = false;
  bool truncated = false;
  std::size_t digit_count = 0;
  std::int64_t exponent = 0;  // saturates far beyond any representable value
  std::array<std::uint8_t, max_significant_digits> digits;
};

read_failure scan_decimal(char_source& in, decimal_number& number);

struct integer_scan {
  std::int32_t value = 0;
  read_failure failure = read_failure::none;
};

integer_scan scan_integer(char_source& in);
