// Faults at the edges of the process: standard streams that cannot be read
// or written, and input bytes of every kind.  Each has a defined outcome:
// - a write that fails ends the dialogue with "write error: <reason>" and
//   status 1; a pipe nobody reads kills the program with SIGPIPE, as it does
//   any filter, unless SIGPIPE is ignored, and then the write fails (EPIPE);
// - a read that fails is reported with the system's reason, status 1;
// - a byte that is not white space, a sign, a digit or a point is no number.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "support/process_runner.h"

namespace {

using namespace std::string_literals;

constexpr const char* prompts = "r = x0 = n = ";

struct stream_case {
  const char* name;
  run_options options;
  std::string input;
  std::string out;
  std::string err;
  int exit_status;
  int signal;
};

const stream_case stream_cases[] = {
    // The first prompt fails already: no read is tried, no read failure reported.
    {"StdoutFullAndNoInput", stdout_to("/dev/full"), "", "",
     "logistic-map: write error: No space left on device\n", 1, 0},
    {"StdoutPipeClosed", stdout_unread(false), "2.5 0.5 3", "", "", -1, SIGPIPE},
    {"StdoutPipeClosedSigpipeIgnored", stdout_unread(true), "2.5 0.5 3", "",
     "logistic-map: write error: Broken pipe\n", 1, 0},
    {"StdinDirectory", stdin_from("/"), "", prompts + "x0 = nan\n"s,
     "logistic-map: r: read error: Is a directory\n", 1, 0},
    {"StdinClosed", stdin_closed(), "", prompts + "x0 = nan\n"s,
     "logistic-map: r: read error: Bad file descriptor\n", 1, 0},
    {"StdinEmptyFile", stdin_from("/dev/null"), "", prompts + "x0 = nan\n"s,
     "logistic-map: r: end of input\n", 1, 0},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const stream_case& c, std::ostream* os) { *os << c.name; }

class StreamFaults : public testing::TestWithParam<stream_case> {};

TEST_P(StreamFaults, EndAsDefined) {
  const stream_case& c = GetParam();
  const process_result result = run_program(c.input, c.options);
  EXPECT_EQ(c.out, result.out);
  EXPECT_EQ(c.err, result.err);
  EXPECT_EQ(c.exit_status, result.exit_status);
  EXPECT_EQ(c.signal, result.signal) << strsignal(result.signal);
}

INSTANTIATE_TEST_SUITE_P(, StreamFaults, testing::ValuesIn(stream_cases),
                         [](const auto& test) { return std::string(test.param.name); });

struct bytes_case {
  const char* name;
  std::string input;
  std::string result_line;
  std::string err;
};

const bytes_case bytes_cases[] = {
    {"CrLfLineEnds", "2.5\r\n0.5\r\n3\r\n", "x3 = 0.606537\n", ""},
    {"CrLineEnds", "2.5\r0.5\r3\r", "x3 = 0.606537\n", ""},
    {"CrLfBlankLines", "\r\n\r\n2.5\r\n\r\n0.5\r\n\r\n3\r\n", "x3 = 0.606537\n", ""},
    // A line end ends a number: "2." is r, "5" is x0, and n is the 0 of "0.5".
    {"CrLfInsideANumber", "2.\r\n5 0.5 3", "x0 = 5\n", ""},
    {"NulBeforeR",
     "\0"s
     "2.5 0.5 3",
     "x0 = nan\n", "logistic-map: r: not a number\n"},
    {"NulEndsANumber",
     "2.5\0"s
     "0.5 3",
     "x0 = nan\n", "logistic-map: x0: not a number\n"},
    {"NulAfterTheNumbers", "2.5 0.5 3\0\0\xff"s, "x3 = 0.606537\n", ""},
    // Non-breaking space in UTF-8, and a full-width digit three.
    {"NoBreakSpaceIsNoSpace",
     "2.5\xc2\xa0"
     "0.5 3",
     "x0 = nan\n", "logistic-map: x0: not a number\n"},
    {"FullWidthDigitIsNoDigit", "2.5 0.5 \xef\xbc\x93", "x0 = 0.5\n",
     "logistic-map: n: not a number\n"},
    {"HighByteEndsANumber",
     "2.5 0.5\xb7"
     "3",
     "x0 = 0.5\n", "logistic-map: n: not a number\n"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const bytes_case& c, std::ostream* os) { *os << c.name; }

class InputBytes : public testing::TestWithParam<bytes_case> {};

TEST_P(InputBytes, AreReadAsTheGrammarSays) {
  const bytes_case& c = GetParam();
  const process_result result = run_program(c.input);
  EXPECT_EQ(prompts + c.result_line, result.out);
  EXPECT_EQ(c.err, result.err);
  EXPECT_EQ(c.err.empty() ? 0 : 1, result.exit_status);
}

INSTANTIATE_TEST_SUITE_P(, InputBytes, testing::ValuesIn(bytes_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Each byte in front of a good dialogue is skipped if it is one of the six
// white-space characters and is no number otherwise: neither a byte above
// 127 nor any other control character may pass for space or digit.
TEST(EveryByte, BeforeTheNumbersIsWhiteSpaceOrNoNumber) {
  for (int byte = 0; byte < 256; ++byte) {
    if (std::strchr("+-.0123456789", byte) != nullptr && byte != 0) continue;
    const bool space = byte != 0 && std::strchr(" \t\n\v\f\r", byte) != nullptr;
    const process_result result =
        run_program(std::string(1, static_cast<char>(byte)) + "2.5 0.5 3");
    SCOPED_TRACE("byte " + std::to_string(byte));
    EXPECT_EQ(prompts + std::string(space ? "x3 = 0.606537\n" : "x0 = nan\n"), result.out);
    EXPECT_EQ(space ? "" : "logistic-map: r: not a number\n", result.err);
    EXPECT_EQ(space ? 0 : 1, result.exit_status);
  }
}

// A line of 64 MiB after the numbers is not read: the program answers and
// ends, and the rest of the line meets a closed pipe on the sender's side.
TEST(LongLine, AfterTheNumbersIsLeftUnread) {
  repeating_feeder feeder("2.5 0.5 3 ", "left over ", std::size_t{64} << 20, "\n");
  const process_result result = run_program_fed(feeder);
  EXPECT_EQ(prompts + "x3 = 0.606537\n"s, result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.exit_status);
}

TEST(LongLine, OfBlanksBeforeEachNumber) {
  struct three_numbers final : input_feeder {
    int part = 0;
    bool next(std::string& chunk) override {
      static const std::string blanks = [] {
        std::string b;
        while (b.size() < (std::size_t{8} << 20)) b += " \t";
        return b;
      }();
      static const char* const numbers[] = {"2.5", "0.5", "3\n"};
      chunk = blanks + numbers[part];
      return ++part < 3;
    }
  } feeder;
  const process_result result = run_program_fed(feeder);
  EXPECT_EQ(prompts + "x3 = 0.606537\n"s, result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.exit_status);
}

}  // namespace
