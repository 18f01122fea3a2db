#include "measure/cycle_certificate.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "measure/truncated_quotient.h"

namespace {

// 192 bits: an orbit that widens the interval by 2^100 leaves room still.
constexpr std::size_t words = 3;
constexpr auto down = rounding_direction::down;
constexpr auto up = rounding_direction::up;

// The sign of a - b: -1, 0 or 1.  Rounding keeps a difference's sign.
int compare(const multiword& a, const multiword& b) {
  const multiword d = add(a, negated(b), 2, down);
  return d.is_zero() ? 0 : d.negative ? -1 : 1;
}

const multiword& lesser(const multiword& a, const multiword& b) {
  return compare(a, b) <= 0 ? a : b;
}

const multiword& greater(const multiword& a, const multiword& b) {
  return compare(a, b) >= 0 ? a : b;
}

// t (1 - t) rounded toward to, for t exact: 1 - t bounded on both sides,
// and the product at whichever bound is extreme that way.
multiword parabola(const multiword& t, rounding_direction to) {
  const multiword one = power_of_two(0);
  const multiword a = multiply(t, add(one, negated(t), words, down), words, to);
  const multiword b = multiply(t, add(one, negated(t), words, up), words, to);
  return to == down ? lesser(a, b) : greater(a, b);
}

// The image of x under r t (1 - t), rounded outward: t (1 - t) rises up to
// 1/2 and falls after it, so its bounds are at the ends, or 1/4 at the top.
multiword_interval step(const multiword& r, const multiword_interval& x) {
  const multiword half = power_of_two(-1);
  multiword_interval h;
  if (compare(x.high, half) < 0) {
    h = {parabola(x.low, down), parabola(x.high, up)};
  } else if (compare(x.low, half) > 0) {
    h = {parabola(x.high, down), parabola(x.low, up)};
  } else {
    h = {lesser(parabola(x.low, down), parabola(x.high, down)), power_of_two(-2)};
  }
  if (!r.negative) return {multiply(r, h.low, words, down), multiply(r, h.high, words, up)};
  return {multiply(r, h.high, words, down), multiply(r, h.low, words, up)};
}

// The product of two intervals, rounded outward: its bounds are among the
// products of their ends.
multiword_interval product(const multiword_interval& a, const multiword_interval& b) {
  multiword low = multiply(a.low, b.low, words, down), high = multiply(a.low, b.low, words, up);
  for (const multiword* x : {&a.low, &a.high}) {
    for (const multiword* y : {&b.low, &b.high}) {
      low = lesser(low, multiply(*x, *y, words, down));
      high = greater(high, multiply(*x, *y, words, up));
    }
  }
  return {low, high};
}

// r (1 - 2 x) over x, rounded outward.
multiword_interval derivative(const multiword& r, const multiword_interval& x) {
  const multiword one = power_of_two(0);
  multiword twice_low = x.low, twice_high = x.high;
  twice_low.exponent += 1;
  twice_high.exponent += 1;
  const multiword_interval factor{add(one, negated(twice_high), words, down),
                                  add(one, negated(twice_low), words, up)};
  return product({r, r}, factor);
}

// f^p over x, and the derivative of f^p over it when wanted.
multiword_interval iterate(const multiword& r, multiword_interval x, int p,
                           multiword_interval* slope = nullptr) {
  if (slope != nullptr) *slope = {power_of_two(0), power_of_two(0)};
  for (int k = 0; k < p; ++k) {
    if (slope != nullptr) *slope = product(*slope, derivative(r, x));
    x = step(r, x);
  }
  return x;
}

// The sign of f^p(a) - a where it is certain, else 0.
int certain_sign(const multiword& r, const multiword& a, int p) {
  const multiword_interval image = iterate(r, {a, a}, p);
  if (compare(image.low, a) > 0) return 1;
  if (compare(image.high, a) < 0) return -1;
  return 0;
}

// f^p(x) and its derivative at the point x, in the words' precision, each
// operation rounded down: a Newton step needs no bounds.
std::pair<multiword, multiword> at_point(const multiword& r, multiword x, int p) {
  const multiword one = power_of_two(0);
  multiword slope = one;
  for (int k = 0; k < p; ++k) {
    multiword twice = x;
    twice.exponent += 1;
    slope = multiply(slope, multiply(r, add(one, negated(twice), words, down), words, down), words,
                     down);
    x = multiply(r, multiply(x, add(one, negated(x), words, down), words, down), words, down);
  }
  return {x, slope};
}

// Newton's steps on f^p(x) - x in the words' precision, each correction a
// quotient in the format, until one is below the words' last bits: from a
// point some 2^-40 off, as the format's own steps leave it near a neutral
// cycle, to well below the format's last bit.
multiword refined(const multiword& r, multiword x, int p, std::int64_t scale) {
  constexpr int most_iterations = 12;
  const std::int64_t last_place = scale - 64 * static_cast<std::int64_t>(words) + 16;
  for (int iteration = 0; iteration < most_iterations; ++iteration) {
    const auto [image, slope] = at_point(r, x, p);
    const std::optional<extended_real> residual =
        nearest_extended(add(image, negated(x), words, down));
    const std::optional<extended_real> slope_less_one =
        nearest_extended(add(slope, negated(power_of_two(0)), words, down));
    if (!residual || !slope_less_one || fields_of(*residual).significand == 0) break;
    const extended_real correction = truncated_quotient(*residual, *slope_less_one);
    if (fields_of(correction).biased_exponent == extended_max_biased_exponent) break;
    x = add(x, negated(multiword_of(correction)), words, down);
    if (binary_exponent(correction) < last_place) break;
  }
  return x;
}

bool finite(const extended_real& x) {
  return fields_of(x).biased_exponent != extended_max_biased_exponent;
}

// A root of f^p(x) = x within 2^-23 max(1, |x|) of center, proven: center
// itself when f^p maps it onto itself exactly, else an interval around it
// widened from 2^-120 until the signs at its ends are certain.
std::optional<multiword_interval> root_near(const multiword& r, const multiword& center, int p,
                                            std::int64_t scale) {
  const multiword_interval image = iterate(r, {center, center}, p);
  if (compare(image.low, center) == 0 && compare(image.high, center) == 0) {
    return multiword_interval{center, center};
  }
  for (std::int64_t place = -120; place <= -24; place += 8) {
    const multiword delta = power_of_two(place + scale);
    const multiword low = add(center, negated(delta), words, down);
    const multiword high = add(center, delta, words, up);
    const int at_low = certain_sign(r, low, p);
    if (at_low == 0) continue;
    if (certain_sign(r, high, p) == -at_low) return multiword_interval{low, high};
  }
  return std::nullopt;
}

}  // namespace

std::optional<certified_cycle> certify_cycle(extended_real r, extended_real x, int p) {
  if (p < 1 || !finite(r) || !finite(x)) return std::nullopt;
  const multiword r_value = multiword_of(r);
  const std::int64_t scale = std::max(0, binary_exponent(x));
  const std::optional<multiword_interval> root =
      root_near(r_value, refined(r_value, multiword_of(x), p, scale), p, scale);
  if (!root) return std::nullopt;
  multiword_interval slope;
  iterate(r_value, *root, p, &slope);
  const std::optional<extended_real> low = nearest_extended(slope.low);
  if (!low) return std::nullopt;
  return certified_cycle{*root, *low};
}
