#include "locate/windows.h"

#include <cstdint>
#include <optional>

#include "locate/kneading.h"
#include "locate/landing.h"
#include "locate/located.h"
#include "locate/multiplier_point.h"
#include "locate/real_arithmetic.h"
#include "locate/stop_request.h"
#include "locate/superstable.h"

namespace {

enclosure doubling_of(const std::string& word, enclosure superstable) {
  const auto period = static_cast<std::int64_t>(word.size() + 1);
  return located(multiplier_point(period, superstable.low, multiplier_target::doubling),
                 "the doubling of the window " + word);
}

// The onset and how the cycle is born.
void birth_of(window_row& row) {
  const auto period = static_cast<std::int64_t>(row.word.size() + 1);
  if (period == 1) {
    row.born = "transcritical";
    row.onset = exact_enclosure(real_of(1));
  } else if (const std::optional<std::string> half = halved_word(row.word)) {
    row.born = "doubling";
    row.onset = doubling_of(*half, located(superstable_point(*half), "the window " + *half));
  } else {
    row.born = "fold";
    row.onset = located(multiplier_point(period, row.superstable.low, multiplier_target::fold),
                        "the fold of the window " + row.word);
  }
}

// Whether the superstable r lies in [from, to], decided at a bound inside
// the enclosure by the sign of the condition there.
bool in_range(const std::string& word, enclosure superstable, extended_real from,
              extended_real to) {
  const int above_from = superstable_side(word, superstable, from);
  const int above_to = superstable_side(word, superstable, to);
  if (above_from == 0 || above_to == 0) {
    throw locate_failure("cannot tell whether the window " + word + " is in the range");
  }
  return above_from > 0 && above_to < 0;
}

// r_s + (r_d - r_s) t, a guess for Newton's method.
extended_real beyond_doubling(const window_row& row, extended_real times) {
  const extended_real superstable = row.superstable.low;
  return plus(superstable, (row.doubling.low - superstable) * times);
}

// Where the window's chaos ends.  Inside a narrow window the map, taken P
// steps at a time, is close to the quadratic family x -> mu - x^2 with mu
// linear in r: superstable at mu = 0, doubling at 3/4 and the crisis at 2;
// a window born by doubling ends where its two bands merge, some 2.1 times
// (r_d - r_s) beyond its superstable r, as the cascade's do.  Those give
// Newton's guesses.
enclosure end_of(const window_row& row) {
  const auto period = static_cast<std::int64_t>(row.word.size() + 1);
  if (period == 1) return exact_enclosure(real_of(4));
  const std::string name = "the end of the window " + row.word;
  if (row.born == "doubling") {
    static const extended_real merging_distance = quotient(real_of(21), real_of(10));
    return located(landing_point(merging_of(period / 2), beyond_doubling(row, merging_distance)),
                   name);
  }
  static const extended_real crisis_distance = quotient(real_of(8), real_of(3));
  return located(landing_point(crisis_of(period), beyond_doubling(row, crisis_distance)), name);
}

}  // namespace

std::vector<window_row> locate_windows(int period, extended_real from, extended_real to) {
  std::vector<window_row> rows;
  for (const std::string& word : superstable_words(period)) {
    stop_if_requested();
    window_row row;
    row.word = word;
    row.superstable = located(superstable_point(word), "the window " + word);
    if (!in_range(word, row.superstable, from, to)) continue;
    birth_of(row);
    row.doubling = doubling_of(word, row.superstable);
    row.end = end_of(row);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string window_table(const std::vector<window_row>& rows, int period, int digits) {
  std::string text = "# period\tborn\tonset\tsuperstable\tdoubling\tword\tend\n";
  for (const window_row& row : rows) {
    text += std::to_string(period) + '\t' + row.born + '\t' + shared_digits(row.onset, digits) +
            '\t' + shared_digits(row.superstable, digits) + '\t' +
            shared_digits(row.doubling, digits) + '\t' + (row.word.empty() ? "-" : row.word) +
            '\t' + shared_digits(row.end, digits) + '\n';
  }
  return text;
}
