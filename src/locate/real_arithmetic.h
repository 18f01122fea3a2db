// What the locator computes with beyond the format's own operators, built
// from them and from the fields alone: the software format has only
// subtraction, multiplication and negation, and every result must be the
// same bits on every platform.
#pragma once

#include <cmath>
#include <cstdint>

#include "extended/real.h"

inline extended_real real_of(std::int32_t value) { return extended_real(value); }

inline extended_real plus(extended_real a, extended_real b) { return a - (-b); }

#if defined(LOGISTIC_MAP_X87_EXTENDED) && !defined(LOGISTIC_MAP_SOFT_EXTENDED)
// The processor's comparisons and fabs are exact: the same answers as the
// fields give, without a trip through memory.
inline bool is_zero(extended_real x) { return x == 0; }
inline int sign_of(extended_real x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }
inline extended_real absolute(extended_real x) { return std::fabs(x); }
#else
inline bool is_zero(extended_real x) {
  const extended_fields f = fields_of(x);
  return f.biased_exponent == 0 && f.significand == 0;
}
// -1, 0 or +1; the sign of a difference is exact in the format.
inline int sign_of(extended_real x) { return is_zero(x) ? 0 : (fields_of(x).negative ? -1 : 1); }
inline extended_real absolute(extended_real x) {
  extended_fields f = fields_of(x);
  f.negative = false;
  return make_extended(f);
}
#endif
inline bool is_negative(extended_real x) { return sign_of(x) < 0; }
inline bool less(extended_real a, extended_real b) { return sign_of(a - b) < 0; }

inline extended_real larger(extended_real a, extended_real b) { return less(a, b) ? b : a; }

// x 2^power, exact for the normal values the locator meets.
extended_real scaled(extended_real x, int power);

// 2^power as a value of the format, for -16382 <= power <= 16383.
extended_real power_of_two(int power);

// The format's spacing at x: 2^(e - 63) for x in [2^e, 2^(e+1)).
extended_real spacing_at(extended_real x);

// 1 / b within a few units of its last place, by Newton's iteration from a
// guess read off b's fields: no division in the software format, and the
// same bits everywhere.
extended_real reciprocal(extended_real b);
inline extended_real quotient(extended_real a, extended_real b) { return a * reciprocal(b); }

// Bounds rounded away from what they bound: a value at least as large as the
// exact result of the nearest-rounded operation it comes from.  Each
// operation of the format errs by at most 2^-64 of its result; 2^-60 more,
// and the smallest normal value for results near underflow, cover it.
inline extended_real rounded_up(extended_real bound) {
  static const extended_real growth = plus(real_of(1), power_of_two(-60));
  static const extended_real smallest_normal = power_of_two(1 - extended_exponent_bias);
  return plus(bound * growth, smallest_normal);
}

// 2x, exactly.
inline extended_real twice(extended_real x) { return plus(x, x); }

// Neither infinite nor NaN.
inline bool finite_value(extended_real x) {
  return fields_of(x).biased_exponent != extended_max_biased_exponent;
}
