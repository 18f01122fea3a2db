// Estimates of the exponent, the mean of ln |r (1 - 2 x)| over the points:
// a fast one within 2^-60 of the exact mean, from the factors multiplied in
// the extended format; a product one within 2^-120, from the factors
// multiplied to 128 bits in integer arithmetic; and a precise one within
// 2^-121, from each point's logarithm summed exactly in integer arithmetic.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "extended/real.h"
#include "measure/derivative_factor.h"
#include "measure/fixed_log.h"
#include "measure/orbit_points.h"
#include "measure/wide_fixed.h"

// The exact mean lies within error of mean (both 0 unless kind is finite).
struct lyapunov_estimate {
  log_kind kind;
  wide_fixed mean;
  wide_fixed error;
};

// The estimates of the mean over points: not_a_number when there are none
// or r or a point is not finite, else minus_infinity when r is 0 or a point
// is exactly 1/2.
lyapunov_estimate fast_estimate(extended_real r, const orbit_points& points);

// The fast estimate's sums, taken while the points pass for another reason:
// fed the points in order, in chunks of orbit_points::chunk_points but the
// last, they give the fast estimate of the mean over them.
class fast_sums {
 public:
  void add(std::span<const extended_real> chunk);
  [[nodiscard]] lyapunov_estimate estimate(extended_real r, std::size_t count) const;

 private:
  std::array<extended_real, 4> products_{extended_real(1), extended_real(1), extended_real(1),
                                         extended_real(1)};
  std::int64_t product_exponent_ = 0;
  bool product_zero_ = false;
  std::array<std::uint64_t, std::size_t{1} << log_table_bits> rows_{};
  std::int64_t exponents_ = 0;
  std::uint64_t fast_high_ = 0, fast_low_ = 0;  // the fast logarithms' sum, 2^-63 units
  log_kind points_kind_ = log_kind::finite;
  bool not_finite_ = false;
};
lyapunov_estimate precise_estimate(extended_real r, const orbit_points& points);
// Within 2^-120, from the product of the factors' 128 bits in integer
// arithmetic: about as close as the precise estimate, at a few
// multiplications a point rather than a logarithm.
lyapunov_estimate product_estimate(extended_real r, const orbit_points& points);

// The exponent's fast sums fed in whole chunks, whatever runs the points
// come in.
class chunked_sums {
 public:
  void feed(std::span<const extended_real> points) {
    if (buffer_.empty() && points.size() == orbit_points::chunk_points) {
      sums_.add(points);
      return;
    }
    while (!points.empty()) {
      const std::size_t taken =
          std::min(points.size(), orbit_points::chunk_points - buffer_.size());
      buffer_.insert(buffer_.end(), points.begin(),
                     points.begin() + static_cast<std::ptrdiff_t>(taken));
      points = points.subspan(taken);
      if (buffer_.size() == orbit_points::chunk_points) {
        sums_.add(buffer_);
        buffer_.clear();
      }
    }
  }
  // The points fed since the last whole chunk.
  [[nodiscard]] std::size_t pending() const { return buffer_.size(); }
  [[nodiscard]] fast_sums finished() const {
    fast_sums sums = sums_;
    if (!buffer_.empty()) sums.add(buffer_);
    return sums;
  }

 private:
  fast_sums sums_;
  std::vector<extended_real> buffer_;
};
