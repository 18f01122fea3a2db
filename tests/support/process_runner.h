// Runs the built program as a child process: feeds standard input, collects
// standard output and standard error, and reports how it ended.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct process_result {
  std::string out;
  std::string err;
  int exit_status = -1;  // when the process exited
  int signal = 0;        // when a signal ended it
  // Peak resident memory, from the kernel's accounting.  Unless measured
  // through a memory probe it includes what the test itself had resident.
  long max_rss_kib = 0;
};

// The command that starts the program under test, possibly behind an
// emulator; set once by the test's main() from its command line.
std::vector<std::string>& program_command();

// The end of line the program writes: "\n", or "\r\n" where its standard
// streams are text streams that write CR LF (Windows); set once by the test's
// main() from its command line.
std::string& program_end_of_line();

// How the child is started, beyond what it reads.  By default its standard
// streams are pipes and SIGPIPE has its default action, as under a shell.
struct run_options {
  std::vector<std::string> arguments;  // after the program command
  std::string stdin_path;              // opened as standard input instead of the input pipe
  bool stdin_closed = false;           // the child starts without file descriptor 0
  std::string stdout_path;             // opened as standard output instead of a pipe
  bool stdout_unread = false;          // standard output is a pipe that nobody reads: writes fail
  bool stdout_closed = false;          // the child starts without file descriptor 1
  bool sigpipe_ignored = false;        // the child inherits SIGPIPE ignored
  std::string memory_probe;  // path of peak_memory_probe, to measure the program's own peak
};

// The standard streams the fault tests give the child.
run_options stdin_from(const char* path);
run_options stdin_closed();
run_options stdout_to(const char* path);
run_options stdout_unread(bool sigpipe_ignored);
run_options stdout_closed();

// Starts the program with input on its standard input, then closes it.
process_result run_program(std::string_view input, const run_options& options = {});

// Feeds the child's standard input chunk by chunk, so that tests can send
// far more input than they could hold in memory.
struct input_feeder {
  virtual ~input_feeder() = default;
  // Fills chunk with the next bytes to send; false when there are no more.
  virtual bool next(std::string& chunk) = 0;
};

// Sends head, then filler repeated for filler_bytes bytes in all (the last
// copy cut short if need be), then tail: a huge input that never exists in
// memory at once.
class repeating_feeder final : public input_feeder {
 public:
  repeating_feeder(std::string head, std::string_view filler, std::size_t filler_bytes,
                   std::string tail);
  bool next(std::string& chunk) override;

 private:
  std::string head_;
  std::string block_;  // whole copies of filler, about a MiB
  std::size_t filler_left_;
  std::string tail_;
  bool head_sent_ = false;
};

// When standard input is not the input pipe, the feeder is not asked.
process_result run_program_fed(input_feeder& feeder, const run_options& options = {});
