#include "locate/enclosure.h"

#include <algorithm>
#include <array>

#include "locate/real_arithmetic.h"
#include "measure/significant_text.h"

int shared_digit_count(enclosure e, int most_digits) {
  for (int digits = most_digits; digits >= 1; --digits) {
    if (significant_text(e.low, digits) == significant_text(e.high, digits)) return digits;
  }
  return 0;
}

std::string shared_digits(enclosure e, int most_digits) {
  const int digits = shared_digit_count(e, most_digits);
  return digits == 0 ? std::string("-") : significant_text(e.low, digits);
}

namespace {
// Widened outward by 2^-56 of its size, and by the smallest normal value.
extended_real widened(extended_real x, int direction) {
  const extended_real step = rounded_up(magnitude(x) * power_of_two(-56));
  return direction > 0 ? plus(x, step) : x - step;
}
}  // namespace

ball covering_ball(enclosure e) {
  const extended_real mid = scaled(plus(e.low, e.high), -1);
  return {mid, rounded_up(plus(e.high - mid, mid - e.low))};
}

enclosure covering_enclosure(ball b) {
  return {widened(b.mid - b.radius, -1), widened(plus(b.mid, b.radius), +1)};
}

enclosure difference_enclosure(enclosure a, enclosure b) {
  return {widened(a.low - b.high, -1), widened(a.high - b.low, +1)};
}

enclosure quotient_enclosure(enclosure a, enclosure b) {
  const extended_real low_inverse = reciprocal(b.low);
  const extended_real high_inverse = reciprocal(b.high);
  std::array<extended_real, 4> corners = {a.low * low_inverse, a.low * high_inverse,
                                          a.high * low_inverse, a.high * high_inverse};
  std::sort(corners.begin(), corners.end(), less);
  return {widened(corners.front(), -1), widened(corners.back(), +1)};
}
