/*
 * Holds one exchange at the console: three asks in turn fill r, x0 and n, then the iterated value
 * is written as one line. The functions share a session, whose two failure fields decide what
 * still runs. After a failed read the remaining prompts and the result line still appear, but
 * nothing more is read; after a failed write all output, reading and iterating stop.
 */
#include "dialogue/dialogue.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "map/logistic_map.h"
#include "text/number_reader.h"
#include "text/result_line.h"

namespace {
constexpr const char* program_name = "logistic-map";

struct session {
  char_source& in;
  std::FILE* out;
  std::FILE* err;
  bool input_failed = false;
  int write_error = 0;  // errno of the first failed write
};

const char* reason_text(read_failure failure) {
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
  return "";
}

// Writes and flushes at once, so that a prompt is seen before the read waits.
void show(session& s, std::string_view text) {
  if (s.write_error != 0) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), s.out) != text.size() || std::fflush(s.out) != 0) {
    // EIO stands in when errno stayed 0, since a zero here would count as no failure.
    s.write_error = errno != 0 ? errno : EIO;
  }
}

void report_read_failure(session& s, const char* name, read_failure failure) {
  s.input_failed = true;
  // A failed read also arrives as end_of_input; only the source's error number tells the two
  // apart.
  if (failure == read_failure::end_of_input && s.in.error() != 0) {
    std::fprintf(s.err, "%s: %s: read error: %s\n", program_name, name,
                 std::strerror(s.in.error()));
  } else {
    std::fprintf(s.err, "%s: %s: %s\n", program_name, name, reason_text(failure));
  }
}

// Reads one quantity unless an earlier read or write failed; a quantity
// that is not read keeps the value it has.
template <class Value, class Reader>
void ask(session& s, const char* prompt, const char* name, Value& value, Reader read) {
  show(s, prompt);
  // Tested after the prompt, because showing it may itself have failed.
  if (s.input_failed || s.write_error != 0) return;
  const auto got = read(s.in);
  if (got.failure != read_failure::none) {
    report_read_failure(s, name, got.failure);
    return;
  }
  value = got.value;
}
}  // namespace

int run_dialogue(char_source& in, std::FILE* out, std::FILE* err) {
  session s{in, out, err};
  extended_real r = unread_extended();
  extended_real x0 = unread_extended();
  // Read last, so any failed read leaves it 0 and the result line is for step 0.
  std::int32_t n = 0;
  ask(s, "r = ", "r", r, read_real);
  ask(s, "x0 = ", "x0", x0, read_real);
  ask(s, "n = ", "n", n, read_step_count);
  if (s.write_error == 0) {
    x0 = iterate_logistic_map(r, x0, n);
    show(s, result_line(n, x0).text());
  }
  // Tested again, since writing the result line can fail too.
  if (s.write_error != 0) {
    std::fprintf(err, "%s: write error: %s\n", program_name, std::strerror(s.write_error));
    return 1;
  }
  return s.input_failed ? 1 : 0;
}
