#include "locate/entropy.h"

#include <cstdint>
#include <optional>

#include "locate/kneading.h"
#include "locate/located.h"
#include "locate/orbit_enclosure.h"
#include "locate/real_arithmetic.h"
#include "locate/stop_request.h"
#include "text/char_source.h"
#include "text/number_reader.h"

namespace {

// The orbit's letters after 1/2, L or R, as far as each is certain.
std::string certain_itinerary(extended_real r) {
  const ball half = exact_ball(power_of_two(-1));
  const ball rb = exact_ball(r);
  std::string letters;
  ball x = half;
  while (letters.size() < static_cast<std::size_t>(kneading_letters)) {
    x = enclose_orbit_value(rb, x, 1);
    const int side = certain_sign(ball_difference(x, half));
    if (side == 0) break;
    letters += side < 0 ? 'L' : 'R';
  }
  return letters;
}

// h = 0 when r is at most R_k of the cascade for some k, which the letters
// show against the cascade's words: the entropy grows with r and is 0 up to
// the cascade's end.  Where the orbit comes uncertainly near 1/2 just after
// the word of R_k, r is within a hair of R_k, below R_(k+1).
bool within_the_cascade(const std::string& letters) {
  std::string word;
  for (;;) {
    if (letters.size() <= word.size()) return letters.size() == word.size();
    const int side = compare_itineraries(letters.substr(0, word.size() + 1), word + 'C');
    if (side < 0) return true;
    if (side == 0) return true;  // unreachable: a certain letter is never C
    word = doubled_word(word);
  }
}

// theta_0 ... theta_N.
std::vector<int> kneading_signs(const std::string& letters) {
  std::vector<int> theta{1};
  for (const char letter : letters) theta.push_back(letter == 'L' ? theta.back() : -theta.back());
  return theta;
}

// The truncated series at t and its derivative, with bounds of their
// rounding and of the rest of the series, |D - P| <= rest: the terms run
// to where the rest, at most t^n / (1 - t), is below 2^-68 (or to the last
// certain letter).  The fewer terms, the smaller the rounding.
struct series_value {
  extended_real value{}, slope{};
  extended_real value_error{}, slope_error{}, rest{};
  std::size_t terms = 0;
};

extended_real rest_at(std::size_t terms, extended_real t) {
  const extended_real one = real_of(1);
  extended_real power = one;  // t^terms, its roundings within the margin
  for (std::size_t n = 0; n < terms; ++n) power = power * t;
  const extended_real count = real_of(static_cast<std::int32_t>(terms));
  return rounded_up(power * reciprocal(one - t) * plus(one, count * power_of_two(-62)));
}

series_value series_at(const std::vector<int>& theta, extended_real t) {
  const extended_real one = real_of(1);
  const extended_real beyond = reciprocal(one - t);  // sum of t^n, n >= 0
  const extended_real negligible = power_of_two(-68);
  std::size_t terms = 1;
  extended_real power = t;
  while (terms < theta.size() && !less(power * beyond, negligible)) {
    power = power * t;
    ++terms;
  }
  series_value v;
  v.terms = terms;
  for (std::size_t n = terms; n-- > 0;) {
    v.slope = plus(v.slope * t, v.value);
    v.value = plus(v.value * t, real_of(theta[n]));
  }
  // Horner's rounding: at most 2 terms 2^-64 times the sum of |terms|,
  // doubled; the sums are 1 / (1 - t) and its square.
  const extended_real count = real_of(static_cast<std::int32_t>(terms));
  const extended_real growth = scaled(plus(count, one), 2) * power_of_two(-63);
  v.value_error = rounded_up(growth * beyond);
  v.slope_error = rounded_up(growth * beyond * beyond);
  v.rest = rest_at(terms, t);
  return v;
}

// D at t bounded below (side -1) or above (+1).
extended_real determinant_bound(const std::vector<int>& theta, extended_real t, int side) {
  const series_value v = series_at(theta, t);
  const extended_real reach = rounded_up(plus(v.rest, v.value_error));
  return side < 0 ? v.value - reach : plus(v.value, reach);
}

// A lower bound of D over [t, t + step]: the series' value and slope at t,
// its curvature bounded by that of sum t^n, 1 / (1 - u)^3 for half of it,
// and the rest at the step's end.
extended_real lowest_over(const series_value& v, extended_real t, extended_real step) {
  const extended_real one = real_of(1);
  const extended_real end = plus(t, step);
  const extended_real gap = one - end;
  const extended_real falling = is_negative(v.slope) ? absolute(v.slope) : extended_real{};
  const extended_real curvature = reciprocal(gap * gap * gap);
  const extended_real loss = rounded_up(
      plus(plus(falling, v.slope_error) * step, plus(curvature * step * step, v.value_error)));
  const extended_real rest = rest_at(v.terms, end);
  return v.value - rounded_up(plus(loss, rest));
}

// ln x for x in (0, 1], with a bound of its error: x = m 2^e, m in
// [1/sqrt 2, sqrt 2), ln m = 2 atanh((m - 1)/(m + 1)) by its series.
enclosure enclosed_log(extended_real x) {
  extended_fields f = fields_of(x);
  int power = f.biased_exponent - extended_exponent_bias;
  f.biased_exponent = static_cast<std::uint16_t>(extended_exponent_bias);
  extended_real m = make_extended(f);
  static const extended_real root_two = quotient(real_of(181), real_of(128));  // 1.414...
  if (less(root_two, m)) {
    m = scaled(m, -1);
    ++power;
  }
  const extended_real one = real_of(1);
  const extended_real z = quotient(m - one, plus(m, one));
  const extended_real z2 = z * z;
  extended_real series{};
  for (int k = 25; k >= 0; --k) series = plus(series * z2, reciprocal(real_of(2 * k + 1)));
  const extended_real log_m = scaled(z * series, 1);
  // ln 2 in two parts, the second below the first's last place.
  static const extended_real ln2_high = scaled(real_of(0x58b90bfb), -31);
  static const extended_real ln2_low = scaled(real_of(0x7473de6a), -62);
  const extended_real whole = real_of(power);
  const extended_real value = plus(plus(whole * ln2_high, whole * ln2_low), log_m);
  const extended_real error = rounded_up(
      plus(plus(absolute(whole), absolute(log_m)) * power_of_two(-58), power_of_two(-70)));
  return {value - error, plus(value, error)};
}

// Of t in [0, 1): the largest a such that D > 0 on [0, a] is proven, marching
// up with steps that D's lower bound and the bound of its slope,
// 1 / (1 - t)^2, allow; and a b > a with D(b) < 0, if found.
struct zero_bracket {
  extended_real below{};
  std::optional<extended_real> above;
};

zero_bracket smallest_zero(const std::vector<int>& theta) {
  const extended_real one = real_of(1);
  const extended_real near_one = one - power_of_two(-24);
  zero_bracket found;
  extended_real t{};
  for (int step_count = 0; step_count < 4000; ++step_count) {
    if (step_count % 64 == 0) stop_if_requested();
    const series_value v = series_at(theta, t);
    // Half of Newton's step where D falls, at most a quarter of 1 - t; halved
    // until D stays certainly positive over it.
    extended_real step = scaled(one - t, -2);
    if (is_negative(v.slope)) {
      const extended_real newton = scaled(quotient(v.value, absolute(v.slope)), -1);
      if (less(newton, step)) step = newton;
    }
    bool moved = false;
    for (int halving = 0; halving < 80 && !moved; ++halving, step = scaled(step, -1)) {
      const extended_real next = plus(t, step);
      if (!less(t, next)) break;
      // The step as taken, within a rounding that the bound's margins cover.
      if (!is_negative(-lowest_over(v, t, next - t))) continue;
      t = next;
      moved = true;
    }
    if (!moved || !less(t, near_one)) break;
  }
  // D > 0 on [0, t].
  found.below = t;
  extended_real reach = spacing_at(plus(t, power_of_two(-64)));
  for (int step = 0; step < 200; ++step) {
    const extended_real b = plus(t, reach);
    if (!less(b, one)) break;
    if (is_negative(determinant_bound(theta, b, +1))) {
      found.above = b;
      break;
    }
    reach = scaled(reach, 1);
  }
  return found;
}

}  // namespace

enclosure topological_entropy(extended_real r) {
  const std::string letters = certain_itinerary(r);
  if (within_the_cascade(letters)) return exact_enclosure(extended_real{});
  const std::vector<int> theta = kneading_signs(letters);
  const zero_bracket zero = smallest_zero(theta);
  // h = -ln s, s in (below, above): below gives the upper bound of h.
  const enclosure upper = enclosed_log(zero.below);
  if (!zero.above) return {extended_real{}, -upper.low};
  const enclosure lower = enclosed_log(*zero.above);
  return {-lower.high, -upper.low};
}

std::vector<entropy_row> locate_entropy(const std::vector<std::string>& r_texts) {
  std::vector<entropy_row> rows;
  for (const std::string& text : r_texts) {
    stop_if_requested();
    string_source in(text);
    const extended_real r = read_real(in).value;
    rows.push_back({text, topological_entropy(r)});
  }
  return rows;
}

std::string entropy_table(const std::vector<entropy_row>& rows, int digits) {
  std::string text = "# r\tentropy\n";
  for (const entropy_row& row : rows) {
    text += row.r + '\t' + shared_digits(row.entropy, digits) + '\n';
  }
  return text;
}
