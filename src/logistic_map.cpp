/*
 * Compiles the templated loop for extended_real behind one ordinary function.
 */
#include "logistic_map.h"

#include "logistic_map_loop.h"

extended_real iterate_logistic_map(extended_real r, extended_real x0, std::int32_t n) {
  return iterate_map(r, x0, n);
}
