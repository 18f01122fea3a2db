// A root of a function whose sign is known only where it is certain:
// bracketed between two values of the format at which the signs are certain
// and opposite, then narrowed while the sign at the midpoint stays certain.
#pragma once

#include <optional>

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
