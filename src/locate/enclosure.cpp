/*
 * Converts between intervals and balls, subtracts and divides intervals, and prints an interval as
 * the digits on which its ends agree. Bounds computed here are moved outward to cover their
 * roundings, and the printing relies on that: a digit counts as known only when both ends round to
 * the same text.
 */
#include "locate/enclosure.h"

#include <algorithm>
#include <array>

#include "locate/real_arithmetic.h"
#include "text/significant_text.h"

int shared_digit_count(enclosure e, int most_digits) {
  // The search runs downward because agreement can fail at fewer digits: 1.49 and 1.51 both round
  // to 1.5 at two digits, but to 1 and 2 at one.
  for (int digits = most_digits; digits >= 1; --digits) {
    if (significant_text(e.low, digits) == significant_text(e.high, digits)) return digits;
  }
  return 0;
}

namespace {
// The text with its trailing zeros, which printf's %g style drops: each is
// a guaranteed digit like the others, and the reader counts them.
std::string with_trailing_zeros(std::string text, int digits) {
  const std::size_t exponent = std::min(text.find('e'), text.size());
  int shown = 0;
  bool leading = true;
  for (std::size_t k = 0; k < exponent; ++k) {
    if (text[k] < '0' || text[k] > '9') continue;
    if (text[k] != '0') leading = false;
    if (!leading) ++shown;
  }
  // At 3 digits "2" becomes "2.00", and at 4 digits "1.5e-05" becomes "1.500e-05", the zeros going
  // before the exponent.
  const std::string point = digits > shown && text.find('.') == std::string::npos ? "." : "";
  const auto missing = static_cast<std::size_t>(std::max(digits - shown, 0));
  const std::string zeros = point + std::string(missing, '0');
  return text.substr(0, exponent) + zeros + text.substr(exponent);
}
}  // namespace

std::string shared_digits(enclosure e, int most_digits) {
  if (identical(e.low, e.high)) return significant_text(e.low, most_digits);  // exact
  const int digits = shared_digit_count(e, most_digits);
  return digits == 0 ? std::string("-")
                     : with_trailing_zeros(significant_text(e.low, digits), digits);
}

namespace {
// Widened outward by 2^-56 of its size, and by the smallest normal value.
extended_real widened(extended_real x, int direction) {
  const extended_real step = rounded_up(absolute(x) * power_of_two(-56));
  return direction > 0 ? plus(x, step) : x - step;
}
}  // namespace

ball covering_ball(enclosure e) {
  const extended_real mid = scaled(plus(e.low, e.high), -1);
  // Adding both distances covers either end however mid was rounded; for [1, 3] the radius is at
  // least 2, not 1.
  return {mid, rounded_up(plus(e.high - mid, mid - e.low))};
}

enclosure covering_enclosure(ball b) {
  const extended_real centre = plus(b.mid, b.low);
  const extended_real reach = rounded_up(plus(b.radius, absolute(centre) * power_of_two(-63)));
  return {widened(centre - reach, -1), widened(plus(centre, reach), +1)};
}

enclosure difference_enclosure(enclosure a, enclosure b) {
  return {widened(a.low - b.high, -1), widened(a.high - b.low, +1)};
}

enclosure quotient_enclosure(enclosure a, enclosure b) {
  const extended_real low_inverse = reciprocal(b.low);
  const extended_real high_inverse = reciprocal(b.high);
  // Either interval may be negative, so any corner can be the extreme: [1, 2] / [-4, -2] has
  // corners -0.25, -0.5, -0.5 and -1.
  std::array<extended_real, 4> corners = {a.low * low_inverse, a.low * high_inverse,
                                          a.high * low_inverse, a.high * high_inverse};
  std::sort(corners.begin(), corners.end(), less);
  return {widened(corners.front(), -1), widened(corners.back(), +1)};
}
