/*
 * Builds the cascade one period doubling at a time, then turns the rows into limits and a text
 * table. Once there are enough finished rows, each new search starts from a guess that they give,
 * so rows are made in order and appended only when complete. The distances of the orbit from 1/2
 * are kept beside the rows in two forms, enclosures and estimates, and alpha is formed from both.
 * The remaining functions only read the rows: they pick out columns, extrapolate them, and print
 * the results beside the bounds on r_infinity.
 */
#include "locate/cascade.h"

#include <algorithm>
#include <string_view>

#include "locate/double_word.h"
#include "locate/extrapolation.h"
#include "locate/kneading.h"
#include "locate/landing.h"
#include "locate/located.h"
#include "locate/multiplier_point.h"
#include "locate/orbit_enclosure.h"
#include "locate/real_arithmetic.h"
#include "locate/stop_request.h"
#include "locate/superstable.h"
#include "text/char_source.h"
#include "text/number_reader.h"

namespace {

// f^(P/2)(1/2) - 1/2 over every r of the enclosure of R_k.
enclosure half_period_distance(enclosure superstable, std::int64_t period) {
  // The orbit runs period / 2 steps, so the period must be at least 2; locate_cascade makes no
  // call for row 0.
  const ball half = exact_ball(power_of_two(-1));
  return covering_enclosure(
      ball_difference(enclose_orbit(covering_ball(superstable), half, period / 2).value, half));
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
  // The last step, divided by the rate, is added once more: 3 and then 3.4 give 3.4 + 0.4 /
  // 4.6692, about 3.4857.
  return plus(last, quotient(last - before, rate));
}

// R_k: from the bisection for the first rows, then from the guess that the
// last two give.
enclosure superstable_of(const std::vector<cascade_row>& rows, const std::string& word,
                         const std::string& name) {
  // The row under way is not yet in rows, so the size is its k, and next_term needs two earlier
  // values.
  if (rows.size() < 2) return located(superstable_point(word), name);
  const extended_real guess =
      next_term(rows[rows.size() - 2].superstable.low, rows.back().superstable.low);
  return located(superstable_point(word, guess), name);
}

// r_k: along the branch for the first rows, then by Newton's method from the
// guess that the last two give.
std::optional<enclosure> onset_of(const std::vector<cascade_row>& rows, std::int64_t period) {
  // The last finished row is k - 1, whose cycle has period / 2 and is the one that doubles here.
  // So rows must not be empty, and row 0 gets its onset without this call.
  const extended_real superstable = rows.back().superstable.low;
  // Three rows are needed, not two, so that the guess starts from the onsets of rows 1 and 2 and
  // leaves out the fixed 1 of row 0. At k = 3 these are 3 and about 3.4495, which give about
  // 3.5458.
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
    // With three or more rows both indices are at least 1, and row 0 is the only one without a
    // merging, so neither optional is empty.
    guess = next_term(rows[rows.size() - 2].merging->low, rows.back().merging->low);
  }
  return located(landing_point(merging_of(period / 2), guess),
                 "the merging of " + std::to_string(period) + " bands");
}

// d_k at R_k's estimate, the orbit in two words: none without an estimate.
std::optional<extended_real> estimated_distance(const enclosure& superstable, std::int64_t period) {
  if (!superstable.estimated) return std::nullopt;
  const double_word r{superstable.estimate, superstable.estimate_low};
  const double_word end = two_word_orbit(r, {power_of_two(-1), extended_real{}}, period / 2);
  // The high word loses nothing in the subtraction while it lies between 1/4 and 1, so the low
  // word still supplies the digits that cancellation uncovers.
  return plus(end.high - power_of_two(-1), end.low);
}

}  // namespace

std::vector<cascade_row> locate_cascade(int depth) {
  std::vector<cascade_row> rows;
  std::vector<enclosure> distances;
  std::vector<std::optional<extended_real>> estimated_distances;
  std::string word;
  for (int k = 0; k <= depth; ++k) {
    stop_if_requested();
    // Row 0 uses the empty word, and one doubling for each later row keeps the word in step with
    // row.period.
    if (k > 0) word = doubled_word(word);
    cascade_row row;
    row.period = std::int64_t{1} << k;
    const std::string name = "the superstable r of period " + std::to_string(row.period);
    row.superstable = superstable_of(rows, word, name);
    row.onset = k == 0 ? exact_enclosure(real_of(1))
                       : located(onset_of(rows, row.period),
                                 "the doubling of period " + std::to_string(row.period / 2));
    if (k > 0) row.merging = merging_of_row(rows, row.period);
    if (k > 0) {
      // The first entry belongs to row 1, so d_k is at index k - 1.
      distances.push_back(half_period_distance(row.superstable, row.period));
      // An empty estimate is pushed too, which keeps this list's indices equal to those of
      // distances.
      estimated_distances.push_back(estimated_distance(row.superstable, row.period));
    }
    if (k >= 2) {
      const enclosure& before = rows[static_cast<std::size_t>(k - 2)].superstable;
      const enclosure& last = rows.back().superstable;
      // At k = 2 this is (3.2361 - 2) / (3.4986 - 3.2361), about 4.709.
      row.delta = quotient_enclosure(difference_enclosure(last, before),
                                     difference_enclosure(row.superstable, last));
      // The quotient can be negative: at k = 2 it is about 0.3090 / -0.1164, or -2.655.
      row.alpha = quotient_enclosure(distances[distances.size() - 2], distances.back());
      const auto& before_distance = estimated_distances[estimated_distances.size() - 2];
      const auto& last_distance = estimated_distances.back();
      if (before_distance && last_distance) {
        row.alpha_estimate = quotient(*before_distance, *last_distance);
      }
    }
    // Appending comes last because the steps above take rows.back() as row k - 1, and because it
    // may move the rows that before and last refer to.
    rows.push_back(row);
  }
  return rows;
}

namespace {

// Each row's value of one column, from row `first` on.
template <class Column>
std::vector<enclosure> column_of(const std::vector<cascade_row>& rows, std::size_t first,
                                 Column column) {
  std::vector<enclosure> values;
  for (std::size_t k = first; k < rows.size(); ++k) {
    // A missing value is skipped and the rest close up, so neighbours in the result are
    // neighbouring rows only if the gaps come at the start of the column.
    if (const std::optional<enclosure> value = column(rows[k])) values.push_back(*value);
  }
  return values;
}

std::vector<enclosure> onsets(const std::vector<cascade_row>& rows) {
  // Row 0 is left out because its onset is set to 1, not located as a doubling.
  return column_of(rows, 1, [](const cascade_row& row) { return std::optional(row.onset); });
}
std::vector<enclosure> superstables(const std::vector<cascade_row>& rows) {
  return column_of(rows, 0, [](const cascade_row& row) { return std::optional(row.superstable); });
}
std::vector<enclosure> mergings(const std::vector<cascade_row>& rows) {
  return column_of(rows, 1, [](const cascade_row& row) { return row.merging; });
}

// "X (extrapolated, error E)", or "-".
std::string estimate_text(const std::optional<enclosure>& e, int digits) {
  if (!e || shared_digit_count(*e, digits) == 0) return "-";
  // Half the width is the distance from the middle of the enclosure to either end.
  const extended_real error = scaled(e->high - e->low, -1);
  return shared_digits(*e, digits) + " (extrapolated, error " + bound_text(error, +1, 1) + ")";
}

}  // namespace

std::optional<enclosure> extrapolated_delta(const std::vector<cascade_row>& rows, int digits) {
  return surest_limit(
      {ratios_of_steps(onsets(rows)), ratios_of_steps(superstables(rows)),
       ratios_of_steps(mergings(rows)), estimated_ratios_of_steps(onsets(rows)),
       estimated_ratios_of_steps(superstables(rows)), estimated_ratios_of_steps(mergings(rows))},
      digits);
}

std::optional<enclosure> extrapolated_alpha(const std::vector<cascade_row>& rows, int digits) {
  // A row without an estimate keeps its place with its bracket.
  const auto estimate = [](const cascade_row& row) -> std::optional<enclosure> {
    // Returning nothing here would make column_of close the gap and put rows side by side that are
    // not neighbours. Rows 0 and 1 have neither value and do drop out.
    if (!row.alpha_estimate) return row.alpha;
    // The zero width does not mean that the value is proven; it only lets an estimate pass where
    // an enclosure is expected.
    return exact_enclosure(*row.alpha_estimate);
  };
  return surest_limit({column_of(rows, 0, [](const cascade_row& row) { return row.alpha; }),
                       column_of(rows, 0, estimate)},
                      digits);
}

std::optional<enclosure> extrapolated_r_infinity(const std::vector<cascade_row>& rows, int digits) {
  return surest_limit({onsets(rows), superstables(rows), mergings(rows)}, digits);
}

std::optional<enclosure> r_infinity_bounds(const std::vector<cascade_row>& rows) {
  // A lone row 0 has no merging to read below.
  if (rows.size() < 2) return std::nullopt;
  // These are the outer ends of two different brackets, so the width of each is allowed for.
  return enclosure{rows.back().onset.low, rows.back().merging->high};
}

std::string cascade_table(const std::vector<cascade_row>& rows, int digits) {
  std::string text = "# k\tperiod\tonset\tsuperstable\tdelta\talpha\tmerging\n";
  const auto optional_digits = [digits](const std::optional<enclosure>& e) {
    // A missing value prints the same mark that shared_digits gives when not even one digit is
    // shared.
    return e ? shared_digits(*e, digits) : std::string("-");
  };
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const cascade_row& row = rows[k];
    text += std::to_string(k) + '\t' + std::to_string(row.period) + '\t' +
            shared_digits(row.onset, digits) + '\t' + shared_digits(row.superstable, digits) +
            '\t' + optional_digits(row.delta) + '\t' + optional_digits(row.alpha) + '\t' +
            optional_digits(row.merging) + '\n';
  }
  text += "# delta " + estimate_text(extrapolated_delta(rows, digits), digits) + '\n';
  text += "# alpha " + estimate_text(extrapolated_alpha(rows, digits), digits) + '\n';
  if (const std::optional<enclosure> bounds = r_infinity_bounds(rows)) {
    // To two digits past the ones the bounds share.
    const int shown = std::min(digits, shared_digit_count(*bounds, digits) + 2);
    // With 5 shared digits and a limit of 18, both bounds are shown to 7, enough to see where they
    // part.
    text += "# r_infinity " + bound_text(bounds->low, -1, shown) + ' ' +
            bound_text(bounds->high, +1, shown) + " (bounds)\n";
  }
  text += "# r_infinity " + estimate_text(extrapolated_r_infinity(rows, digits), digits) + '\n';
  return text;
}
