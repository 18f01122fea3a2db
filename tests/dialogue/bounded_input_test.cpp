// The program reads a number of any length in one pass, in memory that does
// not grow with it.  Each input here is generated chunk by chunk into the
// pipe, so it never exists in memory as a whole, on either side.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/process_runner.h"

namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

#ifdef LOGISTIC_MAP_TESTS_EMULATED
// An emulator takes several times as long a byte and measures no memory:
// there the long runs check only the digits after them, and 32 MiB does that
// as 256 MiB does.  A count that wrapped between the two would be one of 26
// to 28 bits; the counts that differ between targets are of 32 or 64 bits,
// which neither length reaches.
constexpr std::size_t long_run = 32 * mib;
#else
constexpr std::size_t long_run = 256 * mib;
#endif

// The exact decimal value of the point halfway between the extended value
// nearest to 3.9 (whose significand is even) and the next one above it.
constexpr const char* halfway_above_3_9 =
    "3.900000000000000000195156391047390798121341504156589508056640625";

// What "3.9 0.5 100" and its neighbour one unit in the last place above
// print: the two roundings of the halfway point differ in every digit.
constexpr const char* result_for_3_9 = "x100 = 0.475582\n";
constexpr const char* result_one_above_3_9 = "x100 = 0.973872\n";

struct bounded_case {
  const char* name;
  std::string head;
  std::string filler;
  std::size_t filler_bytes;
  std::string tail;
  std::string result_line;
  std::string err;
};

const bounded_case cases[] = {
    // The long run of zeros must not hide the non-zero digit after them...
    {"DigitsPastAHalfwayPoint", halfway_above_3_9, "0", long_run, "1 0.5 100",
     result_one_above_3_9, ""},
    // ...and must not count as one: an exact tie rounds to even.
    {"DigitsOfAnExactTie", halfway_above_3_9, "0", long_run, " 0.5 100", result_for_3_9, ""},
    {"WhiteSpaceBeforeR", "", " \t\n\v\f\r", long_run, "3.9 0.5 100", result_for_3_9, ""},
    // 39e-00...01 with ten million exponent digits is 3.9.
    {"LongExponent", "39e-", "0", 10'000'000 - 1, "1 0.5 100", result_for_3_9, ""},
    {"LongExponentUnderflows", "1e-", "9", 10'000'000, " 0.5 1", "x1 = 0\n", ""},
    {"LongExponentOverflows", "1e", "9", 10'000'000, " 0.5 1", "x0 = nan\n",
     "logistic-map: r: out of range\n"},
};

// The kernel's peak resident memory of the program may not pass this bound
// when it is given: it is set for the plain native build, where the figure
// is the program's own and not that of a sanitizer runtime or an emulator.
long peak_rss_limit_kib() {
  const char* limit = std::getenv("LOGISTIC_MAP_PEAK_RSS_LIMIT_KIB");
  return limit != nullptr ? std::atol(limit) : 0;
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const bounded_case& c, std::ostream* os) { *os << c.name; }

run_options measuring_memory() {
  run_options options;
#ifdef LOGISTIC_MAP_MEMORY_PROBE
  options.memory_probe = LOGISTIC_MAP_MEMORY_PROBE;
#endif
  return options;
}

class BoundedInput : public testing::TestWithParam<bounded_case> {
 protected:
  void SetUp() override {
    if (measuring_memory().memory_probe.empty()) {
      std::printf("no memory probe in this build: the program's memory is not measured\n");
    }
  }
  // The peak of a short dialogue: what the program needs with no input to speak of.
  static long baseline_rss_kib() {
    static const long baseline = run_program("3.9 0.5 100", measuring_memory()).max_rss_kib;
    return baseline;
  }
};

TEST_P(BoundedInput, ReadsInOnePassInBoundedMemory) {
  const bounded_case& c = GetParam();
  repeating_feeder feeder(c.head, c.filler, c.filler_bytes, c.tail);
  const auto start = std::chrono::steady_clock::now();
  const process_result result = run_program_fed(feeder, measuring_memory());
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("%s: %zu bytes in %.2f s, peak RSS %ld KiB (short dialogue %ld KiB)\n", c.name,
              c.head.size() + c.filler_bytes + c.tail.size(), seconds.count(), result.max_rss_kib,
              baseline_rss_kib());

  EXPECT_EQ("r = x0 = n = " + c.result_line, result.out);
  EXPECT_EQ(c.err, result.err);
  EXPECT_EQ(c.err.empty() ? 0 : 1, result.exit_status);
  if (measuring_memory().memory_probe.empty()) return;
  // Memory that grew with the input would show as hundreds of MiB here.
  EXPECT_LT(result.max_rss_kib, baseline_rss_kib() + 1024);
  if (const long limit = peak_rss_limit_kib(); limit > 0) {
    EXPECT_LT(result.max_rss_kib, limit);
  }
}

INSTANTIATE_TEST_SUITE_P(, BoundedInput, testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
