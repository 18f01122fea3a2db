// An unsigned integer of 128 bits in four 32-bit limbs, for the grid's exact
// decimal arithmetic: its values pass 64 bits once the ends have 19 digits
// or more, and 32-bit targets have no 128-bit type.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class uint128 {
 public:
  constexpr uint128() = default;
  constexpr explicit uint128(std::uint64_t value)
      : limbs_{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32), 0, 0} {}

  // *this = *this * factor + addend; the result must fit.
  constexpr void multiply_add(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t value = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(value);
      carry = value >> 32;
    }
  }
  constexpr uint128& operator+=(const uint128& other) {
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < limbs_.size(); ++k) {
      const std::uint64_t value = std::uint64_t{limbs_[k]} + other.limbs_[k] + carry;
      limbs_[k] = static_cast<std::uint32_t>(value);
      carry = value >> 32;
    }
    return *this;
  }
  // Requires *this >= other.
  constexpr uint128& operator-=(const uint128& other) {
    std::uint64_t borrow = 0;
    for (std::size_t k = 0; k < limbs_.size(); ++k) {
      const std::uint64_t value = std::uint64_t{limbs_[k]} - other.limbs_[k] - borrow;
      limbs_[k] = static_cast<std::uint32_t>(value);
      borrow = (value >> 32) != 0 ? 1 : 0;
    }
    return *this;
  }
  // *this = floor(*this / divisor); returns the remainder.  divisor > 0.
  constexpr std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (auto limb = limbs_.rbegin(); limb != limbs_.rend(); ++limb) {
      const std::uint64_t value = (rest << 32) | *limb;
      *limb = static_cast<std::uint32_t>(value / divisor);
      rest = value % divisor;
    }
    return static_cast<std::uint32_t>(rest);
  }
  [[nodiscard]] constexpr bool is_zero() const { return *this == uint128{}; }
  // In decimal digits, "0" for zero.
  [[nodiscard]] std::string decimal() const {
    std::string digits;
    uint128 rest = *this;
    do {
      digits.insert(digits.begin(), static_cast<char>('0' + rest.divide(10)));
    } while (!rest.is_zero());
    return digits;
  }

  friend constexpr bool operator==(const uint128&, const uint128&) = default;
  friend constexpr bool operator<(const uint128& a, const uint128& b) {
    for (std::size_t k = a.limbs_.size(); k-- > 0;) {
      if (a.limbs_[k] != b.limbs_[k]) return a.limbs_[k] < b.limbs_[k];
    }
    return false;
  }

 private:
  std::array<std::uint32_t, 4> limbs_{};  // least significant first
};
