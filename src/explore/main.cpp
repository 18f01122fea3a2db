// logistic-map-explore: the bifurcation diagram in a browser, each window
// computed by the sweep's own code when it is asked for.  The options, the
// page and its requests are in its man page.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <span>
#include <string_view>

#include "explore/command_line.h"
#include "explore/server.h"
#include "options/program_main.h"
#include "runtime/processor_count.h"

namespace {
constexpr const char* program_name = "logistic-map-explore";

// The error number of a write to standard output that failed.
int flushed_stdout() { return std::fflush(stdout) == 0 ? 0 : errno != 0 ? errno : EIO; }

// A listen_error (an address or port the server cannot take) is written by
// run_program as its message.
int explore(std::span<const std::string_view> arguments) {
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
  const auto options = parse_explore_options(arguments);
  if (!options) {
    std::fwrite(explore_usage.data(), 1, explore_usage.size(), stdout);
    return flushed_stdout();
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
    std::fprintf(stderr, "%s: warning: serving %s beyond this machine, to anyone who reaches it\n",
                 program_name, server.url().c_str());
  }
  std::printf("%s\n", server.url().c_str());
  if (const int error = flushed_stdout(); error != 0) return error;
  server.run();
  return 0;
}
}  // namespace

int main(int argc, char** argv) { return run_program(program_name, argc, argv, explore); }
