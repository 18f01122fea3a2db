// The software format's fast step against its generic operations, which are
// the reference: every step the same 80 bits, whichever path it takes.  The
// operands crowd the edges of the fast path's range from both sides: r's
// lowest exponent, x's exponents -64 and -1, x = 1/2, 1 - 2^-64, negative
// and special values, products just below 2^127 and products whose rest is
// exactly half.  Runs on every target.
#include "map/soft_step.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "extended/soft_extended.h"
#include "extended/wide_multiply.h"
#include "support/test_support.h"

namespace {

constexpr std::uint64_t integer_bit = extended_integer_bit;
constexpr std::uint64_t all_ones = ~std::uint64_t{0};

// The step as the generic operations compute it, written out here.
soft_extended reference_step(soft_extended r, soft_extended x) {
  return multiply(multiply(r, x), subtract(soft_extended(1), x));
}

// The largest significand s with a * s < 2^127 (a's top bit set), by
// bisection: no 128-bit division, so that it runs where there is no 128-bit type.
std::uint64_t largest_below_2_127(std::uint64_t a) {
  if (multiply_wide(a, all_ones).high >> 63 == 0) return all_ones;
  std::uint64_t low = integer_bit >> 1, high = all_ones;  // a * low < 2^127
  while (high - low > 1) {
    const std::uint64_t middle = low + (high - low) / 2;
    (multiply_wide(a, middle).high >> 63 == 0 ? low : high) = middle;
  }
  return low;
}

class step_operands {
 public:
  explicit step_operands(std::uint64_t seed) : bits_(seed) {}

  soft_extended r() {
    const std::int32_t lowest = soft_extended_step::lowest_r_exponent;
    switch (below(10)) {
      case 0:
        return normal(sign(), lowest - 1 + static_cast<std::int32_t>(below(3)), significand());
      case 1:
        return normal(sign(), extended_max_exponent - static_cast<std::int32_t>(below(2)),
                      significand());
      case 2:
        return special();
      case 3:
        return normal(true, static_cast<std::int32_t>(below(2)), significand());
      default:  // the usual r, in [1, 4)
        return normal(false, static_cast<std::int32_t>(below(2)), significand());
    }
  }

  soft_extended x(soft_extended r) {
    switch (below(16)) {
      case 0:
        return normal(false, -65 + static_cast<std::int32_t>(below(3)), significand());
      case 1:
        return normal(false, static_cast<std::int32_t>(below(2)) - 1, significand());
      case 2: {
        constexpr soft_extended edges[] = {
            soft_extended::from_parts(false, -1, integer_bit),   // 1/2
            soft_extended::from_parts(false, -1, all_ones),      // 1 - 2^-64
            soft_extended::from_parts(false, -64, integer_bit),  // 2^-64
            soft_extended::from_parts(false, -65, all_ones),     // just below 2^-64
            soft_extended::from_parts(false, 0, integer_bit),    // 1
        };
        return edges[below(std::size(edges))];
      }
      case 3:
        return normal(true, in_range_exponent(), significand());
      case 4:
        return special();
      case 5: {  // r * x just below 2^127, or on either side
        const std::uint64_t edge = largest_below_2_127(r.significand() | integer_bit);
        return normal(false, in_range_exponent(), edge - 2 + below(5));
      }
      case 6: {  // r * x with a rest of exactly half from the top bit, or near it
        const int r_zeros = std::countr_zero(r.significand() | integer_bit);
        const int zeros = 63 - r_zeros;
        std::uint64_t s = ((significand() >> zeros) | 1) << zeros;
        if (below(2) == 0) s += below(3) - 1;
        return normal(false, in_range_exponent(), s | integer_bit);
      }
      case 7: {  // 1 - x exactly halfway between two values, or next to it
        const std::int32_t exponent = -64 + static_cast<std::int32_t>(below(63));  // below 1/2
        const auto shift = static_cast<unsigned>(-1 - exponent);
        const std::uint64_t below_shift = (std::uint64_t{1} << shift) - 1;
        const std::uint64_t half_way = std::uint64_t{1} << (shift - 1);
        const std::uint64_t s = (significand() & ~below_shift) | half_way;
        return normal(false, exponent, s + below(3) - 1);
      }
      default:
        return normal(false, in_range_exponent(), significand());
    }
  }

 private:
  std::uint64_t below(std::uint64_t n) { return bits_() % n; }
  bool sign() { return (bits_() & 1) != 0; }

  // Mostly the exponents of a chaotic orbit, -1 and -2; any of the range too.
  std::int32_t in_range_exponent() {
    return below(2) == 0 ? -1 - static_cast<std::int32_t>(below(2))
                         : -1 - static_cast<std::int32_t>(below(64));
  }

  // Random, or with one or two bits besides the top one, whose products are
  // exact or halfway.
  std::uint64_t significand() {
    if (below(4) != 0) return bits_() | integer_bit;
    return integer_bit | std::uint64_t{1} << below(64) | std::uint64_t{below(2)} << below(64);
  }

  static soft_extended normal(bool negative, std::int32_t exponent, std::uint64_t s) {
    return soft_extended::from_parts(negative, exponent, s | integer_bit);
  }

  soft_extended special() {
    switch (below(5)) {
      case 0:
        return zero(sign());
      case 1:
        return infinity(sign());
      case 2:
        return default_nan();
      case 3:  // subnormal
        return soft_extended::from_fields({false, 0, significand() >> (1 + below(63))});
      default:
        return soft_extended::from_fields({false, 1, significand()});  // smallest exponent
    }
  }

  std::mt19937_64 bits_;
};

TEST(SoftExtendedStep, GivesTheGenericOperationsBitsOnTenMillionEdgeSteps) {
  constexpr int steps = 10'000'000;
  constexpr int steps_per_r = 100;
  step_operands operands(20261222);
  int failures = 0, fast = 0;
  for (int i = 0; i < steps / steps_per_r && failures < 10; ++i) {
    const soft_extended r = operands.r();
    const soft_extended_step step(r);
    for (int k = 0; k < steps_per_r; ++k) {
      const soft_extended x = operands.x(r);
      fast += step.admits(x) ? 1 : 0;
      const soft_extended expected = reference_step(r, x), actual = step(x);
      if (!(expected == actual)) {
        ++failures;
        ADD_FAILURE() << "r = " << describe(r.fields()) << ", x = " << describe(x.fields())
                      << ": generic " << describe(expected.fields()) << ", fast step "
                      << describe(actual.fields());
      }
    }
  }
  // Both paths taken often, or the comparison proves little.
  EXPECT_GT(fast, steps / 4);
  EXPECT_LT(fast, steps - steps / 10);
}

// p * q just below 2^127 needs an r made for x: the p whose significand T
// is the largest with T * q < 2^127, found by bisection on r's significand.
TEST(SoftExtendedStep, LeavesProductsThatMayCarryToTheGenericOperations) {
  std::mt19937_64 bits(5);
  int found = 0;
  for (int attempt = 0; attempt < 20'000 && found < 2'000; ++attempt) {
    const auto exponent = -1 - static_cast<std::int32_t>(bits() % 3);
    const soft_extended x = soft_extended::from_parts(false, exponent, bits() | integer_bit);
    const soft_extended q = subtract(soft_extended(1), x);
    const std::uint64_t target = largest_below_2_127(q.significand());
    // r in [2, 4): p = r * x has exponent `exponent + 1` or `exponent + 2`.
    const auto p_of = [&](std::uint64_t rs) {
      return multiply(soft_extended::from_parts(false, 1, rs), x);
    };
    for (const std::int32_t p_exponent : {exponent + 1, exponent + 2}) {
      const soft_extended wanted = soft_extended::from_parts(false, p_exponent, target);
      std::uint64_t low = integer_bit, high = all_ones;
      const auto before = [&](soft_extended p) {
        return p.exponent() < wanted.exponent() ||
               (p.exponent() == wanted.exponent() && p.significand() < wanted.significand());
      };
      if (!before(p_of(low)) || before(p_of(high))) continue;
      while (high - low > 1) {  // the smallest rs whose p is not before wanted
        const std::uint64_t middle = low + (high - low) / 2;
        (before(p_of(middle)) ? low : high) = middle;
      }
      if (!(p_of(high) == wanted)) continue;
      ++found;
      for (std::uint64_t rs = high - 2; rs != high + 3; ++rs) {  // both sides
        const soft_extended r = soft_extended::from_parts(false, 1, rs);
        ASSERT_EQ(reference_step(r, x), soft_extended_step(r)(x))
            << "r = " << describe(r.fields()) << ", x = " << describe(x.fields());
      }
    }
  }
  EXPECT_GE(found, 1'000);
}

// The rounding of the fast path's products on its own, against the generic
// multiplication: every product it does not leave to the generic
// operations, ties and near-carries included.
TEST(SoftExtendedStep, RoundsProductsAsTheGenericMultiplication) {
  std::mt19937_64 bits(11);
  int left = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    const std::uint64_t a = bits() | integer_bit;
    std::uint64_t b = bits() | integer_bit;
    switch (i % 4) {
      case 0:
      case 2: {  // the rest exactly half from the top bit or one place lower, or one off
        const int zeros = (i % 4 == 0 ? 63 : 62) - std::countr_zero(a);
        if (zeros < 0) continue;
        b = (((b >> zeros) | 1) << zeros | integer_bit) + static_cast<std::uint64_t>(i / 4 % 3) - 1;
        break;
      }
      case 1:
        b = largest_below_2_127(a) - 1 + static_cast<std::uint64_t>(i / 4 % 3);
        break;
      default:
        break;
    }
    if ((b & integer_bit) == 0) continue;
    const rounded_product rounded = round_wide_product(multiply_wide(a, b));
    if (rounded.doubtful != 0) {
      ++left;
      continue;
    }
    const soft_extended expected =
        multiply(soft_extended::from_parts(false, 0, a), soft_extended::from_parts(false, 0, b));
    ASSERT_EQ(expected.significand(), rounded.significand) << std::hex << a << " * " << b;
  }
  EXPECT_GT(left, 1'000);  // the constructed ties and near-carries were met
}

}  // namespace
