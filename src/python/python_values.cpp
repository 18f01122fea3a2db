#include "python/python_values.h"

#include <cfloat>
#include <cmath>

namespace py = pybind11;

std::string argument_text(const py::handle& value) {
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  const py::module_ numpy = py::module_::import("numpy");
  if (py::isinstance<py::float_>(value) || py::isinstance(value, numpy.attr("floating"))) {
    // Positional, as the grid of r reads its ends; "3." for 3 would be
    // read too, but "3" is what a user types.
    return numpy
        .attr("format_float_positional")(value, py::arg("unique") = true, py::arg("trim") = "-")
        .cast<std::string>();
  }
  return py::str(value).cast<std::string>();
}

long double numpy_longdouble(extended_real x) {
#if defined(LOGISTIC_MAP_X87_EXTENDED)
  return x87_from_fields(fields_of(x));
#elif LDBL_MANT_DIG >= 64 && LDBL_MAX_EXP >= 16384
  // binary128 holds every value of the format: the significand scaled
  // exactly, only NaN's payload is not carried over.
  const extended_fields f = fields_of(x);
  long double value;
  if (f.biased_exponent == extended_max_biased_exponent) {
    value = (f.significand << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else {
    const int exponent =
        (f.biased_exponent == 0 ? 1 : f.biased_exponent) - extended_exponent_bias - 63;
    value = std::ldexp(static_cast<long double>(f.significand), exponent);
  }
  return f.negative ? -value : value;
#else
  return static_cast<long double>(narrow_to_binary64(x));
#endif
}
