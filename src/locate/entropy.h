// The topological entropy of the map at r, from the kneading sequence of 1/2
// (Milnor and Thurston): h = ln(1/s), s the smallest zero in [0, 1) of
// D(t) = sum over n of theta_n t^n, theta_0 = 1 and theta_n the product of
// +1 for each L and -1 for each R among the orbit's first n letters; h = 0
// where D has none.  The letters are those the enclosed orbit makes
// certain; the rest of the series is bounded by t^(N+1) / (1 - t).
#pragma once

#include <string>
#include <vector>

#include "locate/enclosure.h"

// The most letters of the orbit taken: the bound of the rest of the series
// then falls below the format's precision wherever h is at least 0.02.
inline constexpr int kneading_letters = 4096;

struct entropy_row {
  std::string r;      // as given, the decimal text the reader took
  enclosure entropy;  // exactly 0 where h = 0 is proven
};

// For r from 0 to 4.  Throws locate_failure where the bounds cannot be had.
enclosure topological_entropy(extended_real r);

// Each r given as decimal text that the program's reader takes.
std::vector<entropy_row> locate_entropy(const std::vector<std::string>& r_texts);

// "# r\tentropy" and a row for each r, the entropy to the digits its bounds
// share, at most `digits`.
std::string entropy_table(const std::vector<entropy_row>& rows, int digits);
