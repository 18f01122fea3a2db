#include "extended/floating_point_environment.h"

#include "extended/real.h"

void establish_floating_point_environment() {
#if defined(LOGISTIC_MAP_X87_EXTENDED)
  // 0x037F is the x87 state after FNINIT: precision control 64 bits,
  // rounding to nearest, all six exceptions masked.  Pending exception flags
  // are cleared first so that nothing inherited can trap later.
  const unsigned short control_word = 0x037F;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(control_word) : "memory");
#endif
}
