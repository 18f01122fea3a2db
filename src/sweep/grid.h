// The values of r of a sweep, as exact decimal text: K values from --from to
// --to, both included, r(i) = from + i (to - from) / (K - 1), computed in
// integers and cut after d + e decimals, where d is the longer fraction of
// the two ends and e is one more than the number of digits of K - 1.  So each
// text is within a tenth of the spacing of its exact grid point, the ends are
// exact, and the reader converts each text as it converts the same text typed
// into the dialogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/big_integer.h"

// The two ends of a range given as decimal numbers without exponent, in
// units of 10^-decimals, decimals the longer fraction of the two.
struct decimal_ends {
  std::int64_t low = 0;
  std::int64_t high = 0;
  int decimals = 0;
};

// Throws option_error for a text that is no such number, and for ends
// whose whole digits and decimals, with other_digits more, exceed 18: the
// bound that keeps the integer arithmetic on them within 64 bits.
decimal_ends read_decimal_ends(std::string_view low_name, std::string_view low_text,
                               std::string_view high_name, std::string_view high_text,
                               int other_digits);

int decimal_digit_count(std::int64_t value);

class r_grid {
 public:
  // The most characters a text may have: a sign, a 0 before the point, the
  // point and the 39 digits that the arithmetic's bound leaves at most.
  static constexpr std::size_t longest_text = 42;

  // from and to: decimal numbers without exponent (2.8, -.5, 4.); steps >= 1.
  // Throws option_error for a text that is no such number, for ends whose
  // digits would take the integer arithmetic beyond 128 bits, for to below
  // from, and for steps = 1 with to other than from.
  // count_name is the option that gave steps, as the messages name it;
  // single_name, when given, names the one option that gave both ends.
  r_grid(std::string_view from, std::string_view to, std::int32_t steps,
         std::string_view count_name = "--r-count", std::string_view single_name = {});

  [[nodiscard]] std::int32_t size() const { return steps_; }
  // The text of r(i), 0 <= i < size(): no trailing zeros, no "-0".
  [[nodiscard]] std::string text(std::int32_t i) const;

 private:
  // The ends in units of 10^-decimals_: from as sign and magnitude, and
  // to - from, which is never negative.
  bool from_negative_;
  small_big_integer from_units_;
  small_big_integer span_units_;
  int decimals_;
  std::uint32_t intervals_;  // K - 1, or 1 for a single value
  int extra_decimals_;       // e, 0 for a single value
  std::int32_t steps_;
};
