#include "locate/cascade.h"

#include <string_view>

#include "locate/kneading.h"
#include "locate/landing.h"
#include "locate/located.h"
#include "locate/multiplier_point.h"
#include "locate/orbit_enclosure.h"
#include "locate/real_arithmetic.h"
#include "locate/stop_request.h"
#include "locate/superstable.h"
#include "reader/char_source.h"
#include "reader/number_reader.h"

namespace {

// f^(P/2)(1/2) - 1/2 over every r of the enclosure of R_k.
enclosure half_period_distance(enclosure superstable, std::int64_t period) {
  const ball half = exact_ball(power_of_two(-1));
  return covering_enclosure(ball_difference(
      enclose_orbit(covering_ball(superstable), half, period / 2).value, half));
}

extended_real centre(enclosure e) { return scaled(plus(e.low, e.high), -1); }

// delta_k - (delta_k - delta_(k-1))^2 / (delta_k - 2 delta_(k-1) + delta_(k-2))
extended_real aitken(extended_real a, extended_real b, extended_real c) {
  const extended_real step = c - b;
  const extended_real bend = plus(c - scaled(b, 1), a);
  return c - quotient(step * step, bend);
}

extended_real extended_from_decimal(std::string_view text) {
  string_source in(text);
  return read_real(in).value;
}

// Geometric convergence at about Feigenbaum's rate: the next term of a
// sequence from its last two, a guess for Newton's method.
constexpr const char* feigenbaum_rate = "4.6692";

extended_real next_term(extended_real before, extended_real last) {
  static const extended_real rate = extended_from_decimal(feigenbaum_rate);
  return plus(last, quotient(last - before, rate));
}

// R_k: from the bisection for the first rows, then from the guess that the
// last two give.
enclosure superstable_of(const std::vector<cascade_row>& rows, const std::string& word,
                         const std::string& name) {
  if (rows.size() < 2) return located(superstable_point(word), name);
  const extended_real guess =
      next_term(rows[rows.size() - 2].superstable.low, rows.back().superstable.low);
  return located(superstable_point(word, guess), name);
}

// r_k: along the branch for the first rows, then by Newton's method from the
// guess that the last two give.
std::optional<enclosure> onset_of(const std::vector<cascade_row>& rows, std::int64_t period) {
  const extended_real superstable = rows.back().superstable.low;
  if (rows.size() < 3) {
    return multiplier_point(period / 2, superstable, multiplier_target::doubling);
  }
  const extended_real guess = next_term(rows[rows.size() - 2].onset.low, rows.back().onset.low);
  return doubling_point(period / 2, superstable, guess);
}

// M_k, the merging of the 2^k bands, where the orbit of 1/2 lands on the
// cycle of period 2^(k-1): guessed from the known first two, then from the
// last two mergings.
enclosure merging_of_row(const std::vector<cascade_row>& rows, std::int64_t period) {
  extended_real guess;
  if (rows.size() == 1) {
    guess = extended_from_decimal("3.6786");
  } else if (rows.size() == 2) {
    guess = extended_from_decimal("3.5926");
  } else {
    guess = next_term(rows[rows.size() - 2].merging->low, rows.back().merging->low);
  }
  return located(landing_point(merging_of(period / 2), guess),
                 "the merging of " + std::to_string(period) + " bands");
}

}  // namespace

std::vector<cascade_row> locate_cascade(int depth) {
  std::vector<cascade_row> rows;
  std::vector<enclosure> distances;
  std::string word;
  for (int k = 0; k <= depth; ++k) {
    stop_if_requested();
    if (k > 0) word = doubled_word(word);
    cascade_row row;
    row.period = std::int64_t{1} << k;
    const std::string name = "the superstable r of period " + std::to_string(row.period);
    row.superstable = superstable_of(rows, word, name);
    row.onset = k == 0 ? exact_enclosure(real_of(1))
                       : located(onset_of(rows, row.period),
                                 "the doubling of period " + std::to_string(row.period / 2));
    if (k > 0) row.merging = merging_of_row(rows, row.period);
    if (k > 0) distances.push_back(half_period_distance(row.superstable, row.period));
    if (k >= 2) {
      const enclosure& before = rows[static_cast<std::size_t>(k - 2)].superstable;
      const enclosure& last = rows.back().superstable;
      row.delta = quotient_enclosure(difference_enclosure(last, before),
                                     difference_enclosure(row.superstable, last));
      row.alpha = quotient_enclosure(distances[distances.size() - 2], distances.back());
    }
    rows.push_back(row);
  }
  return rows;
}

std::optional<enclosure> extrapolated_delta(const std::vector<cascade_row>& rows) {
  std::vector<extended_real> deltas;
  for (const cascade_row& row : rows) {
    if (row.delta) deltas.push_back(centre(*row.delta));
  }
  if (deltas.size() < 2) return std::nullopt;
  const std::size_t n = deltas.size();
  extended_real estimate = deltas[n - 1];
  extended_real previous = deltas[n - 2];
  if (n >= 4) {
    estimate = aitken(deltas[n - 3], deltas[n - 2], deltas[n - 1]);
    previous = aitken(deltas[n - 4], deltas[n - 3], deltas[n - 2]);
  } else if (n == 3) {
    estimate = aitken(deltas[0], deltas[1], deltas[2]);
  }
  // The enclosure of the last delta joins the spread, its width four times:
  // the extrapolation of a sequence converging geometrically with ratio q
  // magnifies an error of the last term by 1 / (1 - q)^2, 1.6 for delta's.
  const enclosure& last = *rows.back().delta;
  const extended_real spread =
      plus(scaled(absolute(estimate - previous), 1), scaled(last.high - last.low, 2));
  return enclosure{estimate - spread, plus(estimate, spread)};
}

std::string cascade_table(const std::vector<cascade_row>& rows, int digits) {
  std::string text = "# k\tperiod\tonset\tsuperstable\tdelta\talpha\tmerging\n";
  const auto optional_digits = [digits](const std::optional<enclosure>& e) {
    return e ? shared_digits(*e, digits) : std::string("-");
  };
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const cascade_row& row = rows[k];
    text += std::to_string(k) + '\t' + std::to_string(row.period) + '\t' +
            shared_digits(row.onset, digits) + '\t' + shared_digits(row.superstable, digits) +
            '\t' + optional_digits(row.delta) + '\t' + optional_digits(row.alpha) + '\t' +
            optional_digits(row.merging) + '\n';
  }
  const std::optional<enclosure> delta = extrapolated_delta(rows);
  text += delta ? "# delta " + shared_digits(*delta, digits) + " (extrapolated)\n" : "# delta -\n";
  return text;
}
