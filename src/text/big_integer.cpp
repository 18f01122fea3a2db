/*
 * Does arithmetic on arrays of 32-bit limbs, with 64-bit intermediates that hold a limb product
 * plus its carry. The operations expect a non-zero top limb, which bit_length and compare depend
 * on, and leave one behind, mostly through trim. Growth goes through grow_to, which clears the new
 * limbs. Long division scales both operands, finds one quotient limb at a time and leaves the
 * remainder in the dividend, while decimal peels digits off a copy.
 */
#include "text/big_integer.h"

#include <bit>
#include <cstdlib>

template <std::size_t CapacityBits>
void basic_big_integer<CapacityBits>::grow_to(std::size_t size) {
  // The callers' sizes are bounded by construction; running past the
  // array would be a fault in the caller, so stop rather than corrupt.
  if (size > capacity) std::abort();
  // Limbs beyond size_ may hold leftovers. The new top limb stays zero until the caller fills or
  // trims it, and callers never pass less than size_.
  for (std::size_t i = size_; i < size; ++i) limbs_[i] = 0;
  size_ = size;
}

template <std::size_t CapacityBits>
std::size_t basic_big_integer<CapacityBits>::bit_length() const {
  if (size_ == 0) return 0;
  return 32 * size_ - static_cast<std::size_t>(std::countl_zero(limbs_[size_ - 1]));
}

template <std::size_t CapacityBits>
void basic_big_integer<CapacityBits>::multiply_add(std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::size_t i = 0; i < size_; ++i) {
    // At most (2^32 - 1)^2 + 2^32 - 1, which fits in 64 bits.
    const std::uint64_t t = std::uint64_t{limbs_[i]} * factor + carry;
    limbs_[i] = low_half(t);
    carry = high_half(t);
  }
  // For zero the loop does not run, and the addend becomes the first limb.
  if (carry != 0) {
    grow_to(size_ + 1);
    limbs_[size_ - 1] = low_half(carry);
  }
  trim();
}

template <std::size_t CapacityBits>
void basic_big_integer<CapacityBits>::multiply_by_power_of_5(std::uint32_t exponent) {
  constexpr std::uint32_t five_to_13 = 1220703125;  // the largest power of 5 in a limb
  for (; exponent >= 13; exponent -= 13) multiply_add(five_to_13, 0);
  // The exponent is at most 12 by now, so rest fits in a limb. An exponent of 30 takes 5^13 twice,
  // then 5^4 = 625.
  std::uint32_t rest = 1;
  for (; exponent > 0; --exponent) rest *= 5;
  multiply_add(rest, 0);
}

template <std::size_t CapacityBits>
void basic_big_integer<CapacityBits>::shift_left(std::size_t bits) {
  if (size_ == 0) return;
  const std::size_t limbs = bits / 32;
  const unsigned offset = bits % 32;
  const std::size_t old_size = size_;
  // One limb more for bits pushed out of the top; it must fit even if it ends up zero and is
  // trimmed.
  grow_to(old_size + limbs + 1);
  // From the top down, as each limb is built from old ones at or below it; shift_right goes
  // upwards for the same reason.
  for (std::size_t i = old_size + limbs + 1; i-- > limbs;) {
    const std::size_t from = i - limbs;
    const std::uint64_t high = from < old_size ? limbs_[from] : 0;
    const std::uint64_t low = (from >= 1 && from - 1 < old_size) ? limbs_[from - 1] : 0;
    limbs_[i] = low_half(((high << 32 | low) << offset) >> 32);
  }
  for (std::size_t i = 0; i < limbs; ++i) limbs_[i] = 0;
  trim();
}

template <std::size_t CapacityBits>
void basic_big_integer<CapacityBits>::shift_right(std::size_t bits) {
  const std::size_t limbs = bits / 32;
  const unsigned offset = bits % 32;
  if (limbs >= size_) {
    size_ = 0;
    return;
  }
  for (std::size_t i = 0; i + limbs < size_; ++i) {
    const std::uint64_t low = limbs_[i + limbs];
    const std::uint64_t high = i + limbs + 1 < size_ ? limbs_[i + limbs + 1] : 0;
    limbs_[i] = low_half((high << 32 | low) >> offset);
  }
  size_ -= limbs;
  trim();
}

template <std::size_t CapacityBits>
void basic_big_integer<CapacityBits>::subtract(const basic_big_integer& other) {
  std::int64_t borrow = 0;
  // With other no larger than *this, its limbs all lie within size_ and the last borrow is 0.
  for (std::size_t i = 0; i < size_; ++i) {
    const std::int64_t subtrahend = i < other.size_ ? std::int64_t{other.limbs_[i]} : 0;
    std::int64_t t = std::int64_t{limbs_[i]} - subtrahend - borrow;
    borrow = t < 0 ? 1 : 0;
    if (t < 0) t += static_cast<std::int64_t>(limb_base);
    limbs_[i] = static_cast<limb>(t);
  }
  trim();
}

// Long division in base 2^32 (Knuth, TAOCP vol. 2, 4.3.1, algorithm D).
// The quotient is at most two limbs, so it is collected in a 64-bit value.
template <std::size_t CapacityBits>
std::uint64_t basic_big_integer<CapacityBits>::divide(const basic_big_integer& divisor) {
  if (compare(*this, divisor) < 0) return 0;
  basic_big_integer v = divisor;
  // Normalize so that the divisor's top limb has its high bit set and it
  // has at least two limbs; the same shift on the dividend keeps the quotient.
  std::size_t shift = static_cast<std::size_t>(std::countl_zero(v.limbs_[v.size_ - 1]));
  // The estimate below reads two divisor limbs. 7 / 2 is shifted by 62 and becomes 7 * 2^62 /
  // 2^63: quotient 3, remainder 2^62, which shifts back to 1.
  if (v.size_ == 1) shift += 32;
  v.shift_left(shift);
  shift_left(shift);
  const std::size_t n = v.size_;
  const std::size_t m = size_ - n;
  grow_to(size_ + 1);  // room for the extra top limb of step D1
  std::uint64_t quotient = 0;
  for (std::size_t j = m + 1; j-- > 0;) {
    const std::uint64_t top = std::uint64_t{limbs_[j + n]} << 32 | limbs_[j + n - 1];
    std::uint64_t qhat = top / v.limbs_[n - 1];
    std::uint64_t rhat = top % v.limbs_[n - 1];
    // The second divisor limb corrects the estimate to at most one too large. Once rhat reaches
    // 2^32 the test can no longer hold, and rhat << 32 would overflow.
    while (qhat >= limb_base || qhat * v.limbs_[n - 2] > (rhat << 32 | limbs_[j + n - 2])) {
      --qhat;
      rhat += v.limbs_[n - 1];
      if (rhat >= limb_base) break;
    }
    // Multiply and subtract qhat * v from the window limbs_[j .. j+n].
    std::uint64_t carry = 0;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t product = qhat * v.limbs_[i] + carry;
      carry = high_half(product);
      std::int64_t t = std::int64_t{limbs_[i + j]} - borrow - std::int64_t{low_half(product)};
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += static_cast<std::int64_t>(limb_base);
      limbs_[i + j] = static_cast<limb>(t);
    }
    std::int64_t t = std::int64_t{limbs_[j + n]} - borrow - static_cast<std::int64_t>(carry);
    if (t < 0) {
      // qhat was one too large (rare): add the divisor back.
      limbs_[j + n] = static_cast<limb>(t + static_cast<std::int64_t>(limb_base));
      --qhat;
      std::uint64_t sum_carry = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t s = std::uint64_t{limbs_[i + j]} + v.limbs_[i] + sum_carry;
        limbs_[i + j] = low_half(s);
        sum_carry = high_half(s);
      }
      // The carry cancels the 2^32 borrowed above, so the top limb wraps to 0.
      limbs_[j + n] = low_half(limbs_[j + n] + sum_carry);
    } else {
      limbs_[j + n] = static_cast<limb>(t);
    }
    if (j >= 2) {
      if (qhat != 0) std::abort();  // the caller promised a quotient below 2^64
    } else {
      quotient |= qhat << (32 * j);
    }
  }
  trim();
  // The remainder was scaled with the dividend, so its low bits are zero and shifting back loses
  // nothing.
  shift_right(shift);
  return quotient;
}

template <std::size_t CapacityBits>
void basic_big_integer<CapacityBits>::add(const basic_big_integer& other) {
  const std::size_t size = std::max(size_, other.size_);
  grow_to(size);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint64_t addend = i < other.size_ ? other.limbs_[i] : limb{0};
    const std::uint64_t t = std::uint64_t{limbs_[i]} + addend + carry;
    limbs_[i] = low_half(t);
    carry = high_half(t);
  }
  // No trim is needed: a top limb that wraps to 0 leaves a carry, which becomes the new top.
  if (carry != 0) {
    grow_to(size + 1);
    limbs_[size] = low_half(carry);
  }
}

template <std::size_t CapacityBits>
std::uint32_t basic_big_integer<CapacityBits>::divide_with_remainder(std::uint32_t divisor) {
  std::uint64_t rest = 0;
  for (std::size_t i = size_; i-- > 0;) {
    // rest is below divisor, so the quotient fits in a limb.
    const std::uint64_t value = rest << 32 | limbs_[i];
    limbs_[i] = low_half(value / divisor);
    rest = value % divisor;
  }
  trim();
  return static_cast<std::uint32_t>(rest);
}

template <std::size_t CapacityBits>
std::string basic_big_integer<CapacityBits>::decimal() const {
  std::string digits;
  basic_big_integer rest = *this;
  // Digits come out lowest first, and the loop runs once even for zero.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + rest.divide_with_remainder(10)));
  } while (!rest.is_zero());
  return digits;
}

// Another capacity needs its own line here, as these member bodies are visible only in this file.
template class basic_big_integer<48 * 1024>;
template class basic_big_integer<128>;
