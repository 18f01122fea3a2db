/*
 * Computes with word-vector floating-point values, cutting each nonzero result to a requested
 * length and rounding it down or up. Add, multiply and divide build an unnormalized magnitude in a
 * longer vector, choose its exponent, and pass both to rounded, which sets the top bit, drops low
 * words and applies the direction. Helpers thus may leave zero words at the top. Two conversions
 * link this form to the extended format, one exact and one to nearest.
 */
#include "measure/multiword.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "extended/rounding.h"
#include "extended/wide_multiply.h"

namespace {

// The value (-1)^negative * raw * 2^exponent, plus a part below raw's
// lowest bit when sticky, rounded to `words` words toward `to`.
multiword rounded(bool negative, std::int64_t exponent, std::vector<std::uint64_t> raw, bool sticky,
                  std::size_t words, rounding_direction to) {
  while (!raw.empty() && raw.back() == 0) raw.pop_back();
  multiword result;
  result.negative = negative;
  if (raw.empty()) {
    // Only a part below the lowest bit: the value is that tiny part.
    if (!sticky) return result;
    raw.push_back(1);
    --exponent;
  }
  const int lead = std::countl_zero(raw.back());
  // A lead of 0 is skipped because the right shift would then be by 64, which C++ leaves
  // undefined.
  if (lead != 0) {  // shift left so that the top bit is set
    // From the top word down, so that raw[k - 1] still holds its unshifted bits when raw[k] takes
    // some of them.
    for (std::size_t k = raw.size(); k-- > 0;) {
      raw[k] = raw[k] << lead | (k != 0 ? raw[k - 1] >> (64 - lead) : 0);
    }
    exponent -= lead;
  }
  if (raw.size() > words) {
    const std::size_t dropped = raw.size() - words;
    // Has to look at the low words before they are erased; a single set bit there makes the result
    // inexact.
    sticky = sticky || std::any_of(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(dropped),
                                   [](std::uint64_t w) { return w != 0; });
    raw.erase(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(dropped));
    exponent += 64 * static_cast<std::int64_t>(dropped);
  }
  // Truncation moved the value toward zero; away from zero is one unit more.
  const bool away = (to == rounding_direction::down) == negative;
  // An exact value gets no extra unit, so both directions then return the same words.
  if (sticky && away) {
    std::size_t k = 0;
    while (k < raw.size() && ++raw[k] == 0) ++k;
    // With one word, 2^64 - 1 plus 1 wraps to 0; the value 2^64 is stored as 2^63 with the
    // exponent one higher.
    if (k == raw.size()) {  // all ones became 2^(64 words)
      raw.back() = std::uint64_t{1} << 63;
      exponent += 1;
    }
  }
  result.exponent = exponent;
  result.words = std::move(raw);
  return result;
}

// magnitude * 2^shift for shift >= 0 as words, least significant first.
std::vector<std::uint64_t> shifted(const std::vector<std::uint64_t>& words, std::int64_t shift) {
  // A shift of 70 moves by one whole word and 6 bits; the extra word at the top receives the bits
  // pushed out of the last one.
  const auto whole = static_cast<std::size_t>(shift / 64);
  const int bits = static_cast<int>(shift % 64);
  std::vector<std::uint64_t> out(whole + words.size() + 1, 0);
  for (std::size_t k = 0; k < words.size(); ++k) {
    out[whole + k] |= words[k] << bits;
    if (bits != 0) out[whole + k + 1] |= words[k] >> (64 - bits);
  }
  return out;
}

// a >= b for magnitudes of equal length.
bool at_least(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  for (std::size_t k = a.size(); k-- > 0;) {
    if (a[k] != b[k]) return a[k] > b[k];
  }
  return true;
}

}  // namespace

multiword multiword_of(const extended_real& x) {
  const extended_fields f = fields_of(x);
  multiword result;
  result.negative = f.negative;
  if (f.significand == 0) return result;
  // A biased exponent of 0 has the same scale as 1, only without the leading bit.
  const int biased = f.biased_exponent != 0 ? f.biased_exponent : 1;
  // The significand counts units of 2^-63: for 1.0 it is 2^63, and the exponent -63 brings it back
  // to 1. One word in and one word out, so nothing is dropped.
  return rounded(f.negative, std::int64_t{biased} - extended_exponent_bias - 63, {f.significand},
                 false, 1, rounding_direction::down);
}

std::optional<extended_real> nearest_extended(const multiword& x) {
  if (x.is_zero()) return make_extended({x.negative, 0, 0});
  const std::size_t n = x.words.size();
  const bool sticky = n > 2 && std::any_of(x.words.begin(), x.words.end() - 2,
                                           [](std::uint64_t w) { return w != 0; });
  // Setting the lowest bit keeps a value just above a tie from looking like one: 2^63 here with
  // any lower bit set becomes 2^63 + 1.
  const std::uint64_t extra = (n > 1 ? x.words[n - 2] : 0) | (sticky ? 1 : 0);
  const std::optional<extended_fields> rounded =
      round_to_extended(x.negative, x.top() - 1, x.words[n - 1], extra);
  if (!rounded) return std::nullopt;
  return make_extended(*rounded);
}

multiword power_of_two(std::int64_t exponent, bool negative) {
  // The lone top bit keeps the word normalized, and top() comes out as exponent + 1.
  return {negative, exponent - 63, {std::uint64_t{1} << 63}};
}

multiword negated(multiword x) {
  x.negative = !x.negative;
  return x;
}

multiword add(const multiword& a, const multiword& b, std::size_t words, rounding_direction to) {
  // A zero operand still goes through rounded, so the other one is normalized and cut to the asked
  // length.
  if (a.is_zero()) return rounded(b.negative, b.exponent, b.words, false, words, to);
  if (b.is_zero()) return rounded(a.negative, a.exponent, a.words, false, words, to);
  const multiword* big = &a;
  const multiword* small = &b;
  if (small->top() > big->top()) std::swap(big, small);
  // A value far below the other's last word changes its rounding only by
  // its sign: a unit two words below stands for it.
  multiword stand_in;
  // For a one-word big with exponent -63 and words = 2, this is min(-63, 1 - 128) - 128 = -255.
  // The substitution also stops a huge gap between exponents from deciding how long the vectors
  // get.
  const std::int64_t floor =
      std::min<std::int64_t>(big->exponent, big->top() - 64 * static_cast<std::int64_t>(words)) -
      128;
  if (small->top() <= floor) {
    stand_in = {small->negative, floor - 1, {1}};
    small = &stand_in;
  }
  // At the lower of the two exponents both operands are whole numbers, so neither shift loses a
  // bit.
  const std::int64_t low = std::min(big->exponent, small->exponent);
  std::vector<std::uint64_t> x = shifted(big->words, big->exponent - low);
  std::vector<std::uint64_t> y = shifted(small->words, small->exponent - low);
  const std::size_t size = std::max(x.size(), y.size()) + 1;
  x.resize(size, 0);
  y.resize(size, 0);
  bool negative = big->negative;
  if (big->negative != small->negative) {
    // Equal tops don't tell which magnitude is larger: for 1 and -1.5 both are 1, and the swap
    // makes the difference 0.5 with the sign of -1.5. Subtracting the smaller leaves no final
    // borrow.
    if (!at_least(x, y)) {
      std::swap(x, y);
      negative = small->negative;
    }
    std::uint64_t borrow = 0;
    for (std::size_t k = 0; k < size; ++k) {
      const std::uint64_t d = x[k] - y[k] - borrow;
      // Taken before x[k] is overwritten, since it compares the old words.
      borrow = (x[k] < y[k] || (x[k] == y[k] && borrow != 0)) ? 1 : 0;
      x[k] = d;
    }
  } else {
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < size; ++k) {
      const std::uint64_t s = x[k] + y[k];
      const std::uint64_t c = s < x[k] ? 1 : 0;
      x[k] = s + carry;
      // At most one of the two carries occurs: a sum that wrapped is at most 2^64 - 2, so adding 1
      // can't wrap it again.
      carry = c | (x[k] < s ? 1 : 0);
    }
  }
  return rounded(negative, low, std::move(x), false, words, to);
}

multiword multiply(const multiword& a, const multiword& b, std::size_t words,
                   rounding_direction to) {
  const bool negative = a.negative != b.negative;
  if (a.is_zero() || b.is_zero()) return {negative, 0, {}};
  std::vector<std::uint64_t> product(a.words.size() + b.words.size(), 0);
  for (std::size_t i = 0; i < a.words.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.words.size(); ++j) {
      const wide_product p = multiply_wide(a.words[i], b.words[j]);
      // Adding both the carry and the word already there can't overflow the pair: (2^64 - 1)^2 + 2
      // (2^64 - 1) = 2^128 - 1.
      std::uint64_t low = p.low + carry;
      std::uint64_t high = p.high + (low < carry ? 1 : 0);
      const std::uint64_t sum = product[i + j] + low;
      high += sum < low ? 1 : 0;
      product[i + j] = sum;
      carry = high;
    }
    // Assigned rather than added, because earlier rows end one word lower.
    product[i + b.words.size()] = carry;
  }
  return rounded(negative, a.exponent + b.exponent, std::move(product), false, words, to);
}

// Long division from the top in half words; the divisor must not be 0.
multiword divide(const multiword& a, std::uint32_t divisor, std::size_t words,
                 rounding_direction to) {
  if (a.is_zero()) return a;
  // Room for words words of quotient below the dividend's own.
  std::vector<std::uint64_t> quotient(words + 1, 0);
  quotient.insert(quotient.end(), a.words.begin(), a.words.end());
  std::uint64_t rest = 0;
  for (std::size_t k = quotient.size(); k-- > 0;) {
    std::uint64_t q = 0;
    for (int half = 1; half >= 0; --half) {
      // The rest is below the divisor and so below 2^32: part fits in 64 bits and each partial
      // quotient in 32.
      const std::uint64_t part = rest << 32 | (quotient[k] >> (32 * half) & 0xFFFFFFFFu);
      q |= part / divisor << (32 * half);
      rest = part % divisor;
    }
    quotient[k] = q;
  }
  // The appended low words scaled the dividend up, by 192 bits for words = 2, and the exponent
  // takes that back. A remainder only matters as being nonzero.
  return rounded(a.negative, a.exponent - 64 * static_cast<std::int64_t>(words + 1),
                 std::move(quotient), rest != 0, words, to);
}
