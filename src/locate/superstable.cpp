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

// Newton's method in r on f^P(1/2) - 1/2 from a guess, in the format: the
// root to the level of the orbit's rounding, or none if it wanders.
std::optional<extended_real> newton_parameter(extended_real guess, std::int64_t period) {
  const extended_real half = power_of_two(-1);
  extended_real r = guess;
  extended_real last_step = real_of(1);
  for (int iteration = 0; iteration < 16; ++iteration) {
    const orbit_jet jet = orbit_jet_at(r, half, period);
    const extended_real step = quotient(jet.value - half, jet.r_slope);
    r = r - step;
    if (!finite_value(r) || less(r, real_of(1)) || less(real_of(4), r)) return std::nullopt;
    if (newton_settled(r, step, last_step)) return r;
    last_step = step;
  }
  return std::nullopt;
}

// The sign of f^P(1/2) - 1/2 at r, certain only where the orbit also
// certainly follows the word: then a root bracketed between two such values
// is this word's superstable r, which kneading theory makes unique, and not
// a neighbour's.
certified_value superstable_condition(extended_real r, std::string_view word) {
  const std::optional<ball> end = enclose_orbit_along(r, word);
  if (!end) return {};
  const ball half = exact_ball(power_of_two(-1));
  return {certain_sign(ball_difference(*end, half)), plus(end->mid - half.mid, end->low)};
}

std::optional<enclosure> enclosed_from(extended_real guess, std::string_view word) {
  const auto period = static_cast<std::int64_t>(word.size() + 1);
  const extended_real slope = orbit_jet_at(guess, power_of_two(-1), period).r_slope;
  return corrected_bracket(
      guess, slope, [&](extended_real r) { return superstable_condition(r, word); }, 40);
}

}  // namespace

std::optional<enclosure> superstable_point(std::string_view word) {
  return enclosed_from(bisected_parameter(std::string(word) + 'C'), word);
}

std::optional<enclosure> superstable_point(std::string_view word, extended_real guess) {
  const auto period = static_cast<std::int64_t>(word.size() + 1);
  if (const std::optional<extended_real> r = newton_parameter(guess, period)) {
    if (const std::optional<enclosure> found = enclosed_from(*r, word)) return found;
  }
  return superstable_point(word);
}

int superstable_side(std::string_view word, enclosure found, extended_real r) {
  if (!less(found.low, r)) return +1;  // the root is inside, past its ends
  if (!less(r, found.high)) return -1;
  const int at_low = superstable_condition(found.low, word).sign;
  const int at_r = superstable_condition(r, word).sign;
  if (at_low == 0 || at_r == 0) return 0;
  return at_r == at_low ? +1 : -1;
}
