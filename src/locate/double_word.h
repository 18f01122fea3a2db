// Values as the unevaluated sum of two values of the format, high + low with
// |low| at most half a unit in high's last place: the error-free
// transformations of Knuth, Dekker and Møller, exact in round-to-nearest,
// which carry an orbit to twice the format's precision.
#pragma once

#include "locate/real_arithmetic.h"

struct double_word {
  extended_real high{};
  extended_real low{};
};

// a + b exactly, when |a| >= |b| or a is 0.
inline double_word fast_two_sum(extended_real a, extended_real b) {
  const extended_real s = plus(a, b);
  return {s, b - (s - a)};
}

inline double_word two_sum(extended_real a, extended_real b) {
  const extended_real s = plus(a, b);
  const extended_real b_part = s - a;
  return {s, plus(a - (s - b_part), b - b_part)};
}

// a as two halves of 32 significant bits each.
inline double_word split(extended_real a) {
  static const extended_real splitter = plus(power_of_two(32), real_of(1));
  const extended_real c = splitter * a;
  const extended_real high = c - (c - a);
  return {high, a - high};
}

inline double_word two_product(extended_real a, extended_real b) {
  const extended_real p = a * b;
  const double_word x = split(a);
  const double_word y = split(b);
  const extended_real error =
      plus(plus(plus(x.high * y.high - p, x.high * y.low), x.low * y.high), x.low * y.low);
  return {p, error};
}

// 1 - x, r x and a b: for the orbit's values, |x| <= 1, |r| <= 4, each
// within 2^-122 of the exact result (the terms neglected and rounded are
// each a few units of 2^-128 times values below 4).
inline double_word one_minus(double_word x) {
  const double_word s = two_sum(real_of(1), -x.high);
  return fast_two_sum(s.high, s.low - x.low);
}

inline double_word times(extended_real r, double_word x) {
  const double_word p = two_product(r, x.high);
  return fast_two_sum(p.high, plus(p.low, r * x.low));
}

inline double_word times(double_word a, double_word b) {
  const double_word p = two_product(a.high, b.high);
  return fast_two_sum(p.high, plus(p.low, plus(a.high * b.low, a.low * b.high)));
}
