// libFuzzer target: any bytes as the standard input of the dialogue, run in
// process, checked against a model that is slow but plainly right.  The
// model finds each token with the grammar written out on a std::string and
// converts it with the C library (glibc's strtold rounds correctly to the
// x87 extended format; strtoll for n).  The program must agree with it on
// - each quantity read: the same 80 bits, or the same failure, and the same
//   text left for the next read;
// - the whole dialogue: the same standard output bytes, the same message on
//   standard error and the same exit status.
// Inputs whose n passes max_checked_steps are checked on their reads only,
// so that no run spends seconds on a two-billion-step iteration.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "dialogue/dialogue.h"
#include "extended/floating_point_environment.h"
#include "extended/real.h"
#include "support/test_support.h"
#include "text/char_source.h"
#include "text/number_reader.h"
#include "text/scanner.h"

namespace {

constexpr std::int32_t max_checked_steps = 10'000;

[[noreturn]] void mismatch(const char* what, std::string_view expected, std::string_view actual) {
  std::fprintf(stderr, "MISMATCH in %s\n  model:   \"%.*s\"\n  program: \"%.*s\"\n", what,
               static_cast<int>(expected.size()), expected.data(), static_cast<int>(actual.size()),
               actual.data());
  std::abort();
}

// ---- The model ----

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The text still to be read; the character that does not fit stays in it.
class model_text {
 public:
  explicit model_text(std::string_view text) : rest_(text) {}
  [[nodiscard]] int peek() const {
    return rest_.empty() ? -1 : static_cast<unsigned char>(rest_[0]);
  }
  char take() {
    const char c = rest_[0];
    rest_.remove_prefix(1);
    return c;
  }
  void take_digits(std::string& token) {
    while (is_digit(peek())) token += take();
  }
  void take_sign(std::string& token) {
    if (peek() == '+' || peek() == '-') token += take();
  }
  [[nodiscard]] std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

struct model_real {
  long double value = 0;
  read_failure failure = read_failure::none;
};

// Leading white space; then the text of a number, or the reason there is none.
read_failure skip_space(model_text& in) {
  while (is_space(in.peek())) in.take();
  return in.peek() < 0 ? read_failure::end_of_input : read_failure::none;
}

model_real model_read_real(model_text& in) {
  if (skip_space(in) != read_failure::none) return {0, read_failure::end_of_input};
  std::string token;
  in.take_sign(token);
  in.take_digits(token);
  if (in.peek() == '.') {
    token += in.take();
    in.take_digits(token);
  }
  if (token.find_first_of("0123456789") == std::string::npos)
    return {0, read_failure::not_a_number};
  if (in.peek() == 'e' || in.peek() == 'E') {
    token += in.take();
    in.take_sign(token);
    if (!is_digit(in.peek())) return {0, read_failure::not_a_number};
    in.take_digits(token);
  }
  errno = 0;
  const long double value = std::strtold(token.c_str(), nullptr);
  // ERANGE also comes with underflow, which is a value (0 or subnormal).
  if (errno == ERANGE && std::isinf(value)) return {0, read_failure::out_of_range};
  return {value, read_failure::none};
}

integer_scan model_read_integer(model_text& in) {
  if (skip_space(in) != read_failure::none) return {0, read_failure::end_of_input};
  std::string token;
  in.take_sign(token);
  in.take_digits(token);
  if (token.empty() || !is_digit(token.back())) return {0, read_failure::not_a_number};
  errno = 0;
  const long long value = std::strtoll(token.c_str(), nullptr, 10);
  if (errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return {0, read_failure::out_of_range};
  }
  return {static_cast<std::int32_t>(value), read_failure::none};
}

const char* reason(read_failure failure) {
  switch (failure) {
    case read_failure::not_a_number:
      return "not a number";
    case read_failure::out_of_range:
      return "out of range";
    case read_failure::end_of_input:
      return "end of input";
    case read_failure::none:
      break;
  }
  return "none";
}

// What the dialogue must do with this input.
struct model_dialogue {
  long double r = std::numeric_limits<long double>::quiet_NaN();
  long double x0 = std::numeric_limits<long double>::quiet_NaN();
  std::int32_t n = 0;
  std::string err;

  [[nodiscard]] std::string out() const {
    long double x = x0;
    for (std::int32_t k = 0; k < n; ++k) x = (r * x) * (1 - x);
    char line[64];
    std::snprintf(line, sizeof line, "x%d = %g\n", static_cast<int>(n), static_cast<double>(x));
    return std::string("r = x0 = n = ") + line;
  }
};

// ---- The comparison ----

void compare_failure(const char* name, read_failure expected, read_failure actual) {
  if (expected != actual) mismatch(name, reason(expected), reason(actual));
}

void compare_rest(const char* name, const model_text& model, const string_source& program) {
  if (model.rest() != program.rest()) mismatch(name, model.rest(), program.rest());
}

std::string message(const char* name, read_failure failure) {
  return std::string("logistic-map: ") + name + ": " + reason(failure) + "\n";
}

// Reads r or x0 with both; false after a failure, which ends the reading.
bool check_real(const char* name, model_text& model, string_source& program, long double& value,
                std::string& err) {
  const model_real expected = model_read_real(model);
  const real_read actual = read_real(program);
  compare_failure(name, expected.failure, actual.failure);
  if (expected.failure != read_failure::none) {
    err = message(name, expected.failure);
    return false;
  }
  if (!identical(expected.value, actual.value))
    mismatch(name, describe(expected.value), describe(actual.value));
  compare_rest(name, model, program);
  value = expected.value;
  return true;
}

void check_integer(const char* name, model_text& model, string_source& program, std::int32_t& value,
                   std::string& err) {
  const integer_scan expected = model_read_integer(model);
  const integer_scan actual = read_step_count(program);
  compare_failure(name, expected.failure, actual.failure);
  if (expected.failure != read_failure::none) {
    err = message(name, expected.failure);
    return;
  }
  if (expected.value != actual.value)
    mismatch(name, std::to_string(expected.value), std::to_string(actual.value));
  compare_rest(name, model, program);
  value = expected.value;
}

// The model's dialogue, each of its reads checked against the program's readers.
model_dialogue checked_reads(std::string_view input) {
  model_text model(input);
  string_source program(input);
  model_dialogue d;
  if (check_real("r", model, program, d.r, d.err) &&
      check_real("x0", model, program, d.x0, d.err)) {
    check_integer("n", model, program, d.n, d.err);
  }
  return d;
}

struct captured_stream {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&data, &size);
  captured_stream() = default;
  captured_stream(const captured_stream&) = delete;
  captured_stream& operator=(const captured_stream&) = delete;
  ~captured_stream() {
    if (file != nullptr) std::fclose(file);
    std::free(data);
  }
  std::string text() {
    std::fflush(file);
    return {data, size};
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  establish_floating_point_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const model_dialogue expected = checked_reads(input);
  if (expected.n > max_checked_steps) return -1;  // not worth keeping in the corpus either
  string_source in(input);
  captured_stream out, err;
  const int status = run_dialogue(in, out.file, err.file);
  if (const std::string expected_out = expected.out(); expected_out != out.text()) {
    mismatch("standard output", expected_out, out.text());
  }
  if (expected.err != err.text()) mismatch("standard error", expected.err, err.text());
  const int expected_status = expected.err.empty() ? 0 : 1;
  if (expected_status != status)
    mismatch("exit status", std::to_string(expected_status), std::to_string(status));
  return 0;
}
