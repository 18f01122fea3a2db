#include "locate/extrapolation.h"

#include <string>

#include "locate/double_word.h"

#include "locate/real_arithmetic.h"
#include "text/char_source.h"
#include "text/number_reader.h"
#include "text/significant_text.h"

namespace {

extended_real centre(enclosure e) { return scaled(plus(e.low, e.high), -1); }

// c - (c - b)^2 / (c - 2b + a), none where the sequence does not bend.
std::optional<extended_real> aitken(extended_real a, extended_real b, extended_real c) {
  const extended_real step = c - b;
  const extended_real bend = plus(c - scaled(b, 1), a);
  if (is_zero(bend)) return std::nullopt;
  const extended_real value = c - quotient(step * step, bend);
  if (!finite_value(value)) return std::nullopt;
  return value;
}

// Better when it shares more digits, or as many in a narrower interval.
bool surer(enclosure candidate, const std::optional<enclosure>& best, int digits) {
  if (!best) return true;
  const int have = shared_digit_count(*best, digits);
  const int offered = shared_digit_count(candidate, digits);
  if (offered != have) return offered > have;
  return less(candidate.high - candidate.low, best->high - best->low);
}

}  // namespace

std::optional<enclosure> surest_limit(const std::vector<std::vector<enclosure>>& sequences,
                                      int digits) {
  std::optional<enclosure> best;
  for (const std::vector<enclosure>& terms : sequences) {
    std::optional<extended_real> previous;
    for (std::size_t k = 2; k < terms.size(); ++k) {
      const auto value = aitken(centre(terms[k - 2]), centre(terms[k - 1]), centre(terms[k]));
      if (value && previous) {
        // The extrapolation of a sequence converging geometrically with
        // ratio q magnifies an error of its last term by 1 / (1 - q)^2,
        // under 2 for the cascade's: the width counts four times.
        const extended_real width = terms[k].high - terms[k].low;
        const extended_real error =
            rounded_up(plus(scaled(absolute(*value - *previous), 1), scaled(width, 2)));
        const enclosure candidate{*value - error, plus(*value, error)};
        if (surer(candidate, best, digits)) best = candidate;
      }
      previous = value;
    }
  }
  return best;
}

std::vector<enclosure> ratios_of_steps(const std::vector<enclosure>& terms) {
  std::vector<enclosure> ratios;
  for (std::size_t k = 2; k < terms.size(); ++k) {
    ratios.push_back(quotient_enclosure(difference_enclosure(terms[k - 1], terms[k - 2]),
                                        difference_enclosure(terms[k], terms[k - 1])));
  }
  return ratios;
}

namespace {

// The text's nearest value of the format strictly beyond x: then so is the
// text, which lies within half a unit of it.
bool text_beyond(const std::string& text, extended_real x, int direction) {
  string_source in(text);
  const real_read read = read_real(in);
  if (read.failure != read_failure::none) return false;
  return direction < 0 ? less(read.value, x) : less(x, read.value);
}

}  // namespace

std::vector<enclosure> estimated_ratios_of_steps(const std::vector<enclosure>& terms) {
  // a - b from the two words of each, |a - b| small: the high parts'
  // difference is exact.
  // A term without an estimate stands at its bracket's centre.
  const auto high = [](const enclosure& e) { return e.estimated ? e.estimate : centre(e); };
  const auto low = [](const enclosure& e) {
    return e.estimated ? e.estimate_low : extended_real{};
  };
  const auto difference = [&](const enclosure& a, const enclosure& b) {
    return plus(high(a) - high(b), low(a) - low(b));
  };
  std::vector<enclosure> ratios;
  for (std::size_t k = 2; k < terms.size(); ++k) {
    const extended_real ratio =
        quotient(difference(terms[k - 1], terms[k - 2]), difference(terms[k], terms[k - 1]));
    if (finite_value(ratio)) ratios.push_back(exact_enclosure(ratio));
  }
  return ratios;
}

std::string bound_text(extended_real x, int direction, int digits) {
  // x itself to the digits asked for, or if that rounds the wrong way, x
  // moved outward by ever larger parts of itself, to at most half of it.
  for (int part = 64; part >= 1; --part) {
    const extended_real moved =
        part == 64 ? x : plus(x, real_of(direction) * absolute(x) * power_of_two(-part));
    const std::string text = significant_text(moved, digits);
    if (text_beyond(text, x, direction)) return text;
  }
  return "-";
}
