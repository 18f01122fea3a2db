// logistic-map-explore: the bifurcation diagram in a browser, each window
// computed by the sweep's own code when it is asked for.  The options, the
// page and its requests are in its man page.
#include <algorithm>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "explore/command_line.h"
#include "explore/server.h"
#include "extended/floating_point_environment.h"
#include "options/option_argument.h"
#include "options/option_error.h"
#include "runtime/processor_count.h"

namespace {
constexpr const char* program_name = "logistic-map-explore";

int fail(const char* what, const char* reason = nullptr) {
  return report_failure(program_name, what, reason);
}
}  // namespace

int main(int argc, char** argv) {
  establish_floating_point_environment();
#if defined(__GLIBC__)
  // The matrices and answers of the large frames, above 8 MiB each, are
  // mapped and given back whole when freed: glibc would otherwise raise its
  // threshold past them after the first and keep the freed ones in the
  // threads' arenas, and the memory held would pass the answers' cap by a
  // share that grows with the threads.  The default frame's stay below,
  // reused without a page fault; so is what is freed at the top of an
  // arena, up to twice that, as glibc keeps it by itself.
  mallopt(M_MMAP_THRESHOLD, 8 << 20);
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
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
    // One thread an orbit, and at most eight, whose points and texts stay
    // within the memory the man page states.
    settings.orbits_at_once = std::min(settings.threads, 8);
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
