// logistic-map: asks for r, x0 and n, iterates x(k+1) = r x(k) (1 - x(k))
// n times in 80-bit extended precision and prints x(n).  It takes no options;
// any arguments are ignored.
#include <cstdio>

#include "dialogue/dialogue.h"
#include "extended/floating_point_environment.h"
#include "text/char_source.h"

int main() {
  establish_floating_point_environment();
  stdio_source in(stdin);
  return run_dialogue(in, stdout, stderr);
}
