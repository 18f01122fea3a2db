// The windows of one period: each attracting cycle of primitive period P,
// from its birth through its superstable r to its doubling.
#pragma once

#include <string>
#include <vector>

#include "locate/enclosure.h"

inline constexpr int longest_window_period = 16;

struct window_row {
  std::string born;  // "fold", "doubling" or "transcritical"
  enclosure onset;
  enclosure superstable;
  enclosure doubling;
  std::string word;  // P - 1 letters of R and L
  // Where the chaotic bands the window's cascade leaves behind end: the
  // interior crisis after a fold, the merging into the bands of the window
  // it doubled from after a doubling, 4 for the fixed point.
  enclosure end;
};

// The windows whose superstable r may lie in [from, to], in increasing r.
// Throws locate_failure for a value it cannot enclose.
std::vector<window_row> locate_windows(int period, extended_real from, extended_real to);

// The header and the rows, each value to the digits its enclosure shares,
// at most `digits`; the fixed point's word, which has no letter, as "-".
std::string window_table(const std::vector<window_row>& rows, int period, int digits);
