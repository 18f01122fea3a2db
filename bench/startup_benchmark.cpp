// What one short run costs: the program spawned on the dialogue "2.5 0.5 3",
// beside a program that does nothing, linked statically and spawned the same
// way (posix_spawn, standard input from a file, standard output to
// /dev/null).  A run of a few steps computes in microseconds, so the ratio is
// what the program adds to a bare process start.
//
//   startup_benchmark [benchmark options] [PROGRAM [NO_OP]]
//
// PROGRAM and NO_OP default to the ones built beside this benchmark; naming
// another build of the program compares its linking in the same driver.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ratio_reporter.h"

extern char** environ;

namespace {

constexpr const char* dialogue = "2.5 0.5 3\n";

// The dialogue in a file of its own, opened afresh by each child.
class input_file {
 public:
  input_file() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/logistic-map-startup-XXXXXX";
    const int fd = mkstemp(path_.data());
    if (fd < 0) fail("cannot create the input file");
    const auto length = static_cast<ssize_t>(std::strlen(dialogue));
    if (write(fd, dialogue, static_cast<size_t>(length)) != length || close(fd) != 0) {
      fail("cannot write the input file");
    }
  }
  ~input_file() { unlink(path_.c_str()); }
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "startup_benchmark: %s %s: %s\n", what, path_.c_str(),
                 std::strerror(errno));
    std::exit(1);
  }

  std::string path_;
};

// Standard input from the file, standard output to /dev/null, standard error
// left as it is so that a failing program is heard.
class child_streams {
 public:
  explicit child_streams(const std::string& input_path) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, input_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  ~child_streams() { posix_spawn_file_actions_destroy(&actions_); }
  child_streams(const child_streams&) = delete;
  child_streams& operator=(const child_streams&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Starts the program once and waits for it; the reason when it did not run
// to a zero status, empty otherwise.
std::string run_once(const std::string& program, const child_streams& streams) {
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), streams.actions(), nullptr, argv, environ);
  if (error != 0) return "cannot start " + program + ": " + std::strerror(error);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::string("waitpid: ") + std::strerror(errno);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status))
    return program + " exited with status " + std::to_string(WEXITSTATUS(status));
  return program + " was ended by signal " + std::to_string(WTERMSIG(status));
}

void spawn_runs(benchmark::State& state, const std::string& program,
                const std::string& input_path) {
  const child_streams streams(input_path);
  for (auto _ : state) {
    const std::string failure = run_once(program, streams);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
  }
}

// The child's time is not the driver's CPU time: only the wall clock sees it.
void register_spawns(const char* name, const std::string& program, const std::string& input_path) {
  benchmark::RegisterBenchmark(name, spawn_runs, program, input_path)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
}

constexpr const char* program_benchmark = "spawn/logistic-map";
constexpr const char* no_op_benchmark = "spawn/static_no_op";

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 3) {
    std::fprintf(stderr, "usage: startup_benchmark [benchmark options] [PROGRAM [NO_OP]]\n");
    return 1;
  }
  const std::string program = argc > 1 ? argv[1] : LOGISTIC_MAP_PROGRAM;
  const std::string no_op = argc > 2 ? argv[2] : LOGISTIC_MAP_NO_OP;
  const input_file input;
  register_spawns(no_op_benchmark, no_op, input.path());
  register_spawns(program_benchmark, program, input.path());
  ratio_reporter reporter(
      {{program_benchmark, no_op_benchmark, "logistic-map / static no-op", "1.2"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
