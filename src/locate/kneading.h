// Kneading words: the itinerary of x = 1/2 under the map, one letter a step,
// L left of 1/2, R right of it, C on it.  A superstable cycle of period P
// has the word of its first P - 1 letters; the words that occur are those
// no shift of which exceeds the word itself (the MSS order, in which the
// words increase with r).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// -1, 0 or +1 as s is before, equal to or after t in the order in which
// kneading sequences increase with r: L < C < R, reversed after an odd
// number of R.  The shorter, when it is a prefix of the other, is equal.
int compare_itineraries(std::string_view s, std::string_view t);

// The words of the superstable cycles of primitive period P, in increasing r.
std::vector<std::string> superstable_words(int period);

// The word of the cycle that the cycle of `word` doubles into.
std::string doubled_word(std::string_view word);

// The word whose doubled word this is, if any: such a cycle is born by doubling.
std::optional<std::string> halved_word(std::string_view word);
