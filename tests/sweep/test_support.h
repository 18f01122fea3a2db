// What the sweep's in-process tests share: options from a command line, and
// the sweep's output caught in memory.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text_sink.h"
#include "sweep/options.h"
#include "sweep/run.h"

// The options of a command line's words, separated by blanks; --threads
// defaults to one.
inline sweep_options options_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  const std::vector<std::string_view> arguments(words.begin(), words.end());
  return *parse_sweep_options(arguments, 1);
}

// The whole output of the sweep the command line describes.
inline std::string sweep_output(const std::string& line) {
  std::string text;
  string_sink out(text);
  EXPECT_EQ(0, run_sweep(options_of(line), out)) << line;
  return text;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
