// logistic-map-locate: the period-doubling cascade and the periodic windows
// of the logistic map, each value enclosed in the extended format and
// printed to the digits the enclosure guarantees.  The options and the
// output are in its man page.
#include <cerrno>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "locate/cascade.h"
#include "locate/entropy.h"
#include "locate/options.h"
#include "locate/windows.h"
#include "options/program_main.h"

namespace {
std::string located_text(const locate_options& options) {
  if (options.cascade) return cascade_table(locate_cascade(*options.cascade), options.digits);
  if (options.entropy) return entropy_table(locate_entropy(options.r_texts), options.digits);
  return window_table(locate_windows(options.period, options.from, options.to), options.period,
                      options.digits);
}

// A value that cannot be enclosed is a locate_failure, which run_program
// writes as its message.
int locate(std::span<const std::string_view> arguments) {
  const auto options = parse_locate_options(arguments);
  const std::string text = options ? located_text(*options) : std::string(locate_usage);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return errno != 0 ? errno : EIO;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) { return run_program("logistic-map-locate", argc, argv, locate); }
