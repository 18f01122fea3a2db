// The superstable parameter of a kneading word: the r at which the orbit of
// 1/2 follows the word and returns to 1/2, f^P(1/2) = 1/2 with P the word's
// length plus one.
#pragma once

#include <optional>
#include <string_view>

#include "locate/enclosure.h"

// Found by bisection on the itinerary of 1/2, which increases with r, then
// enclosed where the sign of f^P(1/2) - 1/2 is certain and the orbit
// certainly follows the word.  None if the enclosure fails, which the
// locator reports rather than print a guess.
std::optional<enclosure> superstable_point(std::string_view word);

// The same from a guess near the root, by Newton's method instead of the
// bisection; the enclosure's check of the word makes a guess that led to a
// neighbour's root fall back to the bisection, never print the neighbour.
std::optional<enclosure> superstable_point(std::string_view word, extended_real guess);

// +1 when the superstable r of the word, enclosed in `found`, is above r, -1
// when below, 0 when that cannot be made certain.  The root is never at an
// end of its enclosure, where the sign is certain; within it, the sign at r
// decides.
int superstable_side(std::string_view word, enclosure found, extended_real r);
