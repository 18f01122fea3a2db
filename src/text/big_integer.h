// A non-negative integer of bounded size, for exact conversion between
// decimal text and binary values.  The storage is a fixed array: arithmetic
// never allocates, whatever the length of the number, and running past the
// array stops the program rather than corrupting it.  big_integer holds the
// operands of an extended-format conversion; small_big_integer, 128 bits,
// the sweep's grid of r, whose values pass 64 bits once the ends have 19
// digits or more (and 32-bit targets have no 128-bit type).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

template <std::size_t CapacityBits>
class basic_big_integer {
 public:
  static constexpr std::size_t capacity_bits = CapacityBits;

  basic_big_integer() = default;
  explicit basic_big_integer(std::uint64_t value) {
    limbs_[0] = low_half(value);
    limbs_[1] = high_half(value);
    size_ = 2;
    trim();
  }
  // Only the limbs in use are copied, as only they hold anything: a short
  // number touches a few bytes of a large one's storage, not every page of it.
  basic_big_integer(const basic_big_integer& other) : size_(other.size_) {
    std::copy_n(other.limbs_.begin(), size_, limbs_.begin());
  }
  basic_big_integer& operator=(const basic_big_integer& other) {
    if (this != &other) {
      size_ = other.size_;
      std::copy_n(other.limbs_.begin(), size_, limbs_.begin());
    }
    return *this;
  }

  [[nodiscard]] bool is_zero() const { return size_ == 0; }
  [[nodiscard]] std::size_t bit_length() const;

  // *this = *this * factor + addend
  void multiply_add(std::uint32_t factor, std::uint32_t addend);
  void multiply_by_power_of_5(std::uint32_t exponent);
  void shift_left(std::size_t bits);
  void shift_right(std::size_t bits);
  void add(const basic_big_integer& other);
  // *this -= other; requires *this >= other.
  void subtract(const basic_big_integer& other);
  // Returns floor(*this / divisor) and leaves the remainder in *this.
  // Requires a non-zero divisor and a quotient below 2^64.
  std::uint64_t divide(const basic_big_integer& divisor);
  // *this = floor(*this / divisor); returns the remainder.  divisor > 0.
  std::uint32_t divide_with_remainder(std::uint32_t divisor);
  // In decimal digits, "0" for zero.
  [[nodiscard]] std::string decimal() const;

  friend int compare(const basic_big_integer& a, const basic_big_integer& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t i = a.size_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  using limb = std::uint32_t;
  static constexpr std::size_t capacity = CapacityBits / 32;
  static_assert(capacity >= 4, "divide needs room for a two-limb divisor and its quotient");
  static constexpr std::uint64_t limb_base = std::uint64_t{1} << 32;

  static limb low_half(std::uint64_t v) { return static_cast<limb>(v); }
  static limb high_half(std::uint64_t v) { return static_cast<limb>(v >> 32); }
  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }
  void grow_to(std::size_t size);

  std::array<limb, capacity> limbs_;  // least significant first; unset beyond size_
  std::size_t size_ = 0;              // limbs in use; the top one is non-zero
};

// Enough for the largest operand of an extended-format conversion (about
// 43,000 bits); decimal_to_extended.cpp checks its bound against it.
using big_integer = basic_big_integer<48 * 1024>;
using small_big_integer = basic_big_integer<128>;

// Their code is compiled once, in big_integer.cpp.
extern template class basic_big_integer<48 * 1024>;
extern template class basic_big_integer<128>;
