// logistic-map-sweep: x(n) of the logistic map over a grid of r and n, in
// one process on all its processors, each value as logistic-map computes and
// prints it.  The options and the output are in its man page.
#include <cstdio>
#include <span>
#include <string_view>

#include "options/program_main.h"
#include "runtime/processor_count.h"
#include "runtime/text_sink.h"
#include "sweep/options.h"
#include "sweep/run.h"

namespace {
int write_usage(text_sink& out) {
  const int error = out.write(sweep_usage);
  return error != 0 ? error : out.flush();
}

int sweep(std::span<const std::string_view> arguments) {
  // Blocks are written whole: one write a block, not one a stdio buffer.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  stdio_sink out(stdout);
  const auto options = parse_sweep_options(arguments, available_processors());
  return options ? run_sweep(*options, out) : write_usage(out);
}
}  // namespace

int main(int argc, char** argv) { return run_program("logistic-map-sweep", argc, argv, sweep); }
