// logistic-map-explore: the bifurcation diagram in a browser, each window
// computed by the sweep's own code when it is asked for.  The options, the
// page and its requests are in its man page.
#include <cstdio>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "explore/command_line.h"
#include "explore/server.h"
#include "extended/floating_point_environment.h"
#include "sweep/option_argument.h"
#include "sweep/option_error.h"
#include "sweep/processor_count.h"

namespace {
constexpr const char* program_name = "logistic-map-explore";

int fail(const char* what, const char* reason = nullptr) {
  return report_failure(program_name, what, reason);
}
}  // namespace

int main(int argc, char** argv) {
  establish_floating_point_environment();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  try {
    const auto options = parse_explore_options(arguments);
    if (!options) {
      std::fwrite(explore_usage.data(), 1, explore_usage.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : fail("write error");
    }
    server_settings settings;
    settings.address = options->address;
    settings.port = options->port;
    settings.threads = available_processors();
    settings.orbits_at_once = settings.threads;
    explore_server server(settings);
    if (!server.on_loopback()) {
      std::fprintf(stderr,
                   "%s: warning: serving %s beyond this machine, to anyone who reaches it\n",
                   program_name, server.url().c_str());
    }
    std::printf("%s\n", server.url().c_str());
    if (std::fflush(stdout) != 0) return fail("write error");
    server.run();
    return 0;
  } catch (const option_error& refused) {
    return fail(refused.what());
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const listen_error& failure) {
    return fail(failure.what());
  } catch (const std::system_error& failure) {
    return fail("cannot start a thread", failure.code().message().c_str());
  }
}
