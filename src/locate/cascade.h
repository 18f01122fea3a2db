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
  enclosure onset;                   // 1, then r_k, where period 2^(k-1) has multiplier -1
  enclosure superstable;             // R_k, where the cycle passes through 1/2
  std::optional<enclosure> merging;  // M_k, where 2^k chaotic bands merge into 2^(k-1), from k = 1
  std::optional<enclosure> delta;    // (R_(k-1) - R_(k-2)) / (R_k - R_(k-1)), from k = 2
  std::optional<enclosure> alpha;    // d_(k-1) / d_k, d_k = f^(2^(k-1))(1/2) - 1/2 at R_k
  // The same at R_k's estimate within its bracket, for the extrapolation:
  // an estimate, without the bracket's spread.
  std::optional<extended_real> alpha_estimate;
};

// Rows 0 ... depth.  Throws locate_failure for a value it cannot enclose.
std::vector<cascade_row> locate_cascade(int depth);

// The limits the rows give, each the surest of the extrapolations of its
// sequences (see extrapolation.h): delta from the steps of the onsets, of the
// superstable points and of the mergings; alpha from its column; r_infinity
// from the onsets, the superstable points and the mergings.  None with too
// few rows.
std::optional<enclosure> extrapolated_delta(const std::vector<cascade_row>& rows, int digits);
std::optional<enclosure> extrapolated_alpha(const std::vector<cascade_row>& rows, int digits);
std::optional<enclosure> extrapolated_r_infinity(const std::vector<cascade_row>& rows, int digits);

// r_infinity proven: above the deepest onset, below the deepest merging.
// None for row 0 alone.
std::optional<enclosure> r_infinity_bounds(const std::vector<cascade_row>& rows);

// The header, the rows, and the lines of delta, alpha and r_infinity, each
// value to the digits its enclosure shares, at most `digits`.
std::string cascade_table(const std::vector<cascade_row>& rows, int digits);
