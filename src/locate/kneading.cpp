/*
 * Finds the kneading words of a period by trying each string of L and R, keeping those that pass
 * the shift test, and sorting them; the doubling helpers work on the letters alone. Filter and
 * sort share one comparison, so changing its order changes both.
 */
#include "locate/kneading.h"

#include <algorithm>
#include <cstddef>

namespace {

int letter_rank(char letter) { return letter == 'L' ? 0 : (letter == 'C' ? 1 : 2); }

// The word followed by C, as the superstable orbit's letters run.
bool is_shift_maximal(const std::string& orbit) {
  for (std::size_t shift = 1; shift < orbit.size(); ++shift) {
    if (compare_itineraries(std::string_view(orbit).substr(shift), orbit) > 0) return false;
  }
  return true;
}

}  // namespace

int compare_itineraries(std::string_view s, std::string_view t) {
  bool reversed = false;
  const std::size_t common = std::min(s.size(), t.size());
  for (std::size_t k = 0; k < common; ++k) {
    if (s[k] != t[k]) {
      const bool before = letter_rank(s[k]) < letter_rank(t[k]);
      return before != reversed ? -1 : 1;
    }
    // The map falls right of 1/2, so a shared R flips the order of what follows: RC against RRC
    // agrees on R, then C before R is turned round and gives 1, which rejects RR for period 3.
    if (s[k] == 'R') reversed = !reversed;
  }
  return 0;
}

std::vector<std::string> superstable_words(int period) {
  std::vector<std::string> words;
  const int letters = period - 1;
  for (unsigned long pattern = 0; pattern < (1ul << letters); ++pattern) {
    std::string orbit(static_cast<std::size_t>(period), 'C');
    for (int k = 0; k < letters; ++k) {
      orbit[static_cast<std::size_t>(k)] = ((pattern >> k) & 1u) ? 'R' : 'L';
    }
    if (is_shift_maximal(orbit)) words.push_back(orbit.substr(0, orbit.size() - 1));
  }
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    return compare_itineraries(a + 'C', b + 'C') < 0;
  });
  return words;
}

std::string doubled_word(std::string_view word) {
  // The letter between the two copies keeps the doubled cycle's orientation:
  // R after an even number of R, L after an odd one.
  const auto rights = std::count(word.begin(), word.end(), 'R');
  return std::string(word) + (rights % 2 == 0 ? 'R' : 'L') + std::string(word);
}

std::optional<std::string> halved_word(std::string_view word) {
  // A doubled word has 2n + 1 letters, so an even length, the empty word included, has no half;
  // RLR gives R.
  if (word.size() % 2 == 0) return std::nullopt;
  const std::string half(word.substr(0, word.size() / 2));
  if (doubled_word(half) != word) return std::nullopt;
  return half;
}
