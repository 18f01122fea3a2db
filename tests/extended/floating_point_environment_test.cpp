#include "extended/floating_point_environment.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "extended/real.h"
#include "map/logistic_map.h"
#include "support/test_support.h"

#if defined(LOGISTIC_MAP_X87_EXTENDED)
namespace {

std::uint16_t control_word() {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void set_control_word(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

// Puts back the control word the test process started with.
class saved_control_word {
 public:
  saved_control_word() : word_(control_word()) {}
  ~saved_control_word() { set_control_word(word_); }
  saved_control_word(const saved_control_word&) = delete;
  saved_control_word& operator=(const saved_control_word&) = delete;

 private:
  std::uint16_t word_;
};

struct inherited_state {
  const char* what;
  std::uint16_t control_word;
};

TEST(FloatingPointEnvironment, ResetUndoesWhateverTheProcessInherited) {
  const extended_real r = make_extended({false, 0x4000, 0xF99999999999999A});   // 3.9
  const extended_real x0 = make_extended({false, 0x3FFE, 0x8000000000000000});  // 0.5
  const inherited_state states[] = {
      {"precision 53 bits", 0x027F},
      {"precision 24 bits", 0x007F},
      {"rounding toward zero", 0x0F7F},
      {"rounding upward", 0x0B7F},
  };
  for (const inherited_state& s : states) {
    SCOPED_TRACE(s.what);
    const saved_control_word saved;
    set_control_word(0x037F);
    const extended_real correct = iterate_logistic_map(r, x0, 100);
    set_control_word(s.control_word);
    const extended_real inherited = iterate_logistic_map(r, x0, 100);
    establish_floating_point_environment();
    const std::uint16_t established = control_word();
    const extended_real after_reset = iterate_logistic_map(r, x0, 100);

#if defined(LOGISTIC_MAP_SOFT_EXTENDED)
    // The software format does its own rounding: the processor's state is
    // nothing to it.
    EXPECT_IDENTICAL(correct, inherited);
#else
    EXPECT_FALSE(identical(correct, inherited)) << "the state makes no difference to the test";
#endif
    // Exception masks, precision and rounding; the other bits are reserved.
    EXPECT_EQ(0x033F, established & 0x0F3F);
    EXPECT_IDENTICAL(correct, after_reset);
    EXPECT_NEAR(0.475582, narrow_to_binary64(after_reset), 5e-7);
  }
}

TEST(FloatingPointEnvironment, ResetMasksExceptionsThatWouldTrap) {
  const saved_control_word saved;
  // Every exception unmasked, with no flag pending that would trap at once.
  const std::uint16_t all_unmasked = 0x0340;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(all_unmasked) : "memory");
  establish_floating_point_environment();
  // Inexact results, then an overflow to minus infinity: a trap would end
  // the test process.
  const extended_real r = make_extended({false, 0x4001, 0x8000000000000000});   // 4
  const extended_real x0 = make_extended({false, 0x4000, 0x8000000000000000});  // 2
  EXPECT_IDENTICAL(make_extended({true, extended_max_biased_exponent, 0x8000000000000000}),
                   iterate_logistic_map(r, x0, 20));
}

}  // namespace
#endif
