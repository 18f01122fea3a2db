// The full 128-bit product of two 64-bit integers.
#pragma once

#include <cstdint>

struct wide_product {
  std::uint64_t high;
  std::uint64_t low;
};

// From four 32 x 32 -> 64-bit products, for compilers without a 128-bit type.
constexpr wide_product multiply_wide_portable(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t low_half = 0xFFFFFFFFu;
  const std::uint64_t a0 = a & low_half, a1 = a >> 32;
  const std::uint64_t b0 = b & low_half, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // The middle column cannot overflow: it is at most 3 * (2^32 - 1).
  const std::uint64_t middle = (p00 >> 32) + (p01 & low_half) + (p10 & low_half);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & low_half)};
}

#if defined(__SIZEOF_INT128__)
__extension__ using wide_unsigned = unsigned __int128;

constexpr wide_product multiply_wide(std::uint64_t a, std::uint64_t b) {
  const wide_unsigned p = wide_unsigned{a} * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}
#else
constexpr wide_product multiply_wide(std::uint64_t a, std::uint64_t b) {
  return multiply_wide_portable(a, b);
}
#endif
