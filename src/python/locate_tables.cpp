/*
 * Runs the locator without the GIL, then turns its rows into numpy structured arrays. Each table
 * function first gets its rows from located_without_gil, spreads them over one value_column for
 * each located value, and hands the columns to a record_builder, whose build makes the array.
 * Python objects are made only after the locating has ended, when the GIL is held again. The order
 * of the add calls is the order of the fields that Python sees.
 */
#include "python/locate_tables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "locate/cascade.h"
#include "locate/entropy.h"
#include "locate/stop_request.h"
#include "locate/windows.h"
#include "python/python_values.h"
#include "python/released_work.h"
#include "text/whole_real.h"

namespace py = pybind11;

namespace {

// Located on one thread while the caller waits for Ctrl-C; the request
// that Ctrl-C sets ends the locating within a few thousand steps.
template <class Rows, class Locate>
Rows located_without_gil(const Locate& locate) {
  Rows rows;
  run_without_gil(1, [&](std::atomic<bool>& stopped) {
    // locate() takes no flag, so this scope is what ties stopped to it; it has to be opened inside
    // the work and stay open until locate() ends.
    const stop_request_scope scope(stopped);
    try {
      rows = locate();
    } catch (const locate_stopped&) {
      // run_without_gil raises the signal's exception.
    }
  });
  return rows;
}

// A column of located values: the texts the table prints ("-" for none),
// the numbers they name, and the two ends of each value's proving bracket,
// NaN for none.
class value_column {
 public:
  // The arrays get their full length here but no contents, so add has to be called exactly count
  // times: fewer calls would leave entries unset, and more would write past the end.
  explicit value_column(std::size_t count)
      : numbers_(static_cast<py::ssize_t>(count)),
        lows_(static_cast<py::ssize_t>(count)),
        highs_(static_cast<py::ssize_t>(count)) {}

  void add(const std::optional<enclosure>& value, int digits) {
    const std::string text = value ? shared_digits(*value, digits) : std::string("-");
    // The number is read back from the printed text, not worked out from the bracket, so that text
    // and number agree. "-" is no number and gives NaN.
    const real_read read = read_whole_real(text);
    // The count of texts stored so far is this row's index in the three arrays, so the text is
    // appended last.
    const std::size_t at = texts_.size();
    numbers_.mutable_data()[at] =
        read.failure == read_failure::none ? numpy_longdouble(read.value) : std::nanl("");
    // The ends depend on the value being there, not on its text: a value whose text does not read
    // as a number still keeps its bracket.
    lows_.mutable_data()[at] = value ? numpy_longdouble(value->low) : std::nanl("");
    highs_.mutable_data()[at] = value ? numpy_longdouble(value->high) : std::nanl("");
    texts_.push_back(text);
  }

  [[nodiscard]] const py::array_t<long double>& numbers() const { return numbers_; }
  [[nodiscard]] const py::array_t<long double>& lows() const { return lows_; }
  [[nodiscard]] const py::array_t<long double>& highs() const { return highs_; }
  [[nodiscard]] const std::vector<std::string>& texts() const { return texts_; }

 private:
  py::array_t<long double> numbers_, lows_, highs_;
  std::vector<std::string> texts_;
};

// A structured array built a column at a time: each field's dtype is known
// once its values are, so that no text is cut short.
class record_builder {
 public:
  explicit record_builder(std::size_t count)
      : numpy_(py::module_::import("numpy")), count_(count) {}

  template <class T>
  void add(const char* name, const char* dtype, py::array_t<T> values) {
    // fields_ and columns_ grow together, one entry each for a field; build relies on this to fill
    // every field it allocates.
    fields_.append(py::make_tuple(name, numpy_.attr(dtype)));
    columns_.emplace_back(name, std::move(values));
  }

  void add_texts(const std::string& name, const std::vector<std::string>& texts) {
    // At least 1, so that a column of empty texts, or of no texts, still gets a usable width.
    // size() counts bytes, which are never fewer than the characters, so nothing is cut. "fold"
    // and "doubling" give width 8 and the dtype "U8".
    std::size_t width = 1;
    for (const std::string& text : texts) width = std::max(width, text.size());
    py::list column;
    for (const std::string& text : texts) column.append(py::str(text));
    fields_.append(py::make_tuple(name, "U" + std::to_string(width)));
    columns_.emplace_back(name, std::move(column));
  }

  // The value's number, its text and its bracket: name, name_text, name_lo
  // and name_hi.
  void add_values(const std::string& name, const value_column& column) {
    add_numbers(name, column.numbers());
    add_texts(name + "_text", column.texts());
    add_numbers(name + "_lo", column.lows());
    add_numbers(name + "_hi", column.highs());
  }

  void add_numbers(const std::string& name, const py::array_t<long double>& values) {
    fields_.append(py::make_tuple(name, numpy_.attr("longdouble")));
    columns_.emplace_back(name, values);
  }

  py::array build() const {
    // numpy.empty leaves the records unset; the loop then assigns each column to its field by
    // name. The columns therefore have to be count_ long, and no two fields may share a name.
    py::array records = numpy_.attr("empty")(count_, py::arg("dtype") = fields_);
    for (const auto& [name, values] : columns_) records[py::str(name)] = values;
    return records;
  }

 private:
  py::module_ numpy_;
  std::size_t count_;
  py::list fields_;
  std::vector<std::pair<std::string, py::object>> columns_;
};

// The table's last lines: delta, alpha and r_infinity extrapolated, and
// r_infinity between its proven bounds.
py::object cascade_estimates(const std::vector<cascade_row>& rows, int digits) {
  // Columns of one row, since each estimate is a single value for the whole cascade.
  value_column delta(1), alpha(1), r_infinity(1), bounds(1);
  delta.add(extrapolated_delta(rows, digits), digits);
  alpha.add(extrapolated_alpha(rows, digits), digits);
  r_infinity.add(extrapolated_r_infinity(rows, digits), digits);
  bounds.add(r_infinity_bounds(rows), digits);
  record_builder estimate(1);
  estimate.add_values("delta", delta);
  estimate.add_values("alpha", alpha);
  estimate.add_values("r_infinity", r_infinity);
  estimate.add_values("r_infinity_bounds", bounds);
  // Takes the single record out of the array, so that a field of the estimate is a value and not
  // an array of length one.
  return estimate.build()[py::int_(0)];
}

}  // namespace

py::tuple cascade_arrays(const locate_options& options) {
  // options.cascade must hold a value here.
  const auto rows = located_without_gil<std::vector<cascade_row>>(
      [&] { return locate_cascade(*options.cascade); });
  const std::size_t count = rows.size();
  py::array_t<std::int32_t> k(static_cast<py::ssize_t>(count));
  py::array_t<std::int64_t> period(static_cast<py::ssize_t>(count));
  value_column onset(count), superstable(count), delta(count), alpha(count), merging(count);
  for (std::size_t i = 0; i < count; ++i) {
    // k is the row's index, so the rows have to come in order from 0: the fourth row has k = 3.
    k.mutable_data()[i] = static_cast<std::int32_t>(i);
    period.mutable_data()[i] = rows[i].period;
    onset.add(rows[i].onset, options.digits);
    superstable.add(rows[i].superstable, options.digits);
    delta.add(rows[i].delta, options.digits);
    alpha.add(rows[i].alpha, options.digits);
    merging.add(rows[i].merging, options.digits);
  }
  record_builder table(count);
  table.add("k", "int32", k);
  table.add("period", "int64", period);
  table.add_values("onset", onset);
  table.add_values("superstable", superstable);
  table.add_values("delta", delta);
  table.add_values("alpha", alpha);
  table.add_values("merging", merging);
  return py::make_tuple(table.build(), cascade_estimates(rows, options.digits));
}

py::array window_array(const locate_options& options) {
  const auto rows = located_without_gil<std::vector<window_row>>(
      [&] { return locate_windows(options.period, options.from, options.to); });
  const std::size_t count = rows.size();
  py::array_t<std::int32_t> period(static_cast<py::ssize_t>(count));
  std::vector<std::string> born, word;
  value_column onset(count), superstable(count), doubling(count), end(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Every record repeats the one period asked for.
    period.mutable_data()[i] = options.period;
    born.push_back(rows[i].born);
    onset.add(rows[i].onset, options.digits);
    superstable.add(rows[i].superstable, options.digits);
    doubling.add(rows[i].doubling, options.digits);
    end.add(rows[i].end, options.digits);
    word.push_back(rows[i].word);
  }
  // born and word are plain texts without a bracket, so they go in through add_texts and get one
  // field each, where a located value gets four.
  record_builder table(count);
  table.add("period", "int32", period);
  table.add_texts("born", born);
  table.add_values("onset", onset);
  table.add_values("superstable", superstable);
  table.add_values("doubling", doubling);
  table.add_texts("word", word);
  table.add_values("end", end);
  return table.build();
}

py::array entropy_array(const locate_options& options) {
  const auto rows = located_without_gil<std::vector<entropy_row>>(
      [&] { return locate_entropy(options.r_texts); });
  const std::size_t count = rows.size();
  py::array_t<long double> r(static_cast<py::ssize_t>(count));
  std::vector<std::string> r_text;
  value_column entropy(count);
  for (std::size_t i = 0; i < count; ++i) {
    // r is given, not located: its decimal text is exact and this is the nearest the array holds
    // to it, so r has a number and a text but no bracket.
    r.mutable_data()[i] = numpy_longdouble(read_whole_real(rows[i].r).value);
    r_text.push_back(rows[i].r);
    entropy.add(rows[i].entropy, options.digits);
  }
  record_builder table(count);
  table.add_numbers("r", r);
  table.add_texts("r_text", r_text);
  table.add_values("entropy", entropy);
  return table.build();
}
