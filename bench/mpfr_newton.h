// The yardstick of the locator's speed: the cascade's onsets and superstable
// points by Newton's method in MPFR at 128 bits, as one would write it
// without proving anything.  Each value from the guess that the last two
// rows give, iterated until the step is below 2^-110 of the value.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <vector>

namespace mpfr_newton {

constexpr mpfr_prec_t bits = 128;

struct number {
  mpfr_t v;
  number() { mpfr_init2(v, bits); }
  explicit number(double d) : number() { mpfr_set_d(v, d, MPFR_RNDN); }
  number(const number& o) : number() { mpfr_set(v, o.v, MPFR_RNDN); }
  number& operator=(const number& o) {
    mpfr_set(v, o.v, MPFR_RNDN);
    return *this;
  }
  ~number() { mpfr_clear(v); }
};

// f^n at x with its derivatives in x (a), r (b), x twice (c) and x and r (m).
struct jet {
  number x, a, b, c, m;
};

inline jet jet_at(const number& r, const number& x0, std::int64_t n) {
  jet j;
  mpfr_set(j.x.v, x0.v, MPFR_RNDN);
  mpfr_set_ui(j.a.v, 1, MPFR_RNDN);
  mpfr_set_ui(j.b.v, 0, MPFR_RNDN);
  mpfr_set_ui(j.c.v, 0, MPFR_RNDN);
  mpfr_set_ui(j.m.v, 0, MPFR_RNDN);
  number centre, slope, t, u;
  for (std::int64_t k = 0; k < n; ++k) {
    mpfr_mul_2ui(centre.v, j.x.v, 1, MPFR_RNDN);
    mpfr_ui_sub(centre.v, 1, centre.v, MPFR_RNDN);  // 1 - 2x
    mpfr_mul(slope.v, r.v, centre.v, MPFR_RNDN);    // r (1 - 2x)
    mpfr_mul(t.v, centre.v, j.a.v, MPFR_RNDN);      // m' = (1-2x) a - 2 r a b + slope m
    mpfr_mul(u.v, j.a.v, j.b.v, MPFR_RNDN);
    mpfr_mul(u.v, u.v, r.v, MPFR_RNDN);
    mpfr_mul_2ui(u.v, u.v, 1, MPFR_RNDN);
    mpfr_sub(t.v, t.v, u.v, MPFR_RNDN);
    mpfr_fma(j.m.v, slope.v, j.m.v, t.v, MPFR_RNDN);
    mpfr_mul(u.v, j.a.v, j.a.v, MPFR_RNDN);  // c' = slope c - 2 r a^2
    mpfr_mul(u.v, u.v, r.v, MPFR_RNDN);
    mpfr_mul_2ui(u.v, u.v, 1, MPFR_RNDN);
    mpfr_mul(j.c.v, slope.v, j.c.v, MPFR_RNDN);
    mpfr_sub(j.c.v, j.c.v, u.v, MPFR_RNDN);
    mpfr_ui_sub(t.v, 1, j.x.v, MPFR_RNDN);  // b' = x (1 - x) + slope b
    mpfr_mul(t.v, t.v, j.x.v, MPFR_RNDN);
    mpfr_fma(j.b.v, slope.v, j.b.v, t.v, MPFR_RNDN);
    mpfr_mul(j.a.v, slope.v, j.a.v, MPFR_RNDN);
    mpfr_ui_sub(t.v, 1, j.x.v, MPFR_RNDN);
    mpfr_mul(j.x.v, j.x.v, t.v, MPFR_RNDN);
    mpfr_mul(j.x.v, j.x.v, r.v, MPFR_RNDN);
  }
  return j;
}

inline bool small(const number& step, const number& value) {
  return mpfr_zero_p(step.v) || mpfr_get_exp(step.v) < mpfr_get_exp(value.v) - 110;
}

inline number superstable(number r, std::int64_t period) {
  const number half(0.5);
  number step;
  for (int k = 0; k < 30; ++k) {
    const jet j = jet_at(r, half, period);
    mpfr_sub(step.v, j.x.v, half.v, MPFR_RNDN);
    mpfr_div(step.v, step.v, j.b.v, MPFR_RNDN);
    mpfr_sub(r.v, r.v, step.v, MPFR_RNDN);
    if (small(step, r)) break;
  }
  return r;
}

// Where the cycle of period P has multiplier -1: in (x, r) from x = 1/2.
inline number doubling(number r, std::int64_t period) {
  number x(0.5), g, h, a, det, dx, dr, t;
  for (int k = 0; k < 40; ++k) {
    const jet j = jet_at(r, x, period);
    mpfr_sub(g.v, j.x.v, x.v, MPFR_RNDN);
    mpfr_add_ui(h.v, j.a.v, 1, MPFR_RNDN);
    mpfr_sub_ui(a.v, j.a.v, 1, MPFR_RNDN);
    if (k < 4) {  // onto the cycle first
      mpfr_div(dx.v, g.v, a.v, MPFR_RNDN);
      mpfr_sub(x.v, x.v, dx.v, MPFR_RNDN);
      continue;
    }
    mpfr_mul(det.v, a.v, j.m.v, MPFR_RNDN);
    mpfr_mul(t.v, j.b.v, j.c.v, MPFR_RNDN);
    mpfr_sub(det.v, det.v, t.v, MPFR_RNDN);
    mpfr_mul(dx.v, g.v, j.m.v, MPFR_RNDN);
    mpfr_mul(t.v, j.b.v, h.v, MPFR_RNDN);
    mpfr_sub(dx.v, dx.v, t.v, MPFR_RNDN);
    mpfr_div(dx.v, dx.v, det.v, MPFR_RNDN);
    mpfr_mul(dr.v, a.v, h.v, MPFR_RNDN);
    mpfr_mul(t.v, j.c.v, g.v, MPFR_RNDN);
    mpfr_sub(dr.v, dr.v, t.v, MPFR_RNDN);
    mpfr_div(dr.v, dr.v, det.v, MPFR_RNDN);
    mpfr_sub(x.v, x.v, dx.v, MPFR_RNDN);
    mpfr_sub(r.v, r.v, dr.v, MPFR_RNDN);
    if (small(dr, r)) break;
  }
  return r;
}

// Rows 0 ... depth: onset and superstable r.
inline std::vector<number> cascade(int depth) {
  std::vector<number> onsets{number(1)}, superstables{superstable(number(2), 1)};
  const number rate(4.6692);
  number guess;
  for (int k = 1; k <= depth; ++k) {
    const std::int64_t period = std::int64_t{1} << k;
    const auto next = [&](const std::vector<number>& s, double first) {
      if (s.size() < 2) return number(first);
      number g;
      mpfr_sub(g.v, s.back().v, s[s.size() - 2].v, MPFR_RNDN);
      mpfr_div(g.v, g.v, rate.v, MPFR_RNDN);
      mpfr_add(g.v, g.v, s.back().v, MPFR_RNDN);
      return g;
    };
    onsets.push_back(doubling(k == 1 ? number(3.0) : next(onsets, 3.0), period / 2));
    superstables.push_back(superstable(next(superstables, 3.2), period));
  }
  onsets.insert(onsets.end(), superstables.begin(), superstables.end());
  return onsets;
}

}  // namespace mpfr_newton
