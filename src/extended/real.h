// The extended real: the 80-bit double-extended binary format (sign, 15-bit
// biased exponent, 64-bit significand with an explicit integer bit).  Every
// value of the iteration has this type; it is narrowed to binary64 only for
// display.  Code outside this header sees the format only through
// extended_real, its arithmetic operators and the functions declared here.
//
// Where long double is the x87 format, extended_real is long double and the
// processor does the arithmetic; everywhere else (or with
// LOGISTIC_MAP_SOFT_EXTENDED defined) it is soft_extended, the same format in
// software.  Both give the same bits.
#pragma once

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "extended/fields.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define LOGISTIC_MAP_X87_EXTENDED 1

// The processor's own format: long double on x86 is exactly this format,
// stored little-endian in the first ten bytes of the object.
inline long double x87_from_fields(extended_fields f) {
  const auto sign_and_exponent =
      static_cast<std::uint16_t>((f.negative ? 0x8000u : 0u) | (f.biased_exponent & 0x7FFFu));
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &f.significand, 8);
  std::memcpy(bytes + 8, &sign_and_exponent, 2);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

inline extended_fields x87_fields_of(long double x) {
  // bit_cast rather than a copy through x's address, which would keep the
  // iteration's running value in memory on every step.
  const auto bytes = std::bit_cast<std::array<unsigned char, sizeof x>>(x);
  extended_fields f;
  std::uint16_t sign_and_exponent;
  std::memcpy(&f.significand, bytes.data(), 8);
  std::memcpy(&sign_and_exponent, bytes.data() + 8, 2);
  f.negative = (sign_and_exponent & 0x8000u) != 0;
  f.biased_exponent = static_cast<std::uint16_t>(sign_and_exponent & 0x7FFFu);
  return f;
}
#endif

#if defined(LOGISTIC_MAP_X87_EXTENDED) && !defined(LOGISTIC_MAP_SOFT_EXTENDED)
using extended_real = long double;

inline extended_real make_extended(extended_fields f) { return x87_from_fields(f); }
inline extended_fields fields_of(extended_real x) { return x87_fields_of(x); }
// The fields of a value stored in memory, read as integers where it lies:
// a pass over stored values then never moves one through the x87's stack.
inline extended_fields fields_in_memory(const extended_real& x) {
  extended_fields f;
  std::uint16_t sign_and_exponent;
  std::memcpy(&f.significand, &x, 8);
  std::memcpy(&sign_and_exponent, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
  f.negative = (sign_and_exponent & 0x8000u) != 0;
  f.biased_exponent = static_cast<std::uint16_t>(sign_and_exponent & 0x7FFFu);
  return f;
}
// The same 80 bits, compared where they lie.
inline bool identical_in_memory(const extended_real& a, const extended_real& b) {
  return std::memcmp(&a, &b, 10) == 0;
}

// Nearest binary64, ties to even: the processor's store rounds by the control
// word, which the program sets to round-to-nearest at start-up.
inline double narrow_to_binary64(extended_real x) { return static_cast<double>(x); }

// True when a and b have the same 80 bits: +0 and -0 differ, a NaN equals itself.
inline bool identical(extended_real a, extended_real b) { return fields_of(a) == fields_of(b); }

// False only when a and b surely differ in some bit; true whenever identical(a, b)
// is.  One quiet register comparison: equal values and unordered ones (NaN) pass
// to identical(), which tells +0 from -0 and one NaN from another.
inline bool may_be_identical(extended_real a, extended_real b) { return !std::islessgreater(a, b); }

#else
#include "extended/soft_extended.h"

using extended_real = soft_extended;

inline extended_real make_extended(extended_fields f) { return soft_extended::from_fields(f); }
inline extended_fields fields_of(extended_real x) { return x.fields(); }
inline extended_fields fields_in_memory(const extended_real& x) { return x.fields(); }
inline bool identical_in_memory(const extended_real& a, const extended_real& b) { return a == b; }
#endif

static_assert(!std::is_same_v<extended_real, long double> || LDBL_MANT_DIG == 64,
              "long double is used only where it is the 80-bit format");

// The quiet NaN that stands for a value that was never read.
inline extended_real unread_extended() {
  return make_extended({false, extended_max_biased_exponent, 0xC000000000000000u});
}
