// The command line of logistic-map-sweep: which grid of r and n, how many
// threads, which shard, table, measures or density matrix, how many digits.  Every option is
// checked before any work starts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "extended/real.h"
#include "options/option_values.h"
#include "sweep/density_window.h"
#include "sweep/grid.h"

// The r values whose index i (from 0) has i mod count = index - 1.
struct sweep_shard {
  std::int32_t index = 1;
  std::int32_t count = 1;
};

// The count matrix is held in memory, 8 bytes a cell: at most 2^24 cells
// (128 MiB), as the man page says.
inline constexpr std::int64_t largest_density_cells = std::int64_t{1} << 24;

// The count matrix's size: columns of r, rows of x(n).
struct density_size {
  std::int32_t columns = 0;
  std::int32_t rows = 0;
};

struct sweep_options {
  r_grid grid;
  std::string x0_text;  // as given, for the table
  extended_real x0{};
  std::int64_t skip = 0;    // the first n
  std::int32_t points = 0;  // n from skip to skip + points - 1, within 63 bits
  std::int32_t threads = 1;
  sweep_shard shard;
  std::optional<density_size> density;   // the count matrix instead of the table
  std::optional<density_window> window;  // the matrix's rows of x, when not [0, 1)
  std::int32_t digits = 0;               // significant digits; 0 for the program's own text
  bool measure = false;                  // a row of measures an r instead of one a point
};

// The options from the arguments after the program's name, or no value when
// they ask for the usage (-h, --help).  default_threads stands in for a
// --threads not given.  Throws option_error for the first option refused.
std::optional<sweep_options> parse_sweep_options(std::span<const std::string_view> arguments,
                                                 std::int32_t default_threads);

// None of the sweep's options given yet, for a caller that sets them by
// name ("--r-count"), as the explorer's requests and the module do.
option_values sweep_option_values();

// The options from their texts, checked as parse_sweep_options checks them.
sweep_options sweep_options_from(const option_values& texts, std::int32_t default_threads);

// For -h and --help.
extern const std::string_view sweep_usage;
