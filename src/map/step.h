// One step of the map for a fixed r, the loop's customization point: by
// default as the operators compute it.  A format with a faster step of its
// own provides make_logistic_step(r) for it, as the software format does;
// the bits are the same.
#pragma once

template <class Real>
class logistic_step {
 public:
  constexpr explicit logistic_step(Real r) : r_(r) {}
  constexpr Real operator()(Real x) const {
    // The grouping (r * x) * (1 - x) is part of the result: in a chaotic orbit
    // any other order, or a fused multiply-add, changes every printed digit.
    const Real p = r_ * x;
    const Real q = one_ - x;
    return p * q;
  }

 private:
  Real r_;
  Real one_{1};
};

template <class Real>
constexpr logistic_step<Real> make_logistic_step(Real r) {
  return logistic_step<Real>(r);
}
