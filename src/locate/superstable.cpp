#include "locate/superstable.h"

#include <cstdint>
#include <string>

#include "locate/bracket.h"
#include "locate/orbit_enclosure.h"
#include "locate/real_arithmetic.h"
#include "locate/stop_request.h"

namespace {

// -1, 0 or +1 as the itinerary of 1/2 at r is before, at or after `orbit`
// (the word and its final C); at most orbit.size() steps.
int itinerary_side(extended_real r, const std::string& orbit) {
  const extended_real one = real_of(1);
  const extended_real half = power_of_two(-1);
  extended_real x = half;
  bool reversed = false;
  std::int64_t steps = 0;
  for (const char wanted : orbit) {
    if (++steps % steps_between_stop_checks == 0) stop_if_requested();
    x = (r * x) * (one - x);
    const int side = sign_of(x - half);
    const char letter = side < 0 ? 'L' : (side > 0 ? 'R' : 'C');
    if (letter != wanted) {
      const bool before = letter == 'L' || (letter == 'C' && wanted == 'R');
      return before != reversed ? -1 : 1;
    }
    if (letter == 'R') reversed = !reversed;
  }
  return 0;
}

extended_real bisected_parameter(const std::string& orbit) {
  extended_real low = real_of(1);
  extended_real high = real_of(4);
  for (;;) {
    const extended_real mid = scaled(plus(low, high), -1);
    if (identical(mid, low) || identical(mid, high)) return low;
    const int side = itinerary_side(mid, orbit);
    if (side == 0) return mid;
    (side < 0 ? low : high) = mid;
  }
}

// True when every point of the orbit of 1/2 at r, to the word's length, is
// certainly on the side of 1/2 that the word's letter says: then the root
// bracketed at both ends is the superstable r of this word, which kneading
// theory makes unique, and not a neighbour's.
bool follows_word(extended_real r, std::string_view word) {
  const ball half = exact_ball(power_of_two(-1));
  ball x = half;
  for (const char letter : word) {
    x = enclose_orbit(exact_ball(r), x, 1).value;
    if (certain_sign(ball_difference(x, half)) != (letter == 'R' ? 1 : -1)) return false;
  }
  return true;
}

}  // namespace

std::optional<enclosure> superstable_point(std::string_view word) {
  const std::string orbit = std::string(word) + 'C';
  const auto period = static_cast<std::int64_t>(orbit.size());
  const ball half = exact_ball(power_of_two(-1));
  const auto sign = [&](extended_real r) {
    return certain_sign(ball_difference(enclose_orbit(exact_ball(r), half, period).value, half));
  };
  const std::optional<enclosure> found = bracket_root(bisected_parameter(orbit), sign, 40);
  if (!found || !follows_word(found->low, word) || !follows_word(found->high, word)) {
    return std::nullopt;
  }
  return found;
}
