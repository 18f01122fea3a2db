// The software extended format against the processor's, bit for bit: the
// x87 with the program's control word is the reference for every operand,
// edge cases included.  Built on x86 only.
#include "extended/soft_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "extended/floating_point_environment.h"
#include "extended/real.h"
#include "extended/wide_multiply.h"
#include "map/loop.h"
#include "support/test_support.h"

namespace {

long double hardware(soft_extended x) { return x87_from_fields(x.fields()); }

// Operands drawn from the places where an implementation goes wrong: signed
// zeros, infinities, NaNs, subnormals, both sides of the subnormal/normal
// boundary, the top of the range, and significands whose low bits end in a
// lone one (their products and differences land on or next to a halfway
// point).  A second operand is often made close to the first in exponent,
// or so that the product lands near underflow or overflow.
class operand_source {
 public:
  operand_source() : bits_(20261221) {}

  soft_extended any() {
    switch (below(16)) {
      case 0:
        return soft_extended::from_fields({sign(), 0, 0});
      case 1:
        return soft_extended::from_fields(
            {sign(), extended_max_biased_exponent, extended_integer_bit});
      case 2:
        return nan();
      case 3:
        return soft_extended::from_fields({sign(), 0, significand() >> (1 + below(63))});
      case 4:
        return soft_extended::from_fields({sign(), 0, significand() >> 1});  // just below normal
      case 5:
        return soft_extended::from_fields(
            {sign(), static_cast<std::uint16_t>(1 + below(3)), significand()});
      case 6:
        return normal(static_cast<int>(extended_max_biased_exponent) - 1 -
                      static_cast<int>(below(3)));
      case 7:
        return normal(extended_exponent_bias - 2 + static_cast<int>(below(4)));  // near 1
      default:
        return normal(1 + static_cast<int>(below(extended_max_biased_exponent - 1)));
    }
  }

  // An operand whose exponent is within a few places of a's.
  soft_extended near(soft_extended a) {
    if (!a.is_finite() || a.fields().biased_exponent == 0) return any();
    const std::uint64_t spread = below(4) == 0 ? 70 : 3;
    const int biased = a.fields().biased_exponent + static_cast<int>(below(2 * spread + 1)) -
                       static_cast<int>(spread);
    if (biased <= 0 || biased >= extended_max_biased_exponent) return any();
    if (below(8) == 0) {  // the same magnitude, or the next one: cancellation
      return soft_extended::from_fields(
          {sign(), a.fields().biased_exponent,
           (a.fields().significand + below(3) - 1) | extended_integer_bit});
    }
    return normal(biased);
  }

  // An operand whose product with a is near the bottom or the top of the range.
  soft_extended product_edge(soft_extended a) {
    if (!a.is_finite() || a.fields().biased_exponent == 0) return any();
    const int target = below(2) == 0
                           ? static_cast<int>(below(140)) - 70
                           : extended_max_biased_exponent - 3 + static_cast<int>(below(6));
    const int biased = target - a.fields().biased_exponent + extended_exponent_bias;
    if (biased <= 0 || biased >= extended_max_biased_exponent) return any();
    return normal(biased);
  }

  soft_extended second(soft_extended a) {
    switch (below(4)) {
      case 0:
        return near(a);
      case 1:
        return product_edge(a);
      default:
        return any();
    }
  }

 private:
  std::uint64_t below(std::uint64_t n) { return bits_() % n; }
  bool sign() { return (bits_() & 1) != 0; }

  // A significand with its integer bit set: random, or ending in a lone one
  // followed by zeros at a random place, or with only one or two more bits
  // set (products of those are exact, halfway, or just off halfway).
  std::uint64_t significand() {
    const auto place = static_cast<unsigned>(below(64));
    switch (below(4)) {
      case 0:
        return (bits_() & ~((std::uint64_t{2} << place) - 1)) | (std::uint64_t{1} << place) |
               extended_integer_bit;
      case 1:
        return extended_integer_bit | std::uint64_t{1} << place |
               std::uint64_t{below(2)} << below(64);
      default:
        return bits_() | extended_integer_bit;
    }
  }

  soft_extended normal(int biased) {
    return soft_extended::from_fields({sign(), static_cast<std::uint16_t>(biased), significand()});
  }

  soft_extended nan() {
    const std::uint64_t payload = bits_() >> (1 + below(63)) | 1;  // never zero
    const std::uint64_t quiet = below(2) == 0 ? extended_quiet_bit : 0;
    return soft_extended::from_fields(
        {sign(), extended_max_biased_exponent,
         extended_integer_bit | quiet | (payload & (extended_quiet_bit - 1))});
  }

  std::mt19937_64 bits_;
};

class SoftExtendedAgainstX87 : public testing::Test {
 protected:
  void SetUp() override { establish_floating_point_environment(); }

  // Runs count operations and reports the first few differences.
  template <class Soft, class Hard, class Second>
  void compare(const char* name, Soft soft, Hard hard, Second second) {
    constexpr int count = 10'000'000;
    int failures = 0;
    for (int i = 0; i < count && failures < 10; ++i) {
      const soft_extended a = operands_.any();
      const soft_extended b = (operands_.*second)(a);
      const extended_fields expected = x87_fields_of(hard(hardware(a), hardware(b)));
      const extended_fields actual = soft(a, b).fields();
      if (expected != actual) {
        ++failures;
        ADD_FAILURE() << describe(a.fields()) << ' ' << name << ' ' << describe(b.fields())
                      << ": x87 " << describe(expected) << ", software " << describe(actual);
      }
    }
  }

  operand_source operands_;
};

TEST_F(SoftExtendedAgainstX87, MultiplicationIsBitForBit) {
  compare(
      "*", multiply, [](long double a, long double b) { return a * b; }, &operand_source::second);
}

TEST_F(SoftExtendedAgainstX87, SubtractionIsBitForBit) {
  compare(
      "-", subtract, [](long double a, long double b) { return a - b; }, &operand_source::second);
}

TEST_F(SoftExtendedAgainstX87, NarrowingToBinary64IsBitForBit) {
  int failures = 0;
  for (int i = 0; i < 2'000'000 && failures < 10; ++i) {
    // Exponents near binary64's range edges, where the narrowing is hardest.
    soft_extended x = operands_.any();
    if (i % 2 == 0 && x.is_finite() && !x.is_zero()) {
      const int edge = (i / 2) % 2 == 0 ? -1022 : 1023;
      const auto biased =
          static_cast<std::uint16_t>(edge + extended_exponent_bias + (i / 4) % 120 - 60);
      x = soft_extended::from_fields(
          {x.negative(), biased, x.significand() | extended_integer_bit});
    }
    const auto expected = std::bit_cast<std::uint64_t>(static_cast<double>(hardware(x)));
    const auto actual = std::bit_cast<std::uint64_t>(narrow_to_binary64(x));
    if (expected != actual) {
      ++failures;
      ADD_FAILURE() << describe(x.fields()) << ": x87 " << std::hex << expected << ", software "
                    << actual;
    }
  }
}

TEST_F(SoftExtendedAgainstX87, IterationIsBitForBit) {
  struct run {
    long double r, x0;
    std::int32_t n;
  };
  for (const run& c :
       {run{3.9L, 0.5L, 100'000}, run{2.5L, 0.5L, 1000}, run{3.57L, 0.3L, 100'000},
        run{4.0L, 2.0L, 20}, run{-2.0L, 0.5L, 1000}, run{3.99999L, 1e-4940L, 30'000}}) {
    const soft_extended soft = iterate_map(soft_extended::from_fields(x87_fields_of(c.r)),
                                           soft_extended::from_fields(x87_fields_of(c.x0)), c.n);
    EXPECT_EQ(x87_fields_of(iterate_map(c.r, c.x0, c.n)), soft.fields())
        << "r = " << static_cast<double>(c.r) << ", x0 = " << static_cast<double>(c.x0);
  }
}

// Cases whose bits are known without the processor.
struct known_case {
  const char* what;
  extended_fields a, b, product, difference;
};

constexpr std::uint64_t ib = extended_integer_bit;
constexpr std::uint16_t one_exponent = extended_exponent_bias;
constexpr std::uint16_t top = extended_max_biased_exponent;
constexpr extended_fields one{false, one_exponent, ib};
constexpr extended_fields half{false, one_exponent - 1, ib};
constexpr extended_fields zero{false, 0, 0};
constexpr extended_fields minus_zero{true, 0, 0};
constexpr extended_fields infinity{false, top, ib};
constexpr extended_fields minus_infinity{true, top, ib};
constexpr extended_fields default_nan_fields{true, top, 0xC000000000000000u};
constexpr extended_fields smallest_normal{false, 1, ib};
constexpr extended_fields largest{false, top - 1, ~std::uint64_t{0}};

// Whole orbits, through the fast step and out of it: chaotic r in [3.57, 4],
// orbits that settle, start outside [2^-64, 1) and come in (x0 tiny, x0 > 1),
// decay to the subnormals (r < 1) or leave for infinity and NaN (r > 4).
TEST_F(SoftExtendedAgainstX87, RandomOrbitsAreBitForBit) {
  std::mt19937_64 bits(8);
  const auto value = [&](int biased, std::uint64_t significand) {
    return soft_extended::from_fields(
        {false, static_cast<std::uint16_t>(biased), significand | ib});
  };
  int failures = 0;
  for (int i = 0; i < 2'000 && failures < 10; ++i) {
    const int kind = i % 16;
    soft_extended r = value(one_exponent + 1, bits() | 0x6000000000000000u);  // [3, 4)
    if (kind == 0) r = value(one_exponent - 1, bits());                       // [1/2, 1): decays
    if (kind == 1) r = value(one_exponent + 2, bits() & 0xFFFF);              // above 4: leaves
    const int x0_exponent = kind == 2   ? one_exponent - 70 - static_cast<int>(bits() % 200)
                            : kind == 3 ? one_exponent  // [1, 2)
                                        : one_exponent - 1 - static_cast<int>(bits() % 3);
    const soft_extended x0 = value(x0_exponent, bits());
    constexpr std::int32_t n = 5'000;
    const long double hard = iterate_map(hardware(r), hardware(x0), n);
    const soft_extended soft = iterate_map(r, x0, n);
    if (x87_fields_of(hard) != soft.fields()) {
      ++failures;
      ADD_FAILURE() << "r = " << describe(r.fields()) << ", x0 = " << describe(x0.fields())
                    << ": x87 " << describe(x87_fields_of(hard)) << ", software "
                    << describe(soft.fields());
    }
  }
}

class SoftExtendedKnown : public testing::TestWithParam<known_case> {};

TEST_P(SoftExtendedKnown, GivesTheExactBits) {
  const known_case& c = GetParam();
  const auto a = soft_extended::from_fields(c.a), b = soft_extended::from_fields(c.b);
  EXPECT_EQ(describe(c.product), describe((a * b).fields()));
  EXPECT_EQ(describe(c.difference), describe((a - b).fields()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftExtendedKnown,
    testing::Values(
        known_case{"one and one half", one, half, half, half},
        known_case{"equal values cancel to +0", half, half, {false, one_exponent - 2, ib}, zero},
        known_case{"minus zero and zero", minus_zero, zero, minus_zero, minus_zero},
        known_case{"two minus zeros", minus_zero, minus_zero, zero, zero},
        known_case{"0 and infinity are invalid", zero, infinity, default_nan_fields,
                   minus_infinity},
        known_case{"infinity less infinity is invalid", infinity, infinity, infinity,
                   default_nan_fields},
        known_case{"infinities of both signs", infinity, minus_infinity, minus_infinity, infinity},
        // Half the smallest normal is a subnormal, exactly.
        known_case{"gradual underflow",
                   smallest_normal,
                   half,
                   {false, 0, ib >> 1},
                   {true, one_exponent - 1, ib}},
        // 2^-16445 * 1/2 is halfway between 0 and the smallest subnormal: even is 0.
        // 2^-16384 * (1 + 2^-62 + 2^-126) is just above halfway between two
        // subnormals: the bits shifted out decide.
        known_case{"subnormal just above halfway",
                   {false, 1, ib | 1},
                   {false, one_exponent - 2, ib | 1},
                   {false, 0, (std::uint64_t{1} << 61) + 1},
                   {true, one_exponent - 2, ib | 1}},
        known_case{"halfway to zero", {false, 0, 1}, half, zero, {true, one_exponent - 1, ib}},
        known_case{"overflow", largest, {false, one_exponent + 1, ib}, infinity, largest},
        // 1 - 2^-65 lies halfway between 1 - 2^-64 and 1: even is 1.
        known_case{"difference halfway",
                   one,
                   {false, one_exponent - 65, ib},
                   {false, one_exponent - 65, ib},
                   one},
        // 1.5 * (1 + 2^-63) = 1.5 + 2^-63 + 2^-64, halfway between two
        // significands: the even one.  1.5 - (1 + 2^-63) = 0.5 - 2^-63 is exact.
        known_case{"product halfway",
                   {false, one_exponent, 0xC000000000000000u},
                   {false, one_exponent, ib | 1},
                   {false, one_exponent, 0xC000000000000002u},
                   {false, one_exponent - 2, 0xFFFFFFFFFFFFFFFCu}}),
    [](const testing::TestParamInfo<known_case>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

TEST(SoftExtendedFromInteger, IsExact) {
  EXPECT_EQ((extended_fields{false, one_exponent, ib}), soft_extended(1).fields());
  EXPECT_EQ(zero, soft_extended(0).fields());
  EXPECT_EQ((extended_fields{true, one_exponent + 18, 0xA290000000000000u}),
            soft_extended(-332928).fields());
  EXPECT_EQ((extended_fields{true, one_exponent + 31, ib}),
            soft_extended(std::numeric_limits<std::int32_t>::min()).fields());
}

TEST(SoftExtendedNaN, QuietsAndChoosesTheLargerSignificand) {
  const auto nan = [](bool negative, std::uint64_t significand) {
    return soft_extended::from_fields({negative, top, significand});
  };
  const soft_extended signaling = nan(true, ib | 5), quiet = nan(false, 0xC000000000000003u);
  EXPECT_EQ(nan(true, 0xC000000000000005u).fields(), (signaling * soft_extended(2)).fields());
  EXPECT_EQ(nan(true, 0xC000000000000005u).fields(), (soft_extended(2) - signaling).fields());
  EXPECT_EQ(quiet.fields(), (signaling - quiet).fields());  // 0xC...3 is larger than 0x8...5
  // Equal significands: negative only if both are.
  EXPECT_EQ(nan(false, 0xC000000000000005u).fields(), (signaling * -signaling).fields());
  EXPECT_EQ(nan(false, 0xC000000000000005u).fields(), (-signaling - signaling).fields());
  EXPECT_EQ(nan(true, 0xC000000000000005u).fields(), (signaling * signaling).fields());
}

TEST_F(SoftExtendedAgainstX87, IdenticalComparesAllBitsAndThePreCheckNeverMissesAMatch) {
  EXPECT_FALSE(identical(soft_extended(0), -soft_extended(0)));
  EXPECT_TRUE(may_be_identical(soft_extended(0), -soft_extended(0)));
  EXPECT_TRUE(identical(default_nan(), default_nan()));
  for (int i = 0; i < 100'000; ++i) {
    const soft_extended a = operands_.any();
    const soft_extended b = i % 2 == 0 ? soft_extended::from_fields(a.fields()) : operands_.near(a);
    EXPECT_EQ(a.fields() == b.fields(), identical(a, b)) << describe(a.fields());
    EXPECT_TRUE(!identical(a, b) || may_be_identical(a, b)) << describe(a.fields());
  }
}

TEST(WideMultiply, PortableProductMatchesTheCompilers) {
  std::mt19937_64 bits(7);
  const std::uint64_t edges[] = {0, 1, 0xFFFFFFFFu, 0x100000000u, ~std::uint64_t{0}, ib};
  const auto check = [](std::uint64_t a, std::uint64_t b) {
    const wide_product expected = multiply_wide(a, b);
    const wide_product actual = multiply_wide_portable(a, b);
    EXPECT_TRUE(expected.high == actual.high && expected.low == actual.low)
        << std::hex << a << " * " << b;
  };
  for (const std::uint64_t a : edges) {
    for (const std::uint64_t b : edges) check(a, b);
  }
  for (int i = 0; i < 100'000; ++i) check(bits(), bits());
}

}  // namespace
