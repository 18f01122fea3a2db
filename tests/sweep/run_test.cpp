// The sweep against the program itself: every row is what the dialogue
// prints for its r, x0 and n; the bytes do not depend on the threads; shards
// are the whole, split; a write error stops the sweep.
#include "sweep/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dialogue/dialogue.h"
#include "sweep/rows.h"
#include "sweep/test_support.h"
#include "text/char_source.h"

namespace {

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// What the program's dialogue writes for each "r x0 n" input, all in one
// file, one line each: "r = x0 = n = x<n> = <value>".
std::vector<std::string> dialogue_lines(const std::vector<std::string>& inputs) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
  if (!out) {
    ADD_FAILURE() << "no temporary file: " << std::strerror(errno);
    return {};
  }
  for (const std::string& input : inputs) {
    string_source in(input);
    EXPECT_EQ(0, run_dialogue(in, out.get(), stderr)) << input;
  }
  std::rewind(out.get());
  std::string text;
  for (int c; (c = std::getc(out.get())) != EOF;) text += static_cast<char>(c);
  return lines_of(text);
}

struct rows_case {
  const char* regime;
  const char* options;
};

void PrintTo(const rows_case& c, std::ostream* os) { *os << c.regime << ": " << c.options; }

class SweepRows : public testing::TestWithParam<rows_case> {};

// The table has a row for each r of the grid in order and each n in order,
// and each row's value is the dialogue's for that r, x0 and n.
TEST_P(SweepRows, AreTheDialoguesOwnResults) {
  const std::string line = GetParam().options + std::string(" --threads 3");
  const sweep_options options = options_of(line);
  const std::vector<std::string> rows = lines_of(sweep_output(line));
  ASSERT_EQ(
      1 + static_cast<std::size_t>(options.grid.size()) * static_cast<std::size_t>(options.points),
      rows.size());
  EXPECT_EQ(sweep_table_header, rows[0] + "\n");

  std::vector<std::string> inputs, expected_fields;
  for (std::int32_t i = 0; i < options.grid.size(); ++i) {
    for (std::int32_t k = 0; k < options.points; ++k) {
      const std::string r = options.grid.text(i), n = std::to_string(options.skip + k);
      inputs.push_back(r + " " + options.x0_text + " " + n);
      expected_fields.push_back(r + "\t" + options.x0_text + "\t" + n);
    }
  }
  const std::vector<std::string> dialogues = dialogue_lines(inputs);
  ASSERT_EQ(inputs.size(), dialogues.size());
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const std::vector<std::string> row = fields_of(rows[k + 1]);
    ASSERT_EQ(4u, row.size()) << rows[k + 1];
    EXPECT_EQ(expected_fields[k], row[0] + "\t" + row[1] + "\t" + row[2]);
    EXPECT_EQ(dialogues[k], "r = x0 = n = x" + row[2] + " = " + row[3]) << inputs[k];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Regimes, SweepRows,
    testing::Values(
        rows_case{"chaos", "--from 3.9 --to 3.9 --steps 1 --x0 0.5 --skip 0 --points 150"},
        rows_case{"the period-3 window", "--from 3.82 --to 3.84 --steps 5 --skip 1000 --points 12"},
        // Negative r, r beyond 4 (the orbit leaves [0, 1] and grows past the
        // binary64 range to -inf or inf), r = 0 and 4.
        rows_case{"r outside [0, 4]", "--from -2 --to 4.5 --steps 14 --skip 0 --points 20"},
        // A million steps and more skipped through the period skip, up to
        // the last step count there is.
        rows_case{"a long skip", "--from 3.83 --to 3.9 --steps 3 --skip 1000000 --points 4"},
        rows_case{"the longest skip",
                  "--from 3.2 --to 3.83 --steps 2 --skip 2147483640 --points 8"},
        rows_case{"x0 with 25 digits",
                  "--from 3.5 --to 4 --steps 3 --x0 0.1234567890123456789012345 --skip 500 "
                  "--points 3"},
        // More rows than one block holds: the orbit goes on across blocks.
        rows_case{"rows in several blocks",
                  "--from 3.6 --to 3.7 --steps 2 --skip 10 --points 2500"}));

// Grids with many r values and few points (many r values a block), with
// more (the window goes round several times), and with few r values and many
// points (more threads than r values, several blocks per r).
TEST(SweepThreads, GiveTheSameBytes) {
  for (const std::string grid : {"--from 2.9 --to 4 --steps 300 --points 3",
                                 "--from 2.9 --to 4 --steps 300 --skip 10 --points 200",
                                 "--from 3.5 --to 4 --steps 5 --points 9000"}) {
    const std::string one_thread = sweep_output(grid + " --threads 1");
    EXPECT_EQ(one_thread, sweep_output(grid + " --threads 2")) << grid;
    EXPECT_EQ(one_thread, sweep_output(grid + " --threads 7")) << grid;
  }
}

// Takes the bytes into a digest and a count, so that tables of hundreds of
// megabytes compare without being held.  The bytes go in as 8-byte words,
// dealt in turn to four lanes that the processor works on side by side; each
// word's step (xor, multiply by an odd number, rotate) is a bijection of its
// lane, so any one differing word changes the digest, and the rotation
// carries every bit of a word into the lane's low bits before the next.
// Where the writes split the bytes has no effect: the digest is of the
// stream.
class digest_sink final : public text_sink {
 public:
  using digest = std::pair<std::array<std::uint64_t, 5>, std::size_t>;

  int write(std::string_view text) override {
    bytes_ += text.size();
    while (!text.empty()) {
      if (filled_ == 0 && next_lane_ == 0 && text.size() >= group_bytes) {
        take_groups(text);
        continue;
      }
      const std::size_t taken = std::min(text.size(), word_bytes - filled_);
      std::memcpy(pending_.data() + filled_, text.data(), taken);
      filled_ += taken;
      text.remove_prefix(taken);
      if (filled_ == word_bytes) take_pending();
    }
    return 0;
  }

  // The lanes, then the bytes of a word not yet complete (zeros after them).
  [[nodiscard]] digest value() const {
    std::uint64_t tail = 0;
    std::memcpy(&tail, pending_.data(), filled_);
    return {{lanes_[0], lanes_[1], lanes_[2], lanes_[3], tail}, bytes_};
  }

 private:
  static constexpr std::size_t word_bytes = 8, lanes = 4, group_bytes = word_bytes * lanes;

  static void step(std::uint64_t& lane, std::uint64_t word) {
    lane = std::rotl((lane ^ word) * 0x100000001b3u, 29);
  }
  // Whole groups of a word for each lane, straight from the text.
  void take_groups(std::string_view& text) {
    for (; text.size() >= group_bytes; text.remove_prefix(group_bytes)) {
      for (std::size_t lane = 0; lane < lanes; ++lane) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + lane * word_bytes, word_bytes);
        step(lanes_[lane], word);
      }
    }
  }
  void take_pending() {
    std::uint64_t word;
    std::memcpy(&word, pending_.data(), word_bytes);
    step(lanes_[next_lane_], word);
    next_lane_ = (next_lane_ + 1) % lanes;
    filled_ = 0;
  }

  std::array<std::uint64_t, lanes> lanes_ = {0xcbf29ce484222325u, 0x84222325cbf29ce4u,
                                             0x9ce484222325cbf2u, 0x2325cbf29ce48422u};
  std::array<char, word_bytes> pending_{};
  std::size_t filled_ = 0, next_lane_ = 0, bytes_ = 0;
};

digest_sink::digest sweep_digest(const std::string& line) {
  digest_sink out;
  EXPECT_EQ(0, run_sweep(options_of(line), out)) << line;
  return out.value();
}

#ifdef LOGISTIC_MAP_TESTS_EMULATED
// A step under an emulator costs some twenty native ones: there a tenth of
// the points, which still fill several blocks an r, with fewer r than threads.
constexpr int points_divisor = 10;
#else
constexpr int points_divisor = 1;
#endif

// Ten million rows of many r values or few, where the blocks of one long
// orbit are written on every thread, a block's points taken in turn.
TEST(SweepThreads, GiveTheSameBytesForLongOrbitsOfFewR) {
  const std::pair<std::string, int> shapes[] = {{"--from 3.5 --to 4 --r-count 1000", 10'000},
                                                {"--from 3.5 --to 4 --r-count 100", 100'000},
                                                {"--from 3.5 --to 4 --r-count 10", 1'000'000},
                                                {"--digits 21 --r 3.9", 10'000'000}};
  for (const auto& [r_values, points] : shapes) {
    const std::string grid = r_values + " --points " + std::to_string(points / points_divisor);
    const auto one_thread = sweep_digest(grid + " --threads 1");
    EXPECT_EQ(one_thread, sweep_digest(grid + " --threads 2")) << grid;
    EXPECT_EQ(one_thread, sweep_digest(grid + " --threads 7")) << grid;
  }
}

// The rows of r index i are shard (i mod N) + 1's, in the whole's order.
TEST(SweepShards, AreTheWholeSplitByRIndex) {
  const std::string grid = "--from 3 --to 4 --steps 11 --skip 100 --points 3 --threads 2";
  const std::vector<std::string> whole = lines_of(sweep_output(grid));
  constexpr std::size_t points = 3;
  for (const int count : {1, 3, 4, 11, 12}) {
    for (int index = 1; index <= count; ++index) {
      std::vector<std::string> expected = {whole[0]};
      for (std::size_t row = 1; row < whole.size(); ++row) {
        if ((row - 1) / points % static_cast<std::size_t>(count) ==
            static_cast<std::size_t>(index - 1)) {
          expected.push_back(whole[row]);
        }
      }
      const std::string shard = std::to_string(index) + "/" + std::to_string(count);
      EXPECT_EQ(expected, lines_of(sweep_output(grid + " --shard " + shard))) << shard;
    }
  }
}

// Fails every write from the given one on, and counts the writes tried.
class failing_sink final : public text_sink {
 public:
  explicit failing_sink(int failing_from) : failing_from_(failing_from) {}
  int write(std::string_view) override { return ++writes_ >= failing_from_ ? ENOSPC : 0; }
  [[nodiscard]] int writes() const { return writes_; }

 private:
  int failing_from_;
  int writes_ = 0;
};

// The header is the first write, then each block of rows or of the density
// matrix's lines; nothing is written after the failed one, and in the table
// the workers stop without filling the remaining thousands of blocks.
TEST(SweepWriteError, StopsTheSweepAndIsReturned) {
  // The last: one orbit's blocks on every worker, each waiting for the
  // points of the one before.
  for (const std::string line : {"--steps 4000 --points 200 --threads 4",
                                 "--steps 4000 --points 200 --threads 4 --density 1000x1000",
                                 "--r 3.9 --points 1000000 --threads 4"}) {
    for (const int failing : {1, 2, 5}) {
      failing_sink out(failing);
      EXPECT_EQ(ENOSPC, run_sweep(options_of(line), out)) << line;
      EXPECT_EQ(failing, out.writes()) << line;
    }
  }
}

}  // namespace
