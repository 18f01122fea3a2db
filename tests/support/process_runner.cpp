/*
 * Starts the program under test with posix_spawnp and exchanges data with it over pipes until it
 * has closed its output. run_program() wraps its input in a feeder and hands it to
 * run_program_fed(), which creates the pipes, has spawn() connect them, then serves input and both
 * outputs from one poll loop so that neither process waits on the other for ever. Only after that
 * does it collect the exit status and peak memory. The command comes from program_command(), which
 * must be filled before the first run.
 */
#include "support/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

extern char** environ;

namespace {

// Reads errno, so nothing that could change it may run between the failed call and this one.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

struct pipe_pair {
  int read_end = -1;
  int write_end = -1;
  pipe_pair() {
    int fds[2];
    // Without O_CLOEXEC the child would inherit the write end of its own input pipe and never see
    // end of file. The copies that dup2 makes for the child do not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
    read_end = fds[0];
    write_end = fds[1];
  }
};

// The -1 marks the end as closed: a second call does nothing, and poll() skips negative
// descriptors.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void connect_stdin(posix_spawn_file_actions_t& actions, const pipe_pair& in,
                   const run_options& options) {
  if (options.stdin_closed) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else if (!options.stdin_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, options.stdin_path.c_str(), O_RDONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, in.read_end, 0);
  }
}

void connect_stdout(posix_spawn_file_actions_t& actions, const pipe_pair& out,
                    const run_options& options) {
  if (options.stdout_closed) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else if (options.stdout_path.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out.write_end, 1);
  } else {
    // There is no O_CREAT, so the path must already exist.
    posix_spawn_file_actions_addopen(&actions, 1, options.stdout_path.c_str(), O_WRONLY, 0);
  }
}

// The probe writes its figure to this descriptor.
constexpr int probe_report_fd = 3;

// With a probe the command reads: probe, 3, program words, arguments. The probe then starts the
// rest as its own child.
std::vector<std::string> command_words(const run_options& options) {
  std::vector<std::string> words;
  if (!options.memory_probe.empty())
    words = {options.memory_probe, std::to_string(probe_report_fd)};
  words.insert(words.end(), program_command().begin(), program_command().end());
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  return words;
}

pid_t spawn(const pipe_pair& in, const pipe_pair& out, const pipe_pair& err,
            const pipe_pair* report, const run_options& options) {
  if (program_command().empty()) throw std::runtime_error("no program command given");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  connect_stdin(actions, in, options);
  connect_stdout(actions, out, options);
  posix_spawn_file_actions_adddup2(&actions, err.write_end, 2);
  // This comes last because descriptor 3 may be one of the pipe ends above; by now the child has
  // its copy of that end, so it can be overwritten.
  if (report != nullptr)
    posix_spawn_file_actions_adddup2(&actions, report->write_end, probe_report_fd);
  // The test ignores SIGPIPE for itself; the child gets the default action
  // a shell would give it unless the test asks for SIGPIPE ignored.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (!options.sigpipe_ignored) sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> words = command_words(options);
  std::vector<char*> argv;
  // argv points into the strings of words, so words must neither change nor go away before the
  // spawn call returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error code instead of setting errno, which is where fail() looks.
  if (rc != 0) {
    errno = rc;
    fail("posix_spawn");
  }
  return pid;
}

// The probe has ended: its figure is all there is in the pipe.
long probed_peak_kib(int& fd) {
  char text[32] = {};
  // One byte is held back so that the zeroed buffer stays terminated for atol.
  const ssize_t n = read(fd, text, sizeof text - 1);
  close_fd(fd);
  if (n <= 0) throw std::runtime_error("the memory probe reported nothing");
  return std::atol(text);
}

}  // namespace

// A static inside the function is built on first use and shared by all callers, who may change it
// through the reference.
std::vector<std::string>& program_command() {
  static std::vector<std::string> command;
  return command;
}

std::string& program_end_of_line() {
  static std::string end_of_line = "\n";
  return end_of_line;
}

run_options stdin_from(const char* path) {
  run_options o;
  o.stdin_path = path;
  return o;
}

run_options stdin_closed() {
  run_options o;
  o.stdin_closed = true;
  return o;
}

run_options stdout_to(const char* path) {
  run_options o;
  o.stdout_path = path;
  return o;
}

run_options stdout_unread(bool sigpipe_ignored) {
  run_options o;
  o.stdout_unread = true;
  o.sigpipe_ignored = sigpipe_ignored;
  return o;
}

run_options stdout_closed() {
  run_options o;
  o.stdout_closed = true;
  return o;
}

process_result run_program_fed(input_feeder& feeder, const run_options& options) {
  // The child's early exit must not kill the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  pipe_pair in, out, err;
  // Closed before the spawn, so that even the child's first write finds no reader.
  if (options.stdout_unread) close_fd(out.read_end);
  std::optional<pipe_pair> report;
  if (!options.memory_probe.empty()) report.emplace();
  const pid_t pid = spawn(in, out, err, report ? &*report : nullptr, options);
  // The parent must drop the child's ends: while it held a write end, reading that pipe would
  // never reach end of file.
  close_fd(in.read_end);
  close_fd(out.write_end);
  close_fd(err.write_end);
  if (report) close_fd(report->write_end);
  // A blocking write of a large chunk could stall here while the child stalls on a full output
  // pipe that nobody drains. The flag belongs to the write end alone, so the child's reads still
  // block.
  fcntl(in.write_end, F_SETFL, O_NONBLOCK);

  process_result result;
  std::string chunk;
  std::size_t sent = 0;
  const bool fed = !options.stdin_closed && options.stdin_path.empty();
  // A false return may still come with a last chunk, so input ends only when more is false and
  // chunk is empty. Empty input therefore closes the pipe at once.
  bool more = fed && feeder.next(chunk);
  if (!more && chunk.empty()) close_fd(in.write_end);
  char buffer[65536];
  while (out.read_end >= 0 || err.read_end >= 0) {
    pollfd fds[3] = {
        {out.read_end, POLLIN, 0}, {err.read_end, POLLIN, 0}, {in.write_end, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (int i = 0; i < 2; ++i) {
      // A pipe whose writer has gone may report POLLHUP without POLLIN; the read then returns 0
      // and closes our end, which is what ends the loop.
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      int& fd = i == 0 ? out.read_end : err.read_end;
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close_fd(fd);
      }
    }
    if (in.write_end >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(in.write_end, chunk.data() + sent, chunk.size() - sent);
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        close_fd(in.write_end);  // the child stopped reading: that is its right
      } else if (n > 0) {
        sent += static_cast<std::size_t>(n);
      }
      // A short write leaves sent below the chunk size, and the rest goes out on a later round. An
      // empty chunk with more to come passes straight through to the next one.
      if (in.write_end >= 0 && sent == chunk.size()) {
        sent = 0;
        chunk.clear();
        if (more) more = feeder.next(chunk);
        if (!more && chunk.empty()) close_fd(in.write_end);
      }
    }
  }
  close_fd(in.write_end);

  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) fail("wait4");
  result.max_rss_kib = report ? probed_peak_kib(report->read_end) : usage.ru_maxrss;
  // Just one of the two applies: exit_status stays -1 after a signal, and signal stays 0 after a
  // normal exit.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

process_result run_program(std::string_view input, const run_options& options) {
  // Hands over the whole input as the first and last chunk. The view is only borrowed, which is
  // enough because the run finishes before run_program() returns.
  struct once final : input_feeder {
    explicit once(std::string_view t) : text(t) {}
    bool next(std::string& chunk) override {
      chunk.assign(text);
      return false;
    }
    std::string_view text;
  };
  once feeder(input);
  return run_program_fed(feeder, options);
}

repeating_feeder::repeating_feeder(std::string head, std::string_view filler,
                                   std::size_t filler_bytes, std::string tail)
    : head_(std::move(head)), filler_left_(filler_bytes), tail_(std::move(tail)) {
  // Appending an empty filler would never bring the block to 1 MiB, and the loop below would not
  // end.
  if (filler.empty()) throw std::invalid_argument("empty filler");
  while (block_.size() < (std::size_t{1} << 20)) block_.append(filler);
}

// Goes through head, filler and tail in turn, and returns false together with the tail. With a
// one-byte filler and 2500000 filler bytes the blocks are 1048576, 1048576 and 402848 long. Since
// block_ holds whole copies, each block starts on a copy boundary and only the last can cut one
// short.
bool repeating_feeder::next(std::string& chunk) {
  if (!head_sent_) {
    head_sent_ = true;
    chunk = head_;
    return true;
  }
  if (filler_left_ == 0) {
    chunk = tail_;
    return false;
  }
  const std::size_t size = std::min(filler_left_, block_.size());
  chunk.assign(block_, 0, size);
  filler_left_ -= size;
  return true;
}
