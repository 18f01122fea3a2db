// logistic-map-sweep: x(n) of the logistic map over a grid of r and n, in
// one process on all its processors, each value as logistic-map computes and
// prints it.  The options and the output are in its man page.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "extended/floating_point_environment.h"
#include "options/option_argument.h"
#include "options/option_error.h"
#include "sweep/options.h"
#include "runtime/processor_count.h"
#include "sweep/run.h"
#include "runtime/text_sink.h"

namespace {
constexpr const char* program_name = "logistic-map-sweep";

int fail(const char* what, const char* reason = nullptr) {
  return report_failure(program_name, what, reason);
}

int write_usage(text_sink& out) {
  const int error = out.write(sweep_usage);
  return error != 0 ? error : out.flush();
}
}  // namespace

int main(int argc, char** argv) {
  establish_floating_point_environment();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  // Blocks are written whole: one write a block, not one a stdio buffer.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  stdio_sink out(stdout);
  try {
    const auto options = parse_sweep_options(arguments, available_processors());
    const int error = options ? run_sweep(*options, out) : write_usage(out);
    return error != 0 ? fail("write error", std::strerror(error)) : 0;
  } catch (const option_error& refused) {
    return fail(refused.what());
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::system_error& failure) {
    return fail("cannot start a thread", failure.code().message().c_str());
  }
}
