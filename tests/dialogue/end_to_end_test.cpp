// The built program, run through pipes: every byte of standard output and
// standard error, and the exit status, for whole dialogues.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "support/process_runner.h"

namespace {

// Every run writes all three prompts, flushed, before its result line; with
// the input already in the pipe they end up back to back on one line.
constexpr std::string_view prompts = "r = x0 = n = ";

struct dialogue_case {
  const char* name;
  std::string_view input;
  std::string_view result_line;  // what follows the prompts on standard output
  std::string_view err;
  int exit_status;
};

void PrintTo(const dialogue_case& c, std::ostream* os) { *os << c.name; }

std::string case_name(const testing::TestParamInfo<dialogue_case>& info) { return info.param.name; }

// The cases end their lines with "\n"; the program ends them as its platform
// does (CR LF on Windows, where standard output and error are text streams).
std::string with_program_end_of_line(std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') {
      lines += program_end_of_line();
    } else {
      lines += c;
    }
  }
  return lines;
}

void expect_dialogue(const dialogue_case& c, const process_result& result) {
  EXPECT_EQ(with_program_end_of_line(std::string(prompts) + std::string(c.result_line)),
            result.out);
  EXPECT_EQ(with_program_end_of_line(c.err), result.err);
  EXPECT_EQ(c.exit_status, result.exit_status);
  EXPECT_EQ(0, result.signal);
}

class Dialogue : public testing::TestWithParam<dialogue_case> {};

TEST_P(Dialogue, WritesExactlyThis) { expect_dialogue(GetParam(), run_program(GetParam().input)); }

// Good input: status 0 and nothing on standard error.
const dialogue_case good_input[] = {
    {"all_at_once", "2.5 0.5 3", "x3 = 0.606537\n", "", 0},
    {"one_value_per_line", "2.5\n0.5\n3\n", "x3 = 0.606537\n", "", 0},
    {"tabs_and_blank_lines", "\t2.5\n\n  0.5\t\t3\n", "x3 = 0.606537\n", "", 0},
    // As a Windows editor writes lines; a text stream there reads each CR LF as LF.
    {"crlf_line_breaks", "2.5\r\n0.5\r\n3\r\n", "x3 = 0.606537\n", "", 0},
    {"signs_and_exponents", "+25e-1 +.5E0 +3", "x3 = 0.606537\n", "", 0},
    // Chaotic: only exact 80-bit arithmetic in the order (r*x)*(1-x) gives these digits.
    {"chaotic_100_steps", "3.9 0.5 100", "x100 = 0.475582\n", "", 0},
    {"no_step_prints_x0_as_read", "3.9 0.25 0", "x0 = 0.25\n", "", 0},
    {"negative_n_prints_x0_as_read", "3.9 0.25 -2", "x-2 = 0.25\n", "", 0},
    {"most_negative_n", "3.9 0.25 -2147483648", "x-2147483648 = 0.25\n", "", 0},
    {"leading_zeros_are_decimal", "2.5 0.5 003", "x3 = 0.606537\n", "", 0},
    // r = 4, x0 = 2 grows past binary64 while it is still finite in 80 bits.
    {"r4_x0_2_step_3", "4 2 3", "x3 = -332928\n", "", 0},
    {"r4_x0_2_step_4", "4 2 4", "x4 = -4.43366e+11\n", "", 0},
    {"r4_x0_2_step_8", "4 2 8", "x8 = -2.39382e+195\n", "", 0},
    {"r4_x0_2_step_9_beyond_binary64", "4 2 9", "x9 = -inf\n", "", 0},
    {"r4_x0_2_step_20_past_overflow", "4 2 20", "x20 = -inf\n", "", 0},
    {"r0_gives_zero", "0 0.5 1", "x1 = 0\n", "", 0},
    // The value text follows %g with six significant digits.
    {"g_fixed_small", "1 0.0001 0", "x0 = 0.0001\n", "", 0},
    {"g_scientific_small", "1 0.00001 0", "x0 = 1e-05\n", "", 0},
    {"g_rounds_to_six_digits", "1 123456.7 0", "x0 = 123457\n", "", 0},
    {"g_scientific_large", "1 1234567 0", "x0 = 1.23457e+06\n", "", 0},
    {"g_rounds_up_to_one", "1 0.9999996 0", "x0 = 1\n", "", 0},
    {"g_rounding_raises_exponent", "1 999999.7 0", "x0 = 1e+06\n", "", 0},
    {"g_three_exponent_digits", "1 1e-300 0", "x0 = 1e-300\n", "", 0},
    {"g_below_binary64_is_zero", "1 1e-400 0", "x0 = 0\n", "", 0},
    {"negative_zero", "1 -0 0", "x0 = -0\n", "", 0},
    // What follows the three numbers is never read.
    {"text_after_the_numbers", "2.5 0.5 3 and more\n", "x3 = 0.606537\n", "", 0},
    {"fraction_for_n_is_cut", "2.5 0.5 3.5", "x3 = 0.606537\n", "", 0},
    {"exponent_for_n_is_cut", "2.5 0.5 3e2", "x3 = 0.606537\n", "", 0},
};
INSTANTIATE_TEST_SUITE_P(GoodInput, Dialogue, testing::ValuesIn(good_input), case_name);

// A failed read: one message for the first failure, the later reads skipped
// (an unread r or x0 is NaN, an unread n is 0), the result line still
// written, status 1.  Where a skipped read would have found a number, the
// result line shows that it was not taken.
const dialogue_case bad_input[] = {
    {"r_not_a_number", "abc 0.5 3", "x0 = nan\n", "logistic-map: r: not a number\n", 1},
    {"r_incomplete", "- 0.5 3", "x0 = nan\n", "logistic-map: r: not a number\n", 1},
    {"r_inf_is_not_a_number", "inf 0.5 3", "x0 = nan\n", "logistic-map: r: not a number\n", 1},
    {"r_out_of_range", "1e5000 0.5 3", "x0 = nan\n", "logistic-map: r: out of range\n", 1},
    {"r_end_of_empty_input", "", "x0 = nan\n", "logistic-map: r: end of input\n", 1},
    {"r_end_of_blank_input", " \n\t\n", "x0 = nan\n", "logistic-map: r: end of input\n", 1},
    {"x0_not_a_number", "2.5 abc 3", "x0 = nan\n", "logistic-map: x0: not a number\n", 1},
    {"x0_stops_at_a_letter", "2.5abc 0.5 3", "x0 = nan\n", "logistic-map: x0: not a number\n", 1},
    {"x0_after_hex_prefix", "0x10 0.5 3", "x0 = nan\n", "logistic-map: x0: not a number\n", 1},
    {"x0_incomplete_exponent", "2.5 1e 3", "x0 = nan\n", "logistic-map: x0: not a number\n", 1},
    {"x0_out_of_range", "2.5 -1e5000 3", "x0 = nan\n", "logistic-map: x0: out of range\n", 1},
    {"x0_end_of_input", "2.5\n", "x0 = nan\n", "logistic-map: x0: end of input\n", 1},
    {"n_not_a_number", "2.5 0.5 abc", "x0 = 0.5\n", "logistic-map: n: not a number\n", 1},
    {"n_fraction_without_digits", "2.5 0.5 .5", "x0 = 0.5\n", "logistic-map: n: not a number\n", 1},
    {"n_above_int32", "2.5 0.5 2147483648", "x0 = 0.5\n", "logistic-map: n: out of range\n", 1},
    {"n_below_int32", "2.5 0.5 -2147483649", "x0 = 0.5\n", "logistic-map: n: out of range\n", 1},
    {"n_end_of_input", "2.5 0.5\n", "x0 = 0.5\n", "logistic-map: n: end of input\n", 1},
};
INSTANTIATE_TEST_SUITE_P(BadInput, Dialogue, testing::ValuesIn(bad_input), case_name);

TEST(EndToEnd, IgnoresCommandLineArguments) {
  run_options options;
  options.arguments = {"--help", "-n", "5", "x"};
  expect_dialogue(good_input[0], run_program(good_input[0].input, options));
}

TEST(EndToEnd, ReportsAFailedWrite) {
  run_options options;
  options.stdout_path = "/dev/full";
  const process_result result = run_program("2.5 0.5 3", options);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(with_program_end_of_line("logistic-map: write error: No space left on device\n"),
            result.err);
  EXPECT_EQ(1, result.exit_status);
  EXPECT_EQ(0, result.signal);
}

}  // namespace
