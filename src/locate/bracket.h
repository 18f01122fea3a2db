// A root of a function whose sign is known only where it is certain:
// bracketed between two values of the format at which the signs are certain
// and opposite, then narrowed while the sign at the midpoint stays certain.
#pragma once

#include <optional>

#include "locate/double_word.h"
#include "locate/enclosure.h"
#include "locate/real_arithmetic.h"

// sign(t) is +1, -1, or 0 when uncertain.  The bracket grows from the guess
// by 1, 2, 4, ... units of its last place, at most 2^widest.
template <class Sign>
std::optional<enclosure> bracket_root(extended_real guess, Sign sign, int widest) {
  const extended_real unit = spacing_at(guess);
  for (int doubling = 0; doubling <= widest; ++doubling) {
    const extended_real step = scaled(unit, doubling);
    extended_real low = guess - step;
    extended_real high = plus(guess, step);
    const int low_sign = sign(low);
    const int high_sign = sign(high);
    if (low_sign == 0 || high_sign == 0 || low_sign == high_sign) continue;
    for (;;) {
      const extended_real mid = scaled(plus(low, high), -1);
      if (identical(mid, low) || identical(mid, high)) break;
      const int mid_sign = sign(mid);
      if (mid_sign == 0) break;
      (mid_sign == low_sign ? low : high) = mid;
    }
    return enclosure{low, high};
  }
  return std::nullopt;
}

// Whether Newton's iteration in r is done after a step: at a few units of
// the format, or where the orbit's rounding stops the steps from
// shrinking; the certified evaluations take it from there.
inline bool newton_settled(extended_real r, extended_real step, extended_real last_step) {
  return !less(scaled(spacing_at(r), 3), absolute(step)) ||
         (!less(absolute(step), absolute(last_step)) && less(absolute(step), power_of_two(-30)));
}

// A certified evaluation of a condition: its sign (0 when uncertain) and its
// value at the centre, carried further than the format, so that one step of
// Newton's method from it lands within a unit of the root.
struct certified_value {
  int sign = 0;
  extended_real value{};
};

// The root near `guess`, where the condition's derivative is about `slope`:
// evaluated once at the guess, stepped by Newton onto the root, and the two
// values of the format on either side of it evaluated, so that a guess
// already within a few units costs two or three certified evaluations, not
// a bisection.  When they do not bracket it, bracket_root from the step.
template <class Evaluate>
std::optional<enclosure> corrected_bracket(extended_real guess, extended_real slope,
                                           Evaluate evaluate, int widest) {
  const auto sign_only = [&](extended_real t) { return evaluate(t).sign; };
  const certified_value first = evaluate(guess);
  if (first.sign == 0 || is_zero(slope) || !finite_value(slope)) {
    return bracket_root(guess, sign_only, widest);
  }
  const double_word target = two_sum(guess, -quotient(first.value, slope));
  if (!finite_value(target.high)) return bracket_root(guess, sign_only, widest);
  const extended_real unit = spacing_at(target.high);
  const bool below = is_negative(target.low);
  const extended_real low = below ? target.high - unit : target.high;
  const extended_real high = below ? target.high : plus(target.high, unit);
  const int low_sign = identical(low, guess) ? first.sign : sign_only(low);
  const int high_sign = identical(high, guess) ? first.sign : sign_only(high);
  if (low_sign != 0 && high_sign != 0 && low_sign != high_sign) {
    return enclosure{low, high, true, target.high, target.low};
  }
  return bracket_root(target.high, sign_only, widest);
}
