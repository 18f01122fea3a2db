// The locator in process: the kneading words and their counts, the closed
// forms, the order of the windows, the refusals, and the rows' bytes, which
// every platform and format must print alike.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "locate/cascade.h"
#include "locate/entropy.h"
#include "locate/kneading.h"
#include "locate/options.h"
#include "locate/orbit_enclosure.h"
#include "locate/real_arithmetic.h"
#include "locate/stop_request.h"
#include "locate/superstable.h"
#include "locate/windows.h"
#include "options/option_error.h"
#include "support/test_support.h"
#include "text/significant_text.h"

namespace {

// Primitive necklaces of n beads in two colours, up to exchanging the
// colours: (1 / 2n) sum over odd d | n of mu(d) 2^(n/d), the count of the
// superstable parameters of period n, found independently of the words.
int mobius(int n) {
  int sign = 1;
  for (int p = 2; p * p <= n; ++p) {
    if (n % p != 0) continue;
    n /= p;
    if (n % p == 0) return 0;
    sign = -sign;
  }
  return n > 1 ? -sign : sign;
}

long necklace_count(int n) {
  long sum = 0;
  for (int d = 1; d <= n; d += 2) {
    if (n % d == 0) sum += mobius(d) * (1L << (n / d));
  }
  return sum / (2L * n);
}

TEST(KneadingWords, CountPerPeriodIsTheNecklaceCount) {
  for (int period = 1; period <= longest_window_period; ++period) {
    EXPECT_EQ(static_cast<long>(superstable_words(period).size()), necklace_count(period))
        << "period " << period;
  }
}

TEST(KneadingWords, ShortPeriodsInIncreasingR) {
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {1, {""}},
      {2, {"R"}},
      {3, {"RL"}},
      {4, {"RLR", "RLL"}},
      {5, {"RLRR", "RLLR", "RLLL"}},
      {6, {"RLRRR", "RLLRL", "RLLRR", "RLLLR", "RLLLL"}},
  };
  for (const auto& [period, words] : cases) EXPECT_EQ(superstable_words(period), words);
}

TEST(KneadingWords, DoublingAndItsInverse) {
  EXPECT_EQ(doubled_word(""), "R");
  EXPECT_EQ(doubled_word("R"), "RLR");
  EXPECT_EQ(doubled_word("RLR"), "RLRRRLR");
  EXPECT_EQ(doubled_word("RL"), "RLLRL");
  EXPECT_EQ(halved_word("RLLRL"), "RL");
  EXPECT_EQ(halved_word("RLRRRLR"), "RLR");
  EXPECT_EQ(halved_word("RLLRR"), std::nullopt);
  EXPECT_EQ(halved_word("RLL"), std::nullopt);
}

TEST(KneadingWords, OrderReversesAfterAnOddNumberOfR) {
  struct order_case {
    std::string_view s, t;
    int side;
  };
  for (const order_case c : {order_case{"L", "R", -1},
                             {"C", "R", -1},
                             {"L", "C", -1},
                             {"RL", "RR", 1},
                             {"RLL", "RLR", 1},
                             {"RRL", "RRR", -1},
                             {"RLC", "RLR", 1},
                             {"RL", "RLR", 0}}) {
    EXPECT_EQ(compare_itineraries(c.s, c.t), c.side) << c.s << " " << c.t;
    EXPECT_EQ(compare_itineraries(c.t, c.s), -c.side) << c.t << " " << c.s;
  }
}

// The decimal expansion rounded half up to the printed value's digits
// (with its trailing zeros), for a value in [1, 10): what the printed
// text must be when every digit is right.
std::string rounded_like(std::string_view exact, std::string_view printed) {
  std::string digits;
  for (const char c : exact) {
    if (c >= '0' && c <= '9') digits += c;
  }
  std::size_t shown = 0;
  for (const char c : printed) shown += c >= '0' && c <= '9';
  const bool up = digits.size() > shown && digits[shown] >= '5';
  digits.resize(shown, '0');
  for (std::size_t k = shown; up && k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      break;
    }
    digits[k] = '0';
  }
  std::string text = digits.substr(0, 1);
  if (shown > 1) text.append(".").append(digits, 1);
  return text;
}

// Column `column` of the row that starts with `first`.
std::string field(const std::string& table, std::string_view first, int column) {
  std::string start("\n");
  start.append(first).append("\t");
  const std::size_t at = table.find(start);
  EXPECT_NE(at, std::string::npos) << first;
  std::string row = table.substr(at + 1, table.find('\n', at + 1) - at - 1);
  for (int k = 0; k < column; ++k) row = row.substr(row.find('\t') + 1);
  return row.substr(0, row.find('\t'));
}

TEST(LocatedValues, ClosedFormsToEveryPrintedDigit) {
  const std::string cascade = cascade_table(locate_cascade(2), most_significant_digits);
  const std::string threes =
      window_table(locate_windows(3, extended_from_text("1"), extended_from_text("4")), 3,
                   most_significant_digits);
  struct closed_form {
    std::string printed;
    std::string_view exact;
  };
  for (const closed_form& c : {
           closed_form{field(cascade, "0", 3), "2"},
           {field(cascade, "1", 2), "3"},
           {field(cascade, "1", 3), "3.2360679774997896964091736687312762"},  // 1 + sqrt 5
           {field(cascade, "2", 2), "3.4494897427831780981972840747058914"},  // 1 + sqrt 6
           {field(threes, "3", 2), "3.8284271247461900976033774484193962"},   // 1 + sqrt 8
           // M_1, where f^3(1/2) is the fixed point: r^3 - 2r^2 - 4r - 8 = 0
           {field(cascade, "1", 6), "3.6785735104283222651037051293065732"},
       }) {
    EXPECT_GE(c.printed.size(), 18u) << c.printed;
    EXPECT_EQ(c.printed, rounded_like(c.exact, c.printed));
  }
}

TEST(LocatedValues, WindowsOfAPeriodAreDisjointAndTheirWordsInOrder) {
  for (const int period : {7, 10}) {
    const auto rows = locate_windows(period, extended_from_text("1"), extended_from_text("4"));
    const auto words = superstable_words(period);
    ASSERT_EQ(rows.size(), words.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].word, words[k]);
      EXPECT_TRUE(less(rows[k].onset.high, rows[k].superstable.low)) << rows[k].word;
      EXPECT_TRUE(less(rows[k].superstable.high, rows[k].doubling.low)) << rows[k].word;
      if (k > 0) {
        EXPECT_TRUE(less(rows[k - 1].doubling.high, rows[k].onset.low)) << rows[k].word;
      }
    }
  }
}

TEST(LocatedValues, RangeKeepsTheWindowsWhoseSuperstableRLiesInIt) {
  const auto rows = locate_windows(5, extended_from_text("3.8"), extended_from_text("3.99"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].word, "RLLR");
  EXPECT_TRUE(locate_windows(5, extended_from_text("3.75"), extended_from_text("3.9")).empty());
}

// Bounds a fraction of a unit in the last place from the period-3 window's
// superstable r, 3.83187405528331556841036...: its enclosure holds the bound,
// and the window is kept only on the bound's right side.
TEST(LocatedValues, RangeBoundsWithinTheEnclosureAreDecidedExactly) {
  struct range_case {
    std::string_view from, to;
    bool kept;
  };
  for (const range_case& c : {
           range_case{"3.831874055283315568540617", "4", false},  // 0.6 units above R
           {"1", "3.831874055283315568323776", false},            // 0.4 units below R
           {"3.831874055283315568323776", "4", true},
           {"1", "3.831874055283315568540617", true},
           {"3.831874055283315568323776", "3.831874055283315568540617", true},
       }) {
    const auto rows = locate_windows(3, extended_from_text(c.from), extended_from_text(c.to));
    EXPECT_EQ(rows.size(), c.kept ? 1u : 0u) << c.from << " " << c.to;
  }
}

// The entropy where it is known: 0 through the cascade, ln((1 + sqrt 5)/2)
// through the period-3 window from its fold to its crisis (3.8284 to
// 3.8568), ln 2 at r = 4; each printed digit the exact value's.
TEST(Entropy, KnownValuesToEveryPrintedDigit) {
  constexpr std::string_view golden = "0.48121182505960344749775891342436842313518";
  constexpr std::string_view ln2 = "0.69314718055994530941723212145817656807550";
  struct entropy_case {
    std::string r;
    std::string_view exact;  // empty for 0
    std::size_t least_digits;
  };
  for (const entropy_case& c : {
           entropy_case{"0.5", "", 1},
           {"1", "", 1},
           {"2", "", 1},
           {"2.9", "", 1},
           {"3.236", "", 1},
           {"3.5", "", 1},
           {"3.5699", "", 1},
           {"3.56994", "", 1},
           {"3.8285", golden, 12},
           {"3.8318", golden, 12},
           {"3.845", golden, 12},
           {"3.8567", golden, 12},
           {"4", ln2, 15},
       }) {
    const std::string printed =
        shared_digits(topological_entropy(extended_from_text(c.r)), most_significant_digits);
    if (c.exact.empty()) {
      EXPECT_EQ(printed, "0") << c.r;
      continue;
    }
    EXPECT_GE(printed.size(), c.least_digits + 2) << c.r << ": " << printed;
    EXPECT_EQ(printed, rounded_like(c.exact, printed)) << c.r;
  }
}

// At the k-th merging the entropy is ln 2 / 2^k: the entropy grows with r,
// so the bounds at the ends of the merging's bracket hold it between them,
// and both are near it.
TEST(Entropy, HalvesAtEachMerging) {
  const std::vector<cascade_row> rows = locate_cascade(4);
  const std::vector<std::string_view> halves = {
      "0.34657359027997265470861606072908828403775",    // ln 2 / 2
      "0.17328679513998632735430803036454414201887",    // ln 2 / 4
      "0.086643397569993163677154015182272071009437",   // ln 2 / 8
      "0.043321698784996581838577007591136035504719"};  // ln 2 / 16
  const extended_real near = extended_from_text("1e-6");
  for (std::size_t k = 1; k <= 4; ++k) {
    const extended_real exact = extended_from_text(halves[k - 1]);
    const enclosure below = topological_entropy(rows[k].merging->low);
    const enclosure above = topological_entropy(rows[k].merging->high);
    EXPECT_TRUE(less(below.low, exact)) << k;
    EXPECT_TRUE(less(exact, above.high)) << k;
    EXPECT_TRUE(less(absolute(below.high - exact), near)) << k;
    EXPECT_TRUE(less(absolute(above.low - exact), near)) << k;
  }
}

// h(3.75) = 0.4180378902632971..., from the same kneading determinant
// computed apart at 200 digits.
TEST(Entropy, TableOfAGrid) {
  const auto options = parse_locate_options(std::vector<std::string_view>{
      "--entropy", "--from", "3.5", "--to", "4", "--r-count", "3", "--digits", "6"});
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(entropy_table(locate_entropy(options->r_texts), options->digits),
            "# r\tentropy\n3.5\t0\n3.75\t0.418038\n4\t0.693147\n");
}

// The same bytes on every platform and in both formats.
TEST(LocatedTables, BytesOfTheCascadeAndOfAPeriod) {
  EXPECT_EQ(
      cascade_table(locate_cascade(5), most_significant_digits),
      "# k\tperiod\tonset\tsuperstable\tdelta\talpha\tmerging\n"
      "0\t1\t1\t2.000000000000000000\t-\t-\t-\n"
      "1\t2\t3.00000000000000000\t3.236067977499789696\t-\t-\t3.678573510428322265\n"
      "2\t4\t3.449489742783178098\t3.498561699327701520\t4.70894301354050\t-2.654744816835618"
      "\t3.592572184106978649\n"
      "3\t8\t3.54409035955192285\t3.554640862768824865\t4.68077099801070\t-2.531837659337510"
      "\t3.574804938759207851\n"
      "4\t16\t3.564407266095432598\t3.566667379856268514\t4.66295961111410\t-2.508718199034651"
      "\t3.570985940341614805\n"
      "5\t32\t3.568759419543826431\t3.569243531637110338\t4.66840392591840\t-2.5041127891950"
      "\t3.570168472496375706\n"
      "# delta 5 (extrapolated, error 0.07)\n"
      "# alpha -2.50 (extrapolated, error 0.0008)\n"
      "# r_infinity 3.5687 3.5702 (bounds)\n"
      "# r_infinity 3.570 (extrapolated, error 1e-05)\n");
  const auto sixes = locate_windows(6, extended_from_text("1"), extended_from_text("4"));
  EXPECT_EQ(window_table(sixes, 6, 12),
            "# period\tborn\tonset\tsuperstable\tdoubling\tword\tend\n"
            "6\tfold\t3.62655316169\t3.62755752952\t3.63038870001\tRLRRR\t3.63484316956\n"
            "6\tdoubling\t3.84149900754\t3.84456879219\t3.84761066118\tRLLRL\t3.85112837380\n"
            "6\tfold\t3.93751641898\t3.93753644475\t3.93759646669\tRLLRR\t3.93769642146\n"
            "6\tfold\t3.97776044094\t3.97776642227\t3.97778435074\tRLLLR\t3.97781422073\n"
            "6\tfold\t3.99758252390\t3.99758311825\t3.99758490013\tRLLLL\t3.99758786948\n");
}

// Each of the locator's long loops looks at the request: with it set, each
// of these ends in locate_stopped rather than run its seconds (the cascade's
// rows, the windows) or a stretch of steps longer than the one between two
// looks (the orbits, the bisection on the itinerary of 1/2).
TEST(StopRequest, EachLongLoopEndsOnceItIsSet) {
  std::string deep_word;
  for (int k = 0; k < 13; ++k) deep_word = doubled_word(deep_word);  // period 8192
  const extended_real r = extended_from_text("3.9");
  const extended_real x = extended_from_text("0.5");
  const std::vector<std::pair<std::string_view, std::function<void()>>> loops = {
      {"cascade", [] { locate_cascade(deepest_cascade_row); }},
      {"windows", [] { locate_windows(16, real_of(1), real_of(4)); }},
      {"enclosed orbit",
       [&] { enclose_orbit(exact_ball(r), exact_ball(x), steps_between_stop_checks); }},
      {"orbit's derivatives", [&] { orbit_jet_at(r, x, steps_between_stop_checks); }},
      {"superstable r", [&] { superstable_point(deep_word); }},
  };
  const std::atomic<bool> requested{true};
  const stop_request_scope scope(requested);
  for (const auto& [name, loop] : loops) EXPECT_THROW(loop(), locate_stopped) << name;
}

// A request that is not set changes nothing, and one that is set is no
// longer looked at once its scope has ended.
TEST(StopRequest, RowsAreTheSameUnsetAndAfterTheScope) {
  const std::string rows = cascade_table(locate_cascade(6), most_significant_digits);
  {
    const std::atomic<bool> unset{false};
    const stop_request_scope scope(unset);
    EXPECT_EQ(cascade_table(locate_cascade(6), most_significant_digits), rows);
  }
  {
    const std::atomic<bool> set{true};
    const stop_request_scope scope(set);
    EXPECT_THROW(locate_cascade(1), locate_stopped);
  }
  EXPECT_EQ(cascade_table(locate_cascade(6), most_significant_digits), rows);
}

struct refusal_case {
  std::vector<std::string_view> arguments;
  std::string_view message;
};

TEST(LocateOptions, RefusedBeforeAnyWork) {
  const std::vector<refusal_case> cases = {
      {{"--cascade", "-1"}, "--cascade: not a number: -1"},
      {{"--cascade", "0x"}, "--cascade: not a number: 0x"},
      {{"--cascade", ""}, "--cascade: not a number: "},
      {{"--cascade", "21"}, "--cascade: not from 0 to 20: 21"},
      {{"--period", "0"}, "--period: not from 1 to 16: 0"},
      {{"--period", "99999"}, "--period: not from 1 to 16: 99999"},
      {{"--period", "99999999999999999999999"},
       "--period: not from 1 to 16: 99999999999999999999999"},
      {{"--period", "5", "--from", "3.9", "--to", "3.8"}, "--to is below --from: 3.8 < 3.9"},
      {{"--period", "5", "--from", "3.9x"}, "--from: not a number: 3.9x"},
      {{"--period", "5", "--to", " 3"}, "--to: not a number:  3"},
      {{"--period", "3", "--from", "\n3.8"}, "--from: not a number: \n3.8"},
      {{"--period", "5", "--to", "1e99999"}, "--to: out of range: 1e99999"},
      {{"--cascade", "3", "--from", "3"}, "--from, --to: only with --period"},
      {{"--cascade", "3", "--period", "3"}, "--cascade, --period: not both"},
      {{"--entropy", "--period", "3"}, "--cascade, --period, --entropy: one only"},
      {{"--entropy"}, "--entropy: --r or --r-count is needed"},
      {{"--entropy=1", "--r", "3"}, "--entropy: takes no value: 1"},
      {{"--entropy", "--r", "3", "--r-count", "4"}, "--r: not with --r-count, --from or --to"},
      {{"--entropy", "--r", "4.5"}, "--r: not from 0 to 4: 4.5"},
      {{"--entropy", "--r-count", "3", "--to", "5"}, "--from, --to: not from 0 to 4: 5"},
      {{"--entropy", "--r-count", "0"}, "--r-count: not from 1 to 1000000: 0"},
      {{"--period", "3", "--r", "3"}, "--r, --r-count: only with --entropy"},
      {{"--digits", "5"}, "--cascade or --period: one is needed"},
      {{}, "--cascade or --period: one is needed"},
      {{"--cascade", "3", "--digits", "0"}, "--digits: not from 1 to 21: 0"},
      {{"--cascade", "3", "--digits", "22"}, "--digits: not from 1 to 21: 22"},
      {{"--cascade"}, "--cascade: missing argument"},
      {{"--bogus"}, "unknown option: --bogus"},
      {{"--period=3", "-x"}, "unknown option: -x"},
  };
  for (const refusal_case& c : cases) {
    try {
      parse_locate_options(c.arguments);
      ADD_FAILURE() << "taken: " << c.message;
    } catch (const option_error& refused) {
      EXPECT_EQ(std::string(refused.what()), c.message);
    }
  }
}

TEST(LocateOptions, TakenInEitherSpelling) {
  const std::vector<std::string_view> cascade = {"--cascade=13", "--digits", "17"};
  const auto options = parse_locate_options(cascade);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->cascade, 13);
  EXPECT_EQ(options->digits, 17);
  const std::vector<std::string_view> windows = {"--period", "12", "--from=3.9", "--to", "4"};
  const auto period = parse_locate_options(windows);
  ASSERT_TRUE(period.has_value());
  EXPECT_EQ(period->period, 12);
  EXPECT_IDENTICAL(extended_from_text("3.9"), period->from);
  EXPECT_IDENTICAL(extended_from_text("4"), period->to);
  // One bound beyond the other's default is an empty range, not a refusal
  // of the bound the user never gave.
  const std::vector<std::string_view> beyond = {"--period", "2", "--from", "4.5"};
  const auto empty = parse_locate_options(beyond);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(locate_windows(2, empty->from, empty->to).empty());
  const std::vector<std::string_view> help = {"--period", "3", "--help"};
  EXPECT_FALSE(parse_locate_options(help).has_value());
}

}  // namespace
