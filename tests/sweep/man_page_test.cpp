// The figures the sweep's man page gives are the code's: the blocks in
// flight and the density matrix's cap.  A figure changed in the code fails
// here until the page says it too.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sweep/options.h"
#include "sweep/run.h"

namespace {

// The page's text with each line break a blank, as a reader sees it.
std::string page_text() {
  std::ifstream in(LOGISTIC_MAP_SWEEP_MAN_PAGE);
  std::ostringstream text;
  text << in.rdbuf();
  std::string flowed = text.str();
  for (char& c : flowed) {
    if (c == '\n') c = ' ';
  }
  return flowed;
}

TEST(SweepManPage, GivesTheBlocksInFlight) {
  const std::string page = page_text();
  ASSERT_FALSE(page.empty()) << LOGISTIC_MAP_SWEEP_MAN_PAGE;
  for (const std::string& figure :
       {"blocks of " + std::to_string(table_block_bytes / 1024) + " KiB",
        std::to_string(least_blocks_per_worker) + " to " + std::to_string(most_blocks_per_worker) +
            " blocks a thread in flight for as many threads as there are processors",
        "at most " + std::to_string(most_blocks_in_flight) + " blocks in all"}) {
    EXPECT_NE(std::string::npos, page.find(figure)) << figure;
  }
}

TEST(SweepManPage, GivesTheDensityMatrixCap) {
  const std::string page = page_text();
  const std::int64_t mib = largest_density_cells * 8 / (1024 * 1024);
  for (const std::string& figure :
       {"8 bytes a cell, at most " + std::to_string(largest_density_cells) + " cells (" +
            std::to_string(mib) + " MiB)",
        "more than " + std::to_string(largest_density_cells) + " cells: "}) {
    EXPECT_NE(std::string::npos, page.find(figure)) << figure;
  }
}

}  // namespace
