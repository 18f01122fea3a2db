#include "text/number_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t all_ones = ~std::uint64_t{0};

extended_fields bits(std::uint16_t biased_exponent, std::uint64_t significand,
                     bool negative = false) {
  return {negative, biased_exponent, significand};
}
const extended_fields plus_zero = bits(0, 0);
const extended_fields minus_zero = bits(0, 0, true);
const extended_fields one = bits(0x3FFF, top_bit);
const extended_fields largest_finite = bits(0x7FFE, all_ones);
const extended_fields smallest_subnormal = bits(0, 1);

// What one read should give: the value's bits, or the failure.
struct expected_read {
  std::optional<extended_fields> value;  // none: the read fails with failure
  read_failure failure = read_failure::none;
};
expected_read value(extended_fields f) { return {f, read_failure::none}; }
expected_read fails(read_failure failure) { return {std::nullopt, failure}; }

struct real_case {
  std::string input;
  expected_read expected;
  std::string rest;  // the text the read leaves in the input
};

std::string head(const std::string& text) {
  return text.size() <= 60 ? text
                           : text.substr(0, 40) + "... (" + std::to_string(text.size()) + " chars)";
}

void expect_read(const real_case& c) {
  string_source in(c.input);
  const real_read got = read_real(in);
  SCOPED_TRACE("input \"" + head(c.input) + "\"");
  if (c.expected.value) {
    EXPECT_EQ(read_failure::none, got.failure);
    EXPECT_IDENTICAL(make_extended(*c.expected.value), got.value);
  } else {
    EXPECT_EQ(c.expected.failure, got.failure);
  }
  EXPECT_EQ(c.rest, in.rest());
}

TEST(ReadReal, FollowsTheGrammarWithOneCharacterOfLookahead) {
  const real_case cases[] = {
      {"2.5", value(bits(0x4000, 0xA000000000000000)), ""},
      {" \t\n\r\v\f2.5x", value(bits(0x4000, 0xA000000000000000)), "x"},
      {"+1", value(one), ""},
      {"-1", value(bits(0x3FFF, top_bit, true)), ""},
      {"007", value(bits(0x4001, 0xE000000000000000)), ""},
      {"0.1", value(bits(0x3FFB, 0xCCCCCCCCCCCCCCCD)), ""},
      {".5", value(bits(0x3FFE, top_bit)), ""},
      {"5.", value(bits(0x4001, 0xA000000000000000)), ""},
      {"5.e-1", value(bits(0x3FFE, top_bit)), ""},
      {".5e1", value(bits(0x4001, 0xA000000000000000)), ""},
      {"10e-1", value(one), ""},
      {"0.01E+2", value(one), ""},
      {"1e1x", value(bits(0x4002, 0xA000000000000000)), "x"},
      {"1.2.3", value(bits(0x3FFF, 0x999999999999999A)), ".3"},
      {"0x10", value(plus_zero), "x10"},
      {"1,000", value(one), ",000"},
      {"1 000", value(one), " 000"},
      {"1e+1e", value(bits(0x4002, 0xA000000000000000)), "e"},
      {"-", fails(read_failure::not_a_number), ""},
      {".", fails(read_failure::not_a_number), ""},
      {"-.x", fails(read_failure::not_a_number), "x"},
      {"1e", fails(read_failure::not_a_number), ""},
      {"1e+", fails(read_failure::not_a_number), ""},
      {"1e-x", fails(read_failure::not_a_number), "x"},
      {"1e 5", fails(read_failure::not_a_number), " 5"},
      {"+.e5", fails(read_failure::not_a_number), "e5"},
      {"e5", fails(read_failure::not_a_number), "e5"},
      {"--1", fails(read_failure::not_a_number), "-1"},
      {"+-1", fails(read_failure::not_a_number), "-1"},
      {"inf", fails(read_failure::not_a_number), "inf"},
      {"-infinity", fails(read_failure::not_a_number), "infinity"},
      {"nan", fails(read_failure::not_a_number), "nan"},
      {"\xA0x", fails(read_failure::not_a_number), "\xA0x"},  // a no-break space in Latin-1
      {"", fails(read_failure::end_of_input), ""},
      {" \t\r\n\v\f", fails(read_failure::end_of_input), ""},
  };
  for (const real_case& c : cases) expect_read(c);
}

TEST(ReadReal, ZeroUnderflowAndOverflowOfTheDecimalExponent) {
  const real_case cases[] = {
      {"0", value(plus_zero), ""},
      {"-0", value(minus_zero), ""},
      {"-0.000e-7", value(minus_zero), ""},
      {"0e99999999999999999999", value(plus_zero), ""},
      {"-0e99999999999999999999", value(minus_zero), ""},
      {"1e-99999999999999999999", value(plus_zero), ""},
      {"-1e-99999999999999999999", value(minus_zero), ""},
      {"1e-5000", value(plus_zero), ""},
      {"-1e-5000", value(minus_zero), ""},
      {"1e99999999999999999999", fails(read_failure::out_of_range), ""},
      {"-1e99999999999999999999x", fails(read_failure::out_of_range), "x"},
      {"1.2e4932", fails(read_failure::out_of_range), ""},
      {"-1e5000", fails(read_failure::out_of_range), ""},
      {"1.18973149535723176502e4932", value(largest_finite), ""},
      {"0.00000000000000000000000000000000000000000000000001e50", value(one), ""},
      {"100000000000000000000000000000000000000000000000000e-50", value(one), ""},
  };
  for (const real_case& c : cases) expect_read(c);
}

// Exact decimal text of (2m + half) * 2^(e - 1), made here with a decimal
// big number of its own so that the expectations do not come from the code
// under test.  A negative power of two becomes a power of five over a
// power of ten: the digits, then "e-" and the count of places.
class decimal_text {
 public:
  static std::string of(std::uint64_t m, bool half, int e) {
    decimal_text d(m);
    d.multiply_add(2, half ? 1 : 0);
    int k = e - 1;
    for (; k >= 29; k -= 29) d.multiply_add(1u << 29, 0);
    if (k >= 0) d.multiply_add(1u << k, 0);
    int fives = k < 0 ? -k : 0;
    for (; fives >= 13; fives -= 13) d.multiply_add(1'220'703'125, 0);  // 5^13
    for (; fives > 0; --fives) d.multiply_add(5, 0);
    std::string text = d.digits();
    if (k < 0) text += "e-" + std::to_string(-k);
    return text;
  }

 private:
  static constexpr std::uint32_t base = 1'000'000'000;

  explicit decimal_text(std::uint64_t v) {
    for (; v != 0; v /= base) limbs_.push_back(static_cast<std::uint32_t>(v % base));
  }

  void multiply_add(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(t % base);
      carry = t / base;
    }
    for (; carry != 0; carry /= base) limbs_.push_back(static_cast<std::uint32_t>(carry % base));
  }

  [[nodiscard]] std::string digits() const {
    if (limbs_.empty()) return "0";
    std::string text = std::to_string(limbs_.back());
    for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
      const std::string part = std::to_string(*it);
      text += std::string(9 - part.size(), '0') + part;
    }
    return text;
  }

  std::vector<std::uint32_t> limbs_;
};

// Splits "digits[e-k]" so that text can go between the digits and the exponent.
std::string with_digits_appended(const std::string& number, const std::string& tail) {
  const std::size_t e = number.find('e');
  if (e == std::string::npos) return number + "." + tail;
  return number.substr(0, e) + "." + tail + number.substr(e);
}

std::string negated(const std::string& number) {
  std::string text = "-";
  return text += number;
}

// One digit far beyond the kept digits, so only the sticky flag can see it.
constexpr std::size_t far = max_significant_digits + 1000;

std::string a_hair_above(const std::string& number) {
  return with_digits_appended(number, std::string(far, '0') + "1");
}

// The last digit one lower and then nines up to the far place: below the
// number by 10^-far of a unit in its last digit.
std::string a_hair_below(std::string number) {
  const std::size_t e = number.find('e');
  std::size_t last = (e == std::string::npos ? number.size() : e) - 1;
  EXPECT_NE('0', number[last]) << "no simple predecessor: " << head(number);
  --number[last];
  return with_digits_appended(number, std::string(far, '9'));
}

TEST(ReadReal, ExactValuesAtTheEdgesOfTheFormat) {
  const real_case cases[] = {
      {decimal_text::of(all_ones, false, 16320), value(largest_finite), ""},
      {negated(decimal_text::of(all_ones, false, 16320)), value(bits(0x7FFE, all_ones, true)), ""},
      {decimal_text::of(1, false, -16445), value(smallest_subnormal), ""},
      {decimal_text::of(top_bit - 1, false, -16445), value(bits(0, top_bit - 1)), ""},
      {decimal_text::of(top_bit, false, -16445), value(bits(1, top_bit)), ""},
      {decimal_text::of(top_bit, false, 16320), value(bits(0x7FFE, top_bit)), ""},
  };
  for (const real_case& c : cases) expect_read(c);
}

// A halfway point (2m + 1) * 2^(e - 1) between two neighbouring extended
// values: read exactly it rounds to the one with an even significand; a
// digit beyond the kept ones moves it to the nearer neighbour.
struct halfway_case {
  const char* what;
  std::uint64_t m;
  int e;
  expected_read below;  // the neighbour m * 2^e
  expected_read above;  // the neighbour (m + 1) * 2^e
  bool tie_goes_up;
};

TEST(ReadReal, HalfwayPointsTieToEvenAndTheStickyDigitDecides) {
  const expected_read overflow = fails(read_failure::out_of_range);
  const halfway_case cases[] = {
      {"1 and its successor", top_bit, -63, value(one), value(bits(0x3FFF, top_bit + 1)), false},
      {"odd and even above 1", top_bit + 1, -63, value(bits(0x3FFF, top_bit + 1)),
       value(bits(0x3FFF, top_bit + 2)), true},
      {"zero and the smallest subnormal", 0, -16445, value(plus_zero), value(smallest_subnormal),
       false},
      {"one and two subnormal units", 1, -16445, value(smallest_subnormal), value(bits(0, 2)),
       true},
      {"largest subnormal and smallest normal", top_bit - 1, -16445, value(bits(0, top_bit - 1)),
       value(bits(1, top_bit)), true},
      {"smallest normal and its successor", top_bit, -16445, value(bits(1, top_bit)),
       value(bits(1, top_bit + 1)), false},
      {"two largest finite values", all_ones - 1, 16320, value(bits(0x7FFE, all_ones - 1)),
       value(largest_finite), false},
      {"largest finite value and overflow", all_ones, 16320, value(largest_finite), overflow, true},
  };
  for (const halfway_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string halfway = decimal_text::of(c.m, true, c.e);
    expect_read({halfway, c.tie_goes_up ? c.above : c.below, ""});
    expect_read({a_hair_above(halfway), c.above, ""});
    expect_read({a_hair_below(halfway), c.below, ""});
  }
}

TEST(ReadReal, SignedUnderflowAndOverflowAtTheHalfwayPoints) {
  const std::string half_subnormal = decimal_text::of(0, true, -16445);
  const std::string overflow_threshold = decimal_text::of(all_ones, true, 16320);
  const real_case cases[] = {
      {negated(half_subnormal), value(minus_zero), ""},
      {negated(a_hair_above(half_subnormal)), value(bits(0, 1, true)), ""},
      {negated(overflow_threshold), fails(read_failure::out_of_range), ""},
      {negated(a_hair_below(overflow_threshold)), value(bits(0x7FFE, all_ones, true)), ""},
  };
  for (const real_case& c : cases) expect_read(c);
}

// Characters made on the fly: a token far larger than the reader could
// hold, which it must take in one pass.  Each piece of text is repeated
// from a block of many copies, so that the source costs little beside the
// reader.
class generated_source final : public char_source {
 public:
  struct piece {
    std::string text;
    std::uint64_t repeats;
  };

  explicit generated_source(const std::vector<piece>& pieces) {
    constexpr std::uint64_t block_size = 1 << 16;
    for (const piece& p : pieces) {
      const std::uint64_t per_block = std::max<std::uint64_t>(1, block_size / p.text.size());
      std::string block;
      for (std::uint64_t i = 0; i < std::min(per_block, p.repeats); ++i) block += p.text;
      if (p.repeats >= per_block) blocks_.push_back({block, p.repeats / per_block});
      block.resize(static_cast<std::size_t>(p.text.size() * (p.repeats % per_block)));
      if (!block.empty()) blocks_.push_back({block, 1});
    }
  }

  [[nodiscard]] std::size_t blocks_left() const { return blocks_.size() - block_; }

 private:
  struct repeated_block {
    std::string text;
    std::uint64_t times;
  };

  int refill() override {
    if (block_ == blocks_.size()) return end;
    if (started_ && ++times_done_ == blocks_[block_].times) {
      times_done_ = 0;
      if (++block_ == blocks_.size()) return end;
    }
    started_ = true;
    const std::string& text = blocks_[block_].text;
    set_window(text.data(), text.data() + text.size());
    return static_cast<unsigned char>(text.front());
  }

  std::vector<repeated_block> blocks_;
  std::size_t block_ = 0;
  std::uint64_t times_done_ = 0;
  bool started_ = false;
};

TEST(ReadReal, ReadsAHugeTokenWithAMillionDigitExponentInOnePass) {
  // 1.428571... * 10^(6k) with 6k digits on each side of the point, then an
  // exponent of a million digits, mostly leading zeros, that brings it back:
  // the value is 10/7 but for the digits past the last, far below any tie.
  // 600 MB: the reader takes about 3.5 ns a digit, and the test should stay
  // within a few seconds.  qemu-user takes several times as long a digit, and
  // there 60 MB does what 600 MB does: a count that wrapped between the two
  // would be one of 25 to 29 bits, and the counts that differ between
  // targets are of 32 or 64 bits, which neither length reaches.
#ifdef LOGISTIC_MAP_TESTS_EMULATED
  constexpr std::uint64_t k = 5'000'000;
#else
  constexpr std::uint64_t k = 50'000'000;
#endif
  const std::string exponent = std::to_string(6 * k);
  generated_source in({{"1", 1},
                       {"428571", k},
                       {".", 1},
                       {"428571", k},
                       {"e-", 1},
                       {"0", 1'000'000 - exponent.size()},
                       {exponent, 1},
                       {" next", 1}});
  const real_read got = read_real(in);
  ASSERT_EQ(read_failure::none, got.failure);
  // 10/7 = 1.011011011...b: the nearest extended value, below by 3/7 of the last place.
  EXPECT_IDENTICAL(make_extended(bits(0x3FFF, 0xB6DB6DB6DB6DB6DB)), got.value);
  EXPECT_EQ(' ', in.peek());
  EXPECT_EQ(1u, in.blocks_left());
}

struct count_case {
  std::string input;
  std::int32_t value;  // when there is no failure
  read_failure failure;
  std::string rest;
};

TEST(ReadStepCount, ReadsSignedDecimalIntegersOfThirtyTwoBits) {
  constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
  const std::string zeros(10'000, '0');
  const auto ok = read_failure::none;
  const count_case cases[] = {
      {"0", 0, ok, ""},
      {"-0", 0, ok, ""},
      {"+7", 7, ok, ""},
      {"007", 7, ok, ""},
      {" \t\r\n42 ", 42, ok, " "},
      {"3.5", 3, ok, ".5"},
      {"1e5", 1, ok, "e5"},
      {"0x10", 0, ok, "x10"},
      {"2147483647", max, ok, ""},
      {"-2147483648", min, ok, ""},
      {zeros + "5", 5, ok, ""},
      {"-" + zeros + "2147483648", min, ok, ""},
      {"+" + zeros + "2147483647x", max, ok, "x"},
      {"2147483648", 0, read_failure::out_of_range, ""},
      {"-2147483649", 0, read_failure::out_of_range, ""},
      {"4294967296", 0, read_failure::out_of_range, ""},
      {zeros + "2147483648", 0, read_failure::out_of_range, ""},
      {"99999999999999999999999999999 1", 0, read_failure::out_of_range, " 1"},
      {"-99999999999999999999999999999", 0, read_failure::out_of_range, ""},
      {"-", 0, read_failure::not_a_number, ""},
      {"+", 0, read_failure::not_a_number, ""},
      {"- 1", 0, read_failure::not_a_number, " 1"},
      {".5", 0, read_failure::not_a_number, ".5"},
      {"x", 0, read_failure::not_a_number, "x"},
      {"", 0, read_failure::end_of_input, ""},
      {" \n\t", 0, read_failure::end_of_input, ""},
  };
  for (const count_case& c : cases) {
    SCOPED_TRACE("input \"" + head(c.input) + "\"");
    string_source in(c.input);
    const integer_scan got = read_step_count(in);
    EXPECT_EQ(c.failure, got.failure);
    if (c.failure == read_failure::none) {
      EXPECT_EQ(c.value, got.value);
    }
    EXPECT_EQ(c.rest, in.rest());
  }
}

TEST(ReadRealAndStepCount, EachReadStartsWhereTheLastStopped) {
  string_source in(" 3.9\n.5e0 100.5");
  const real_read r = read_real(in);
  const real_read x0 = read_real(in);
  const integer_scan n = read_step_count(in);
  EXPECT_IDENTICAL(make_extended(bits(0x4000, 0xF99999999999999A)), r.value);
  EXPECT_IDENTICAL(make_extended(bits(0x3FFE, top_bit)), x0.value);
  EXPECT_EQ(100, n.value);
  EXPECT_EQ(".5", in.rest());
}

}  // namespace
