#include "measure/lyapunov.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "measure/lyapunov_estimate.h"
#include "measure/mean_bound.h"
#include "measure/product_bounds.h"

namespace {

constexpr std::size_t most_product_words = 384;

// What show(mean) is for the exact mean: by the first estimate whose
// interval's ends agree, the fast one, the product one or the precise one,
// else by bounds from the product of the factors to more and more words;
// the middle of the last bounds when even those straddle a rounding
// boundary.  Every interval holds the exact mean, so whichever settles it
// shows the same.
template <class Show>
auto settled(extended_real r, const orbit_points& points,
             const std::optional<lyapunov_estimate>& fast, Show show,
             decltype(show(bound{})) minus_infinity, decltype(show(bound{})) nan) {
  lyapunov_estimate e{};
  for (const auto estimate : {fast_estimate, product_estimate, precise_estimate}) {
    e = estimate == fast_estimate && fast ? *fast : estimate(r, points);
    if (e.kind == log_kind::minus_infinity) return minus_infinity;
    if (e.kind == log_kind::not_a_number) return nan;
    auto low = show(bound_of(e.mean - e.error));
    if (low == show(bound_of(e.mean + e.error))) return low;
  }
  // Words enough, at the last, for a product whose factors' distances from
  // 1 cancel across the whole range of the format, as the factors 1 - 2x
  // and 1 + 2x of an orbit alternating about +-x do: 384 words resolve
  // 2^-16446 squared against 1.
  for (std::size_t words = 3; words <= most_product_words; words *= 2) {
    const auto bounds = product_mean_bounds(r, points, words);
    if (!bounds) break;
    auto low = show(bound_of(bounds->first));
    if (low == show(bound_of(bounds->second))) return low;
  }
  return show(bound_of(e.mean));
}

}  // namespace

std::string lyapunov_text(extended_real r, std::span<const extended_real> points, int digits) {
  return lyapunov_text(r, orbit_points(points), digits);
}

double lyapunov_value(extended_real r, std::span<const extended_real> points) {
  return lyapunov_value(r, orbit_points(points));
}

std::string lyapunov_text(extended_real r, const orbit_points& points, int digits,
                          const std::optional<lyapunov_estimate>& fast) {
  const int shown = digits == 0 ? 6 : digits;
  return settled(
      r, points, fast, [shown](const bound& b) { return text_of(b, shown); }, std::string("-inf"),
      std::string("nan"));
}

double lyapunov_value(extended_real r, const orbit_points& points,
                      const std::optional<lyapunov_estimate>& fast) {
  // Compared as bits: -0.0 and 0.0 are different values.
  const std::uint64_t settled_bits =
      settled(r, points, fast, binary64_bits,
              std::bit_cast<std::uint64_t>(-std::numeric_limits<double>::infinity()),
              std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()));
  return std::bit_cast<double>(settled_bits);
}
