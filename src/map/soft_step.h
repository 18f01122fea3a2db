// One step of the map, r * x * (1 - x), in the software extended format, at
// close to the latency of two dependent multiplications.  In a chaotic orbit
// the step is a chain: each value waits for the one before, so what counts
// first is the path from x to the next x; the instructions beside it count
// too, as they compete with it for the same execution units.
//
// The fast path takes the common case, decided by one check per step: r
// decoded once and far enough from the subnormals, x in [2^-64, 1).  There
// no product can overflow or underflow, 1 - x has one of two fixed forms and
// every rounding is the plain one to 64 bits.  Every other step, and the
// rare products whose rounding needs more (see round_wide_product), go
// through the generic operations, which are the reference: the result is the
// same bit for bit either way.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "extended/rounding.h"
#include "extended/soft_extended.h"
#include "extended/wide_multiply.h"
#include "map/step.h"

// Without a branch: in a chaotic orbit each of these choices is a coin toss,
// and GCC turns a plain ?: between two computed values into a jump.  On
// x86-64 a conditional move; elsewhere masks, which compilers keep as they are.
// a when v is negative as a signed value, else b.
[[gnu::always_inline]] constexpr std::uint64_t choose_if_negative(std::uint64_t v, std::uint64_t a,
                                                                  std::uint64_t b) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (!std::is_constant_evaluated()) {
    asm("test %[v], %[v]\n\tcmovs %[a], %[b]" : [b] "+r"(b) : [a] "r"(a), [v] "r"(v) : "cc");
    return b;
  }
#endif
  const std::uint64_t mask = std::uint64_t{0} - (v >> 63);
  return b ^ ((a ^ b) & mask);
}
// a when v is 0, else b.
[[gnu::always_inline]] constexpr std::uint64_t choose_if_zero(std::uint32_t v, std::uint64_t a,
                                                              std::uint64_t b) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (!std::is_constant_evaluated()) {
    asm("test %[v], %[v]\n\tcmovz %[a], %[b]" : [b] "+r"(b) : [a] "r"(a), [v] "r"(v) : "cc");
    return b;
  }
#endif
  const std::uint64_t mask = std::uint64_t{0} - std::uint64_t{v == 0};
  return b ^ ((a ^ b) & mask);
}

// v, with what the compiler knows about it forgotten: it cannot then fold
// it into a neighbouring operation that lengthens the chain.
[[gnu::always_inline]] constexpr std::uint64_t opaque(std::uint64_t v) {
#if defined(__GNUC__)
  if (!std::is_constant_evaluated()) asm("" : "+r"(v));
#endif
  return v;
}

// A 128-bit product of two significands with their top bits set, in [2^126,
// 2^128), rounded to its 64 leading bits, nearest-even, unless `doubtful` is
// not 0: the products that might round up to 2^127 (those in [2^127 - 2^64,
// 2^127); no product of two 64-bit integers comes within half a unit of
// 2^128) and those whose rest from the top bit is exactly half, a tie, both
// all but never met in an orbit, are left to the generic operations.  Both
// normalizations are rounded and the right one is picked, each with two
// operations after the product's high word: what decides the rounding comes
// from the low word, which the multiplier delivers no later.
struct rounded_product {
  std::uint64_t significand;
  std::uint64_t doubtful;
};

constexpr rounded_product round_wide_product(wide_product p) {
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
#if defined(__x86_64__) && defined(__GNUC__)
  // Written out, in three registers: as separate steps GCC turns the choices
  // into jumps, which in a chaotic orbit are coin tosses, or keeps the high
  // word in too many places and spills one of them, on the chain.  Here only
  // the products that do carry (the one-place-lower sum wraps to 0) are
  // doubtful, besides the ties.
  if (!std::is_constant_evaluated()) {
    std::uint64_t result, scratch, doubtful;
    asm("xor %k[doubtful], %k[doubtful]\n\t"
        "mov %[low], %[scratch]\n\t"
        "shr $63, %[scratch]\n\t"
        "lea (%[scratch], %[high], 2), %[result]\n\t"
        "mov %[low], %[scratch]\n\t"
        "rol $1, %[scratch]\n\t"
        "cmp %[scratch], %[half]\n\t"
        "adc $0, %[result]\n\t"             // one place lower, rounded; carry: wrapped
        "adc %[doubtful], %[doubtful]\n\t"  // 1 if it wrapped
        "mov %[high], %[scratch]\n\t"
        "cmp %[low], %[half]\n\t"  // carry: low above half; zero: a tie
        "cmove %[half], %[doubtful]\n\t"
        "adc $0, %[scratch]\n\t"  // from the top bit, rounded
        "test %[high], %[high]\n\t"
        "cmovs %[scratch], %[result]"
        : [result] "=&r"(result), [scratch] "=&r"(scratch), [doubtful] "=&r"(doubtful)
        : [high] "r"(p.high), [low] "r"(p.low), [half] "r"(half)
        : "cc");
    return {result, doubtful};
  }
#endif
  // From the top bit: the rest is low, not exactly half unless doubtful.
  const std::uint64_t at_top = p.high + (p.low > half ? 1 : 0);
  // One place lower the last bit is low's top one and the rest low shifted
  // up: up when the rest with the last bit or'ed in, low rotated by one, is
  // above half.
  const std::uint64_t one_lower =
      p.high * 2 + ((p.low >> 63) + (std::rotl(p.low, 1) > half ? 1 : 0));
  const bool doubtful = p.high == 0x7FFFFFFFFFFFFFFFu || p.low == half;
  return {choose_if_negative(p.high, at_top, one_lower), doubtful ? 1u : 0u};
}

// The step for a fixed r, in the form iterate_map takes it.
class soft_extended_step {
 public:
  explicit constexpr soft_extended_step(soft_extended r)
      : generic_(r),
        r_significand_(r.significand()),
        r_exponent_(r.exponent()),
        r_negative_(r.negative()),
        x_exponents_(r.is_ordinary() && r.exponent() >= lowest_r_exponent
                         ? static_cast<std::uint32_t>(-lowest_x_exponent)
                         : 0) {}

  [[gnu::always_inline]] constexpr soft_extended operator()(soft_extended x) const {
    // 1 - x, in one of two forms chosen by x's exponent, known early.  For
    // x >= 1/2 it is exact: -x's significand with its leading zeros shifted
    // out.  Below 1/2 it lies in (1/2, 1 - 2^-64], so its exponent is -1 and
    // its significand 2^64 - x * 2^64 rounded, that is -(the rounded x * 2^64).
    const std::uint64_t xs = x.significand();
    const auto exponent_bits = static_cast<std::uint32_t>(x.exponent());  // -64 to -1
    const std::uint32_t shift = ~exponent_bits & 63;                      // -1 - exponent, 0 to 63
    // The rotation by 1 runs beside the search for the top bit; the zeros
    // above the top bit come round to the bottom.
    const std::uint64_t negated = std::uint64_t{0} - xs;
    const int top = highest_bit(negated);
    const std::uint64_t exact = std::rotr(opaque(std::rotr(negated, 1)), top);
    // x * 2^64 is xs >> shift and the bits shifted out; as in
    // round_wide_product, those bits with the last kept one below them are
    // one rotation of xs moved up by 63 - shift, which is exponent mod 64.
    const std::uint64_t rest_and_last = std::rotl(xs << (exponent_bits & 63), 1);
    const std::uint64_t rounded =
        opaque(std::uint64_t{0} - (xs >> shift)) - (rest_and_last > half ? 1 : 0);
    const std::uint64_t qs = choose_if_zero(shift, exact, rounded);
    const std::int32_t q_exponent = shift == 0 ? top - 64 : -1;

    // p = r * x, then p * q.
    const wide_product rx = multiply_wide(r_significand_, xs);
    const rounded_product p = round_wide_product(rx);
    const std::uint64_t ps = p.significand;
    const std::int32_t p_exponent =
        r_exponent_ + x.exponent() + static_cast<std::int32_t>(rx.high >> 63);
    const wide_product pq = multiply_wide(ps, qs);
    const std::int32_t exponent =
        p_exponent + q_exponent + static_cast<std::int32_t>(pq.high >> 63);
    // One branch for all three conditions, off the chain and almost never
    // taken: until it is decided the fast result is computed on speculation,
    // from whatever x is.
    const rounded_product result = round_wide_product(pq);
    if (!admits(x) || (p.doubtful | result.doubtful) != 0) [[unlikely]]
      return generic(x);
    return soft_extended::from_parts(r_negative_, exponent, result.significand);
  }

  // True when x takes the fast path: r admitted, x in [2^-64, 1).
  [[nodiscard]] constexpr bool admits(soft_extended x) const {
    // One unsigned comparison: the doubled exponent plus sign, offset so that
    // x = 2^-64 is 0 and rotated so that a set sign bit lands on top.  The
    // bound is 0 when r is not admitted.
    const auto doubled = static_cast<std::uint32_t>(x.exponent_and_sign());
    return std::rotr(doubled - 2 * static_cast<std::uint32_t>(lowest_x_exponent), 1) < x_exponents_;
  }

  // The generic operations, in the loop's grouping.  Out of line: inlined,
  // they crowd the fast path's registers.
  [[nodiscard, gnu::noinline]] soft_extended generic(soft_extended x) const { return generic_(x); }

  // With x in [2^-64, 1) and r's exponent e: r * x >= 2^(e - 64) and 1 - x
  // >= 2^-64, so the step's result is at least 2^(e - 128), clear of the
  // subnormals; and both products are below |r|, clear of overflow.
  static constexpr std::int32_t lowest_r_exponent = extended_min_normal_exponent + 128;
  static constexpr std::int32_t lowest_x_exponent = -64;

 private:
  // The place of v's top bit; for v = 0 any value from 0 to 63.  On x86-64
  // the bare instruction: the or'ed-in bit that makes 0 safe for the builtin
  // would be one more operation on the way to 1 - x.  -x's significand is 0
  // only for x = 0, whose result the fast path throws away.
  [[gnu::always_inline]] static constexpr int highest_bit(std::uint64_t v) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (!std::is_constant_evaluated()) {
      std::uint64_t place;
      asm("bsr %[v], %[place]" : [place] "=r"(place) : [v] "r"(v) : "cc");
      return static_cast<int>(place & 63);
    }
#endif
#if defined(__GNUC__)
    return 63 ^ __builtin_clzll(v | 1);
#else
    return std::bit_width(v | 1) - 1;
#endif
  }
  static constexpr std::uint64_t half = std::uint64_t{1} << 63;

  logistic_step<soft_extended> generic_;
  std::uint64_t r_significand_;
  std::int32_t r_exponent_;
  bool r_negative_;
  std::uint32_t x_exponents_;  // how many exponents of x the fast path takes
};

constexpr soft_extended_step make_logistic_step(soft_extended r) { return soft_extended_step(r); }
