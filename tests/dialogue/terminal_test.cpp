// The dialogue as a person sees it at a terminal: the program runs on a
// pseudo-terminal, and the test reads the screen before it types a value,
// so each prompt must be visible while the program waits for its answer.
// The terminal echoes what is typed and ends each line with CR LF.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/process_runner.h"

namespace {

using std::chrono::milliseconds;

class terminal_session {
 public:
  terminal_session() {
    std::vector<char*> argv;
    for (std::string& word : program_command()) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      execvp(argv[0], argv.data());
      _exit(127);
    }
    if (pid_ < 0) ADD_FAILURE() << "forkpty: " << std::strerror(errno);
  }
  ~terminal_session() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  terminal_session(const terminal_session&) = delete;
  terminal_session& operator=(const terminal_session&) = delete;

  void type(std::string_view keys) {
    ASSERT_EQ(static_cast<ssize_t>(keys.size()), write(master_, keys.data(), keys.size()));
  }

  // Reads until the screen ends with ending, or until the program has been
  // silent for the whole of quiet; true if it ended so.
  bool show_ends_with(std::string_view ending, milliseconds quiet = milliseconds(30'000)) {
    while (!std::string_view(screen_).ends_with(ending)) {
      if (!read_some(quiet)) return false;
    }
    return true;
  }

  // True if the program writes anything within the time given.
  bool writes_within(milliseconds time) { return read_some(time); }

  [[nodiscard]] const std::string& screen() const { return screen_; }

  int exit_status() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  bool read_some(milliseconds time) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(time.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    // EIO: the program has ended and closed the terminal.
    if (n <= 0) return false;
    screen_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string screen_;
};

// What a person types, and the screen as it must look after it.
struct keystrokes {
  std::string_view typed;
  std::string_view screen;
};

void play(terminal_session& terminal, std::initializer_list<keystrokes> dialogue) {
  for (const keystrokes& step : dialogue) {
    terminal.type(step.typed);
    ASSERT_TRUE(terminal.show_ends_with(step.screen)) << "screen so far: " << terminal.screen();
    EXPECT_EQ(step.screen, terminal.screen());
  }
}

TEST(Terminal, EachPromptIsShownBeforeTheProgramWaitsForIt) {
  terminal_session terminal;
  ASSERT_TRUE(terminal.show_ends_with("r = ")) << "screen so far: " << terminal.screen();
  // Waiting for r: nothing more may come until it is typed.
  EXPECT_FALSE(terminal.writes_within(milliseconds(200))) << terminal.screen();
  play(terminal, {{"2.5\n", "r = 2.5\r\nx0 = "},
                  {"0.5\n", "r = 2.5\r\nx0 = 0.5\r\nn = "},
                  {"3\n", "r = 2.5\r\nx0 = 0.5\r\nn = 3\r\nx3 = 0.606537\r\n"}});
  EXPECT_EQ(0, terminal.exit_status());
}

TEST(Terminal, TwoValuesOnOneLineAnswerTwoPrompts) {
  terminal_session terminal;
  play(terminal, {{"", "r = "},
                  {"3.9 0.5\n", "r = 3.9 0.5\r\nx0 = n = "},
                  {"100\n", "r = 3.9 0.5\r\nx0 = n = 100\r\nx100 = 0.475582\r\n"}});
  EXPECT_EQ(0, terminal.exit_status());
}

// Standard error is the same terminal: the message shows where the input ended.
TEST(Terminal, EndOfInputTypedForX0) {
  terminal_session terminal;
  play(terminal, {{"", "r = "},
                  {"2.5\n", "r = 2.5\r\nx0 = "},
                  {"\x04", "r = 2.5\r\nx0 = logistic-map: x0: end of input\r\nn = x0 = nan\r\n"}});
  EXPECT_EQ(1, terminal.exit_status());
}

TEST(Terminal, ValueThatIsNoNumber) {
  terminal_session terminal;
  play(terminal, {{"", "r = "},
                  {"abc\n", "r = abc\r\nlogistic-map: r: not a number\r\nx0 = n = x0 = nan\r\n"}});
  EXPECT_EQ(1, terminal.exit_status());
}

}  // namespace
