#include "measure/lyapunov_estimate.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "measure/fixed_log.h"

namespace {

// The fast estimate's product of the factors 1 - 2x in the extended format
// itself: its operations round exactly alike on every platform, each
// within 2^-64, so each point's logarithm is within 2^-63 of the exact one.
// Four products side by side, each brought back to [1, 2) every 128 factors
// (its exponent kept apart), so that no chain of dependent multiplications
// bounds the speed and none overflows: |x| < 2^10 makes 2^-64 <= |1 - 2x|
// < 2^11 or 1 - 2x = 0.  Other points are logarithms of their own.
class factor_product {
 public:
  static constexpr std::size_t lanes = 4;
  static constexpr std::size_t block = 128 * lanes;
  static_assert(orbit_points::chunk_points % block == 0);

  factor_product(const std::array<extended_real, lanes>& products, std::int64_t exponent, bool zero)
      : products_(products), exponent_(exponent), zero_(zero) {}

  // The factors of points, those of the points out of range left to
  // out_of_range(x); called again with the points that follow, in chunks
  // whole blocks long but the last.
  template <class OutOfRange>
  void multiply(std::span<const extended_real> points, OutOfRange out_of_range) {
    const extended_real one(1), two(2);
    // The factor of one point, or 1 for a point out of range.
    const auto factor = [&](const extended_real& x) {
      if (fields_in_memory(x).biased_exponent >= extended_exponent_bias + 10) [[unlikely]] {
        out_of_range(x);
        return one;
      }
      return one - two * x;
    };
    for (std::size_t first = 0; first < points.size(); first += block) {
      const std::size_t last = std::min(points.size(), first + block);
      // In locals, so that the four products stay in registers.
      extended_real p0 = products_[0], p1 = products_[1], p2 = products_[2], p3 = products_[3];
      std::size_t k = first;
      for (; k + lanes <= last; k += lanes) {
        p0 = p0 * factor(points[k]);
        p1 = p1 * factor(points[k + 1]);
        p2 = p2 * factor(points[k + 2]);
        p3 = p3 * factor(points[k + 3]);
      }
      for (; k < last; ++k) p0 = p0 * factor(points[k]);
      products_ = {p0, p1, p2, p3};
      normalize();
    }
  }

  [[nodiscard]] bool zero() const { return zero_; }
  [[nodiscard]] const std::array<extended_real, lanes>& products() const { return products_; }
  [[nodiscard]] std::int64_t exponent() const { return exponent_; }
  // ln |product of all the factors|.
  [[nodiscard]] wide_fixed log() const {
    wide_fixed sum = the_log_table().log_2.times(exponent_);
    for (const extended_real& product : products_) {
      sum += precise_log({fields_of(product).significand, 0, 0});
    }
    return sum;
  }

 private:
  void normalize() {
    for (extended_real& product : products_) {
      const extended_fields f = fields_of(product);
      if (f.significand == 0) {
        zero_ = true;
        product = extended_real(1);
        continue;
      }
      exponent_ += f.biased_exponent - extended_exponent_bias;
      product = make_extended({false, extended_exponent_bias, f.significand});
    }
  }

  std::array<extended_real, lanes> products_;
  std::int64_t exponent_;
  bool zero_;
};

// The product estimate's factors multiplied to 128 bits in integer
// arithmetic, as m 2^(exponent - 127) with m's top bit set: each
// multiplication truncated, so the product falls short of the exact one by
// less than a relative 2^-126 a factor.  Four side by side, so that no
// chain of dependent multiplications bounds the speed.
class truncated_products {
 public:
  static constexpr std::size_t lanes = 4;

  void multiply(std::size_t lane, const log_argument& y) {
    product& p = products_[lane];
    const u128 full = multiply_high(p.m, {y.high, y.low});  // in [2^126, 2^128)
    const bool top = (full.high >> 63) != 0;
    p.m = top ? full : u128{full.high << 1 | full.low >> 63, full.low << 1};
    p.exponent += y.exponent + (top ? 1 : 0);
  }

  // ln of the product of all the factors, within 4 2^-123 of the product's.
  [[nodiscard]] wide_fixed log() const {
    wide_fixed sum;
    for (const product& p : products_) {
      sum += the_log_table().log_2.times(p.exponent) + precise_log({p.m.high, p.m.low, 0});
    }
    return sum;
  }

 private:
  struct product {
    u128 m{std::uint64_t{1} << 63, 0};
    std::int64_t exponent = 0;
  };
  std::array<product, lanes> products_{};
};

// ln |r|, or the kind of mean that r or the points make without a sum:
// NaN for no points, r not finite, or r = 0 with a point that is no number;
// -inf for r = 0.
log_kind log_of_r(extended_real r, const orbit_points& points, wide_fixed& log_r) {
  normalized r_value{};
  const log_kind kind = points.empty() ? log_kind::not_a_number : normalize(r, r_value);
  if (kind == log_kind::minus_infinity) {  // r = 0: ln 0, unless a point is no number
    bool all_finite = true;
    points.for_each([&all_finite](const extended_real& x) {
      all_finite = fields_in_memory(x).biased_exponent != extended_max_biased_exponent;
      return all_finite;
    });
    return all_finite ? kind : log_kind::not_a_number;
  }
  if (kind == log_kind::finite) log_r = precise_log({r_value.significand, 0, r_value.exponent});
  return kind;
}

// The mean from the sum of the points' logarithms.
lyapunov_estimate mean_of(log_kind kind, const wide_fixed& sum, std::size_t count,
                          const wide_fixed& log_r, int error_bits) {
  if (kind != log_kind::finite) return {kind, {}, {}};
  return {log_kind::finite, sum.divided_by(static_cast<std::uint32_t>(count)) + log_r,
          wide_fixed::from_bits(0, 1, error_bits)};
}

}  // namespace

void fast_sums::add(std::span<const extended_real> chunk) {
  const log_table& table = the_log_table();
  factor_product product(products_, product_exponent_, product_zero_);
  product.multiply(chunk, [&](const extended_real& x) {
    not_finite_ =
        not_finite_ || fields_in_memory(x).biased_exponent == extended_max_biased_exponent;
    log_argument y{};
    const log_kind point_kind = derivative_factor(x, y);
    if (point_kind != log_kind::finite) {
      points_kind_ = worse(points_kind_, point_kind);
      return;
    }
    const int row = log_table_row(y.high);
    ++rows_[static_cast<std::size_t>(row)];
    exponents_ += y.exponent;
    const std::uint64_t log1p =
        fast_log1p_of_reduced(y.high, table.reciprocal[static_cast<std::size_t>(row)]);
    fast_low_ += log1p;
    fast_high_ += fast_low_ < log1p ? 1 : 0;
  });
  products_ = product.products();
  product_exponent_ = product.exponent();
  product_zero_ = product.zero();
}

lyapunov_estimate fast_sums::estimate(extended_real r, std::size_t count) const {
  // As log_of_r, with what the points said of themselves.
  normalized r_value{};
  const log_kind r_kind = count == 0 ? log_kind::not_a_number : normalize(r, r_value);
  if (r_kind == log_kind::minus_infinity) {
    return {not_finite_ ? log_kind::not_a_number : log_kind::minus_infinity, {}, {}};
  }
  if (r_kind != log_kind::finite) return {r_kind, {}, {}};
  const wide_fixed log_r = precise_log({r_value.significand, 0, r_value.exponent});
  const log_table& table = the_log_table();
  log_kind kind = points_kind_;
  const factor_product product(products_, product_exponent_, product_zero_);
  if (product.zero()) kind = worse(kind, log_kind::minus_infinity);
  wide_fixed sum = product.log() + table.log_2.times(exponents_) +
                   wide_fixed::from_bits(fast_high_, fast_low_, 63);
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row] != 0) {
      sum += table.minus_log_reciprocal[row].times(static_cast<std::int64_t>(rows_[row]));
    }
  }
  return mean_of(kind, sum, count, log_r, 60);
}

lyapunov_estimate fast_estimate(extended_real r, const orbit_points& points) {
  wide_fixed log_r;
  const log_kind kind = log_of_r(r, points, log_r);
  if (kind != log_kind::finite) return {kind, {}, {}};
  fast_sums sums;
  points.for_each_chunk([&sums](std::span<const extended_real> chunk) {
    sums.add(chunk);
    return true;
  });
  return sums.estimate(r, points.size());
}

lyapunov_estimate precise_estimate(extended_real r, const orbit_points& points) {
  wide_fixed log_r;
  log_kind kind = log_of_r(r, points, log_r);
  if (kind != log_kind::finite) return {kind, {}, {}};
  wide_fixed sum;
  points.for_each([&](const extended_real& x) {
    log_argument y{};
    const log_kind point_kind = derivative_factor(x, y);
    if (point_kind == log_kind::finite) [[likely]] {
      sum += precise_log(y);
    } else {
      kind = worse(kind, point_kind);
    }
    return true;
  });
  return mean_of(kind, sum, points.size(), log_r, 121);
}

lyapunov_estimate product_estimate(extended_real r, const orbit_points& points) {
  wide_fixed log_r;
  log_kind kind = log_of_r(r, points, log_r);
  if (kind != log_kind::finite) return {kind, {}, {}};
  truncated_products product;
  std::size_t lane = 0;
  points.for_each([&](const extended_real& x) {
    log_argument y{};
    const log_kind point_kind = derivative_factor(x, y);
    if (point_kind == log_kind::finite) [[likely]] {
      product.multiply(lane, y);
      lane = (lane + 1) % truncated_products::lanes;
    } else {
      kind = worse(kind, point_kind);
    }
    return true;
  });
  // Each factor within a relative 2^-125.9 (its own 128 bits and the
  // product's truncation), each lane's logarithm within 2^-123, ln |r| too:
  // the mean within 2^-120.
  return mean_of(kind, product.log(), points.size(), log_r, 120);
}
