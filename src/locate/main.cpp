// logistic-map-locate: the period-doubling cascade and the periodic windows
// of the logistic map, each value enclosed in the extended format and
// printed to the digits the enclosure guarantees.  The options and the
// output are in its man page.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "extended/floating_point_environment.h"
#include "locate/cascade.h"
#include "locate/entropy.h"
#include "locate/located.h"
#include "locate/options.h"
#include "locate/windows.h"
#include "options/option_argument.h"

namespace {
constexpr const char* program_name = "logistic-map-locate";

int fail(const std::string& what) { return report_failure(program_name, what.c_str()); }

std::string located_text(const locate_options& options) {
  if (options.cascade) return cascade_table(locate_cascade(*options.cascade), options.digits);
  if (options.entropy) return entropy_table(locate_entropy(options.r_texts), options.digits);
  return window_table(locate_windows(options.period, options.from, options.to), options.period,
                      options.digits);
}
}  // namespace

int main(int argc, char** argv) {
  establish_floating_point_environment();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  try {
    const auto options = parse_locate_options(arguments);
    const std::string text = options ? located_text(*options) : std::string(locate_usage);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      return fail(std::string("write error: ") + std::strerror(errno));
    }
    return 0;
  } catch (const locate_option_error& refused) {
    return fail(refused.what());
  } catch (const locate_failure& failure) {
    return fail(failure.what());
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}
