// A non-negative integer of bounded size for exact decimal conversion.
// The storage is a fixed array: a conversion never allocates, whatever the
// length of the number it converts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class big_integer {
 public:
  // Enough for the largest operand of an extended-format conversion
  // (about 43,000 bits); decimal_to_extended.cpp checks its bound against it.
  static constexpr std::size_t capacity_bits = 48 * 1024;

  big_integer() = default;
  explicit big_integer(std::uint64_t value);
  // Only the limbs in use are copied, as only they hold anything: a short
  // number touches a few bytes of each value's 6 KiB, not every page of it.
  big_integer(const big_integer& other);
  big_integer& operator=(const big_integer& other);

  [[nodiscard]] bool is_zero() const { return size_ == 0; }
  [[nodiscard]] std::size_t bit_length() const;

  // *this = *this * factor + addend
  void multiply_add(std::uint32_t factor, std::uint32_t addend);
  void multiply_by_power_of_5(std::uint32_t exponent);
  void shift_left(std::size_t bits);
  void shift_right(std::size_t bits);
  // *this -= other; requires *this >= other.
  void subtract(const big_integer& other);
  // Returns floor(*this / divisor) and leaves the remainder in *this.
  // Requires a non-zero divisor and a quotient below 2^64.
  std::uint64_t divide(const big_integer& divisor);

  friend int compare(const big_integer& a, const big_integer& b);

 private:
  using limb = std::uint32_t;
  static constexpr std::size_t capacity = capacity_bits / 32;

  void trim();
  void grow_to(std::size_t size);

  std::array<limb, capacity> limbs_;  // least significant first; unset beyond size_
  std::size_t size_ = 0;              // limbs in use; the top one is non-zero
};
