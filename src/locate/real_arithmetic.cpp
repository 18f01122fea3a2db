#include "locate/real_arithmetic.h"

extended_real scaled(extended_real x, int power) {
  extended_fields f = fields_of(x);
  if (f.biased_exponent == 0) return x;  // zero: the locator scales nothing smaller
  f.biased_exponent = static_cast<std::uint16_t>(f.biased_exponent + power);
  return make_extended(f);
}

extended_real power_of_two(int power) {
  return make_extended(
      {false, static_cast<std::uint16_t>(power + extended_exponent_bias), extended_integer_bit});
}

extended_real spacing_at(extended_real x) {
  const extended_fields f = fields_of(x);
  return power_of_two(f.biased_exponent - extended_exponent_bias - 63);
}

extended_real reciprocal(extended_real b) {
  extended_fields f = fields_of(b);
  const int power = f.biased_exponent - extended_exponent_bias;
  // m in [1, 2): (3 - m) / 2 is within 13 % of 1/m, and each of six steps
  // squares the relative error, far below the format's 2^-64.
  f.biased_exponent = static_cast<std::uint16_t>(extended_exponent_bias);
  const bool negative = f.negative;
  f.negative = false;
  const extended_real m = make_extended(f);
  extended_real y = scaled(real_of(3) - m, -1);
  const extended_real two = real_of(2);
  for (int step = 0; step < 6; ++step) y = y * (two - m * y);
  y = scaled(y, -power);
  return negative ? -y : y;
}
