/*
 * Runs a program's work inside one set of handlers, so that its result or its exception becomes
 * the exit status. An exception of a kind not named there passes on to the caller.
 */
#include "options/program_main.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "extended/floating_point_environment.h"
#include "options/option_argument.h"
#include "options/option_error.h"

int run_program(const char* program_name, int argc, char** argv,
                const std::function<int(std::span<const std::string_view>)>& work) {
  establish_floating_point_environment();
  // std::system_error derives from std::runtime_error, so its handler has to come first, or the
  // message would lose the words about the thread.
  try {
    // Skips argv[0]; the views point into argv's own strings.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const int error = work(arguments);
    return error != 0 ? report_failure(program_name, "write error", std::strerror(error)) : 0;
  } catch (const option_error& refused) {
    return report_failure(program_name, refused.what());
  } catch (const std::bad_alloc&) {
    return report_failure(program_name, "out of memory");
  } catch (const std::system_error& failure) {
    return report_failure(program_name, "cannot start a thread", failure.code().message().c_str());
  } catch (const std::runtime_error& failure) {
    return report_failure(program_name, failure.what());
  }
}
