// The period-doubling cascade: for k = 0 ... K the cycle of period 2^k, the r
// of its birth, its superstable r, and the ratios delta and alpha.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "locate/enclosure.h"

// The deepest row the command line takes: there R_k - R_(k-1) is still some
// thirty thousand units of the format's last place, so that delta keeps
// digits, and the cycle of period 2^20 takes seconds.
inline constexpr int deepest_cascade_row = 20;

struct cascade_row {
  std::int64_t period = 1;
  enclosure onset;        // 1, then r_k, where period 2^(k-1) has multiplier -1
  enclosure superstable;  // R_k, where the cycle passes through 1/2
  std::optional<enclosure> merging;  // M_k, where 2^k chaotic bands merge into 2^(k-1), from k = 1
  std::optional<enclosure> delta;  // (R_(k-1) - R_(k-2)) / (R_k - R_(k-1)), from k = 2
  std::optional<enclosure> alpha;  // d_(k-1) / d_k, d_k = f^(2^(k-1))(1/2) - 1/2 at R_k
};

// Rows 0 ... depth.  Throws locate_failure for a value it cannot enclose.
std::vector<cascade_row> locate_cascade(int depth);

// Aitken's extrapolation of the rows' delta, with the spread of the last
// two extrapolations as its error: an estimate, not a bound.  None before
// row 3.
std::optional<enclosure> extrapolated_delta(const std::vector<cascade_row>& rows);

// The header, the rows and the line of delta, each value to the digits its
// enclosure shares, at most `digits`.
std::string cascade_table(const std::vector<cascade_row>& rows, int digits);
