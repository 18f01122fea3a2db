// logistic-map-sweep as a process: the message, status and empty standard
// output of a refused option, the usage, streams that cannot be written, and
// memory that does not grow with the table.
#include <gtest/gtest.h>

#include <sched.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process_runner.h"

namespace {

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

run_options with_arguments(const std::string& line, run_options options = {}) {
  options.arguments = words_of(line);
  return options;
}

// One argument as it is, blanks and line breaks included.
run_options with_argument(const std::string& argument) {
  run_options options;
  options.arguments = {argument};
  return options;
}

struct process_case {
  const char* name;
  run_options options;
  std::string err;
  int exit_status;
  int signal;
};

void PrintTo(const process_case& c, std::ostream* os) { *os << c.name; }

const std::string table = "--steps 400 --points 50";
const std::string no_space = "logistic-map-sweep: write error: No space left on device\n";

const process_case cases[] = {
    // Refused before any work: one line, status 1, nothing on standard output.
    {"ThreadsZero", with_arguments("--threads 0"),
     "logistic-map-sweep: --threads: not from 1 to 2147483647: 0\n", 1, 0},
    {"ShardBeyondItsCount", with_arguments("--shard 4/3"),
     "logistic-map-sweep: --shard: not I/N with 1 <= I <= N: 4/3\n", 1, 0},
    {"X0OutOfRange", with_arguments("--x0 1e5000"),
     "logistic-map-sweep: --x0: out of range: 1e5000\n", 1, 0},
    {"StepsNotANumber", with_arguments("--steps=many --density 10x10"),
     "logistic-map-sweep: --steps: not a number: many\n", 1, 0},
    {"UnknownOption", with_arguments("--out diagram"),
     "logistic-map-sweep: unknown option: --out\n", 1, 0},
    // A control character in an argument is quoted: the message stays one line.
    {"ControlCharactersQuoted", with_argument("--x0=0.3\ninjected line\t\x1b[2J"),
     "logistic-map-sweep: --x0: not a number: 0.3\\ninjected line\\t\\x1b[2J\n", 1, 0},
    // The refusals of the measures, digits and windows, with work that would be long.
    {"DigitsZero", with_arguments("--r-count 100000 --measure --digits 0"),
     "logistic-map-sweep: --digits: not from 1 to 21: 0\n", 1, 0},
    {"DigitsBeyond21", with_arguments("--r-count 100000 --digits 22"),
     "logistic-map-sweep: --digits: not from 1 to 21: 22\n", 1, 0},
    {"XToNotAboveXFrom", with_arguments("--density 100x100 --x-from 0.5 --x-to 0.45"),
     "logistic-map-sweep: --x-to is not above --x-from: 0.45 <= 0.5\n", 1, 0},
    {"MeasureWithDensity", with_arguments("--measure --density 100x100"),
     "logistic-map-sweep: --measure, --density: not both\n", 1, 0},
    {"ROneWithFrom", with_arguments("--r 3.9 --from 3.8 --points 100000000"),
     "logistic-map-sweep: --r, --from: not both\n", 1, 0},
    // Standard output that cannot be written, for the table, the matrix and the usage.
    {"TableToAFullDevice", with_arguments(table, stdout_to("/dev/full")), no_space, 1, 0},
    {"MatrixToAFullDevice", with_arguments(table + " --density 100x100", stdout_to("/dev/full")),
     no_space, 1, 0},
    {"UsageToAFullDevice", with_arguments("--help", stdout_to("/dev/full")), no_space, 1, 0},
    {"TableToAPipeNobodyReads", with_arguments(table, stdout_unread(false)), "", -1, SIGPIPE},
    {"TableToAPipeNobodyReadsSigpipeIgnored", with_arguments(table, stdout_unread(true)),
     "logistic-map-sweep: write error: Broken pipe\n", 1, 0},
    {"TableToAClosedStdout", with_arguments(table, stdout_closed()),
     "logistic-map-sweep: write error: Bad file descriptor\n", 1, 0},
};

class SweepProcess : public testing::TestWithParam<process_case> {};

TEST_P(SweepProcess, EndsAsDefined) {
  const process_case& c = GetParam();
  const process_result result = run_program("", c.options);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(c.err, result.err);
  EXPECT_EQ(c.exit_status, result.exit_status);
  EXPECT_EQ(c.signal, result.signal) << strsignal(result.signal);
}

INSTANTIATE_TEST_SUITE_P(, SweepProcess, testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SweepProcessOutput, OfHelpIsTheUsage) {
  const process_result result = run_program("", with_arguments("--steps 0 -h"));
  EXPECT_EQ(0u, result.out.find("Usage: logistic-map-sweep [--from R] [--to R]")) << result.out;
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.exit_status);
}

TEST(SweepProcessOutput, OfATableIsItsRows) {
  const process_result result = run_program(
      "", with_arguments("--from 3 --to 4 --steps 4 --skip 998 --points 2 --threads 3"));
  EXPECT_EQ(
      "# r\tx0\tn\tx(n)\n"
      "3\t0.3\t998\t0.673871\n3\t0.3\t999\t0.659307\n"
      "3.33\t0.3\t998\t0.829635\n3.33\t0.3\t999\t0.470666\n"
      "3.66\t0.3\t998\t0.643306\n3.66\t0.3\t999\t0.839836\n"
      "4\t0.3\t998\t0.999696\n4\t0.3\t999\t0.00121747\n",
      result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.exit_status);
}

run_options measuring_memory(const std::string& line) {
  run_options options = with_arguments(line);
  options.stdout_path = "/dev/null";
#ifdef LOGISTIC_MAP_MEMORY_PROBE
  options.memory_probe = LOGISTIC_MAP_MEMORY_PROBE;
#endif
  return options;
}

// Ten million rows, about 270 MB of text, stream through a window of blocks:
// the peak is that of a table of a hundred rows, plus the window.
TEST(SweepMemory, StaysBoundedForALongTable) {
  if (measuring_memory("").memory_probe.empty()) GTEST_SKIP() << "no memory probe in this build";
  const process_result small = run_program("", measuring_memory("--steps 1 --to 2.8 --threads 4"));
  const process_result large =
      run_program("", measuring_memory("--steps 2000 --points 5000 --threads 4"));
  std::printf("peak RSS %ld KiB, of a table of 100 rows %ld KiB\n", large.max_rss_kib,
              small.max_rss_kib);
  EXPECT_EQ(0, large.exit_status);
  EXPECT_LT(large.max_rss_kib, small.max_rss_kib + 24 * 1024);
  if (const char* limit = std::getenv("LOGISTIC_MAP_PEAK_RSS_LIMIT_KIB")) {
    EXPECT_LT(large.max_rss_kib, std::atol(limit));
  }
}

// Threads beyond the processors add no blocks in flight: a thousand of them
// cost their stacks, less than 64 KiB each, beyond the blocks of as many
// threads as there are processors (they used to hold 256 MiB).
TEST(SweepMemory, GrowsLittleWithThreadsBeyondTheProcessors) {
  if (measuring_memory("").memory_probe.empty() ||
      std::getenv("LOGISTIC_MAP_PEAK_RSS_LIMIT_KIB") == nullptr) {
    GTEST_SKIP() << "the program's own memory is not measured in this build";
  }
  cpu_set_t set;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof set, &set));
  const std::string grid = "--steps 2000 --points 5000 --threads ";
  const process_result processors =
      run_program("", measuring_memory(grid + std::to_string(CPU_COUNT(&set))));
  const process_result many = run_program("", measuring_memory(grid + "1000"));
  std::printf("peak RSS on 1000 threads %ld KiB, on %d %ld KiB\n", many.max_rss_kib,
              CPU_COUNT(&set), processors.max_rss_kib);
  EXPECT_EQ(0, many.exit_status);
  EXPECT_LT(many.max_rss_kib, processors.max_rss_kib + 1000 * 64);
}

// The density matrix's cap, refused before it is allocated.
TEST(SweepMemory, OfTheDensityMatrixIsCapped) {
  const process_result result = run_program("", with_arguments("--density 10000x10000"));
  EXPECT_EQ("logistic-map-sweep: --density: more than 16777216 cells: 10000x10000\n", result.err);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(1, result.exit_status);
}

}  // namespace
