// The sweep's command line: what each option means, the two ways to give it,
// and the exact message for each option refused.
#include "sweep/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "options/option_error.h"
#include "support/test_support.h"

namespace {

std::optional<sweep_options> parse(const std::vector<std::string_view>& words) {
  return parse_sweep_options(words, 5);
}

TEST(SweepOptions, DefaultsAreThoseOfTheBifurcationDiagram) {
  const sweep_options o = *parse({});
  ASSERT_EQ(1201, o.grid.size());
  EXPECT_EQ("2.8", o.grid.text(0));
  EXPECT_EQ("4", o.grid.text(1200));
  EXPECT_EQ("0.3", o.x0_text);
  EXPECT_IDENTICAL(extended_from_text("0.3"), o.x0);
  EXPECT_EQ(1000, o.skip);
  EXPECT_EQ(100, o.points);
  EXPECT_EQ(5, o.threads);  // the processors, as the caller counted them
  EXPECT_EQ(1, o.shard.index);
  EXPECT_EQ(1, o.shard.count);
  EXPECT_FALSE(o.density);
}

// Each option's value after it or after "=", the last of repeated ones
// counting; leading zeros are decimal.
TEST(SweepOptions, TakeTheirValueAfterThemOrAfterAnEqualsSign) {
  for (const std::vector<std::string_view>& words :
       {std::vector<std::string_view>{"--from", "3", "--to", "3.5", "--steps", "011", "--x0",
                                      ".5e0", "--skip", "0", "--points", "7", "--threads", "3",
                                      "--shard", "2/4", "--density", "40x30"},
        std::vector<std::string_view>{"--from=3", "--to=3.5", "--steps=11", "--x0=.5e0", "--skip=0",
                                      "--points=9", "--points=7", "--threads=3", "--shard=2/4",
                                      "--density=40x30"}}) {
    const sweep_options o = *parse(words);
    ASSERT_EQ(11, o.grid.size());
    EXPECT_EQ("3.05", o.grid.text(1));
    EXPECT_EQ(".5e0", o.x0_text);  // as given, for the table
    EXPECT_IDENTICAL(extended_from_text("0.5"), o.x0);
    EXPECT_EQ(0, o.skip);
    EXPECT_EQ(7, o.points);
    EXPECT_EQ(3, o.threads);
    EXPECT_EQ(2, o.shard.index);
    EXPECT_EQ(4, o.shard.count);
    ASSERT_TRUE(o.density);
    EXPECT_EQ(40, o.density->columns);
    EXPECT_EQ(30, o.density->rows);
  }
}

// The new names and the old: --steps counts r as --r-count does, --r is
// the grid of one r, and the measures, digits and x window are taken.
TEST(SweepOptions, NameTheRCountAndTheOneR) {
  for (const char* count : {"--r-count", "--steps"}) {
    const sweep_options o = *parse({"--from", "3", "--to", "4", count, "5"});
    ASSERT_EQ(5, o.grid.size());
    EXPECT_EQ("3.25", o.grid.text(1));
  }
  const sweep_options one = *parse({"--r", "3.90", "--measure", "--digits", "21"});
  ASSERT_EQ(1, one.grid.size());
  EXPECT_EQ("3.9", one.grid.text(0));
  EXPECT_TRUE(one.measure);
  EXPECT_EQ(21, one.digits);
  const sweep_options window = *parse({"--density", "4x8", "--x-from=-.5", "--x-to", "0.5"});
  ASSERT_TRUE(window.window);
  EXPECT_EQ("-.5", window.window->from_text());
  EXPECT_EQ(std::optional<std::int32_t>(0), window.window->row(-0.5));
  EXPECT_EQ(std::optional<std::int32_t>(7), window.window->row(0.4999));
  EXPECT_EQ(std::nullopt, window.window->row(0.5));
  const sweep_options defaults = *parse({});
  EXPECT_FALSE(defaults.measure);
  EXPECT_EQ(0, defaults.digits);
  EXPECT_FALSE(defaults.window);
}

TEST(SweepOptions, TheLargestStepCountsPass) {
  const sweep_options o =
      *parse({"--skip", "9223372036854775806", "--points", "2", "--x0", "1e-99999"});
  EXPECT_EQ(9223372036854775806, o.skip);
  EXPECT_EQ(10000000000, parse({"--skip", "00010000000000"})->skip);
  EXPECT_IDENTICAL(extended_from_text("0.0"), o.x0);  // below the subnormals, not out of range
}

TEST(SweepOptions, TheLargestDensityMatrixPasses) {
  for (const std::string_view size : {"4096x4096", "10000x1677", "1677x10000"}) {
    EXPECT_TRUE(parse({"--density", size})->density) << size;
  }
}

TEST(SweepOptions, HelpEndsTheParseWhereverItIs) {
  for (const std::vector<std::string_view>& words : {std::vector<std::string_view>{"-h"},
                                                     {"--help"},
                                                     {"--steps", "0", "--help"},
                                                     {"--help", "--bogus"}}) {
    EXPECT_FALSE(parse(words));
  }
}

struct refused_case {
  std::vector<std::string_view> words;
  const char* message;
};

void PrintTo(const refused_case& c, std::ostream* os) {
  for (const std::string_view word : c.words) *os << word << ' ';
}

class SweepOptionsRefused : public testing::TestWithParam<refused_case> {};

TEST_P(SweepOptionsRefused, WithThisMessage) {
  const refused_case& c = GetParam();
  try {
    parse(c.words);
    ADD_FAILURE() << "accepted";
  } catch (const option_error& refused) {
    EXPECT_STREQ(c.message, refused.what());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepOptionsRefused,
    testing::Values(
        refused_case{{"--from", "abc"}, "--from: not a number: abc"},
        refused_case{{"--to", "4e0"}, "--to: not a number: 4e0"},
        refused_case{{"--from", "3..5"}, "--from: not a number: 3..5"},
        refused_case{{"--from", "."}, "--from: not a number: ."},
        refused_case{{"--to="}, "--to: not a number: "},
        refused_case{{"--steps", "0"}, "--steps: not from 1 to 2147483647: 0"},
        refused_case{{"--steps", "1.5"}, "--steps: not a number: 1.5"},
        refused_case{{"--steps", "+5"}, "--steps: not a number: +5"},
        refused_case{{"--steps", "2147483648"}, "--steps: not from 1 to 2147483647: 2147483648"},
        refused_case{{"--points", "0"}, "--points: not from 1 to 2147483647: 0"},
        refused_case{{"--skip", "-1"}, "--skip: not a number: -1"},
        refused_case{{"--skip", "9223372036854775808"},
                     "--skip: not from 0 to 9223372036854775807: 9223372036854775808"},
        refused_case{{"--skip", "99999999999999999999"},
                     "--skip: not from 0 to 9223372036854775807: 99999999999999999999"},
        refused_case{{"--points", "2147483648"}, "--points: not from 1 to 2147483647: 2147483648"},
        refused_case{{"--skip", "9223372036854775807", "--points", "2"},
                     "--skip, --points: step counts beyond 9223372036854775807"},
        refused_case{{"--x0", "abc"}, "--x0: not a number: abc"},
        refused_case{{"--x0", "0x10"}, "--x0: not a number: 0x10"},
        refused_case{{"--x0", " 0.3"}, "--x0: not a number:  0.3"},
        refused_case{{"--x0", "0.3 "}, "--x0: not a number: 0.3 "},
        refused_case{{"--x0", "1e"}, "--x0: not a number: 1e"},
        refused_case{{"--x0", ""}, "--x0: not a number: "},
        refused_case{{"--x0", "1e5000"}, "--x0: out of range: 1e5000"},
        refused_case{{"--x0", "-1e5000"}, "--x0: out of range: -1e5000"},
        refused_case{{"--from", "3", "--to", "2.9"}, "--to is below --from: 2.9 < 3"},
        refused_case{{"--from", "3", "--to", "4", "--r-count", "1"},
                     "--r-count 1 gives one value of r: --to must equal --from"},
        refused_case{{"--from", "3", "--to", "4", "--steps", "1"},
                     "--steps 1 gives one value of r: --to must equal --from"},
        refused_case{{"--r-count", "0"}, "--r-count: not from 1 to 2147483647: 0"},
        refused_case{{"--r-count", "5", "--steps", "5"}, "--r-count, --steps: not both"},
        refused_case{{"--r", "3.9", "--from", "3"}, "--r, --from: not both"},
        refused_case{{"--r", "3.9", "--to", "4"}, "--r, --to: not both"},
        refused_case{{"--r", "3.9", "--r-count", "2"}, "--r, --r-count: not both"},
        refused_case{{"--r", "3.9", "--steps", "1"}, "--r, --steps: not both"},
        refused_case{{"--r", "3.9e0"}, "--r: not a number: 3.9e0"},
        refused_case{{"--r", "1.234567890123456789012345678901234567891"}, "--r: too many digits"},
        refused_case{{"--digits", "0"}, "--digits: not from 1 to 21: 0"},
        refused_case{{"--digits", "22"}, "--digits: not from 1 to 21: 22"},
        refused_case{{"--digits", "six"}, "--digits: not a number: six"},
        refused_case{{"--measure", "--density", "4x4"}, "--measure, --density: not both"},
        refused_case{{"--measure=yes"}, "--measure: takes no value: yes"},
        refused_case{{"--digits", "9", "--density", "4x4"}, "--digits, --density: not both"},
        refused_case{{"--density", "4x4", "--x-from", "0.5", "--x-to", "0.5"},
                     "--x-to is not above --x-from: 0.5 <= 0.5"},
        refused_case{{"--density", "4x4", "--x-from", "0.5", "--x-to", "0.25"},
                     "--x-to is not above --x-from: 0.25 <= 0.5"},
        refused_case{{"--density", "4x4", "--x-from", "0", "--x-to", "1e0"},
                     "--x-to: not a number: 1e0"},
        refused_case{{"--density", "10x10000", "--x-from", "0.123456789012345", "--x-to", "1"},
                     "--x-from, --x-to: too many digits"},
        refused_case{{"--density", "4x4", "--x-from", "0.5"},
                     "--x-from, --x-to: the one needs the other"},
        refused_case{{"--x-from", "0", "--x-to", "0.5"}, "--x-from, --x-to: only with --density"},
        refused_case{
            {"--from", "1.2345678901234567890123456789012345", "--to", "4", "--steps", "10000"},
            "--from, --to: too many digits"},
        refused_case{
            {"--from", "-9999999999999999999999999999999999999.9", "--to", "0", "--steps", "3"},
            "--from, --to: too many digits"},
        refused_case{{"--threads", "0"}, "--threads: not from 1 to 2147483647: 0"},
        refused_case{{"--threads", "many"}, "--threads: not a number: many"},
        refused_case{{"--shard", "4/3"}, "--shard: not I/N with 1 <= I <= N: 4/3"},
        refused_case{{"--shard", "0/3"}, "--shard: not I/N with 1 <= I <= N: 0/3"},
        refused_case{{"--shard", "1/0"}, "--shard: not I/N with 1 <= I <= N: 1/0"},
        refused_case{{"--shard", "1-3"}, "--shard: not I/N with 1 <= I <= N: 1-3"},
        refused_case{{"--shard", "1/2/3"}, "--shard: not I/N with 1 <= I <= N: 1/2/3"},
        refused_case{{"--shard", "1/99999999999"},
                     "--shard: not I/N with 1 <= I <= N: 1/99999999999"},
        refused_case{{"--density", "0x5"},
                     "--density: not COLUMNSxROWS, each from 1 to 10000: 0x5"},
        refused_case{{"--density", "10001x5"},
                     "--density: not COLUMNSxROWS, each from 1 to 10000: 10001x5"},
        // 8 bytes a cell: 10000 by 10000 would hold 800 MB.
        refused_case{{"--density", "10000x10000"},
                     "--density: more than 16777216 cells: 10000x10000"},
        refused_case{{"--density", "4097x4096"}, "--density: more than 16777216 cells: 4097x4096"},
        refused_case{{"--density", "1200*800"},
                     "--density: not COLUMNSxROWS, each from 1 to 10000: 1200*800"},
        refused_case{{"--density", "5x"}, "--density: not COLUMNSxROWS, each from 1 to 10000: 5x"},
        refused_case{{"--colour", "red"}, "unknown option: --colour"},
        refused_case{{"--colour=red"}, "unknown option: --colour"},
        refused_case{{"3.5"}, "unknown option: 3.5"},
        refused_case{{"-t", "2"}, "unknown option: -t"},
        refused_case{{"--steps"}, "--steps: missing argument"},
        refused_case{{"--from"}, "--from: missing argument"},
        // The first refused in the order of the checks, whatever the order given.
        refused_case{{"--threads", "0", "--steps", "0"}, "--steps: not from 1 to 2147483647: 0"},
        refused_case{{"--bogus", "--help"}, "unknown option: --bogus"}));

}  // namespace
