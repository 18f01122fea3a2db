// The rows of the density matrix over a window of x, x_from <= x < x_to,
// with x narrowed to binary64 as the table shows it: row
// floor((x - x_from) ROWS / (x_to - x_from)), decided exactly.  The ends are
// decimal numbers without exponent, so each row's lower edge is a rational
// number; its threshold is the least binary64 at or above it, found once in
// integers, and a point's row is the last threshold at or below it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class density_window {
 public:
  // Throws option_error for ends that are no decimal numbers, have too many
  // digits for 64-bit integers with rows, or do not have x_to above x_from.
  density_window(std::string_view x_from, std::string_view x_to, std::int32_t rows);

  [[nodiscard]] const std::string& from_text() const { return from_text_; }
  [[nodiscard]] const std::string& to_text() const { return to_text_; }

  // The row of x, or none outside the window (and for NaN).
  [[nodiscard]] std::optional<std::int32_t> row(double x) const {
    if (!(x >= thresholds_.front() && x < thresholds_.back())) return std::nullopt;
    // A guess in binary64, corrected against the exact thresholds: the
    // answer does not depend on how the guess was rounded.
    const double guess = (x - thresholds_.front()) * guess_scale_;
    const auto last = static_cast<std::int32_t>(thresholds_.size()) - 2;
    // (!(guess >= 0) also takes the NaN of a window narrower than a binary64 step.)
    std::int32_t k = !(guess >= 0) ? 0 : guess < last ? static_cast<std::int32_t>(guess) : last;
    while (x < thresholds_[static_cast<std::size_t>(k)]) --k;
    while (x >= thresholds_[static_cast<std::size_t>(k) + 1]) ++k;
    return k;
  }

 private:
  std::string from_text_;
  std::string to_text_;
  std::vector<double> thresholds_;  // rows + 1 of them, the last for x_to
  double guess_scale_;
};
