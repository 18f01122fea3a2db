// A binary floating-point value of as many 64-bit words as a computation
// asks for, each operation rounded down or up: the bounds of the Lyapunov
// exponent's sum where the fixed-point sums have too few bits for its
// size.  Integer operations only, so that every platform gets the same bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "extended/real.h"

enum class rounding_direction { down, up };

// (-1)^negative * magnitude * 2^exponent, the magnitude's words least
// significant first, the top word's top bit set; no words for zero.
struct multiword {
  bool negative = false;
  std::int64_t exponent = 0;
  std::vector<std::uint64_t> words;

  [[nodiscard]] bool is_zero() const { return words.empty(); }
  // |value| < 2^top() (for a value other than zero).
  [[nodiscard]] std::int64_t top() const {
    return exponent + 64 * static_cast<std::int64_t>(words.size());
  }
};

// A finite extended value, exactly.
multiword multiword_of(const extended_real& x);
// The extended value nearest x (ties to even); none beyond the format.
std::optional<extended_real> nearest_extended(const multiword& x);
// 2^exponent, negated when negative.
multiword power_of_two(std::int64_t exponent, bool negative = false);

multiword negated(multiword x);

// The operations' results to `words` words (at least 2), rounded in the
// direction given.
multiword add(const multiword& a, const multiword& b, std::size_t words, rounding_direction to);
multiword multiply(const multiword& a, const multiword& b, std::size_t words,
                   rounding_direction to);
multiword divide(const multiword& a, std::uint32_t divisor, std::size_t words,
                 rounding_direction to);
