// A request from another thread to stop locating.  A computation of the
// cascade's deep rows runs for seconds inside one value, so the orbits look
// at the request every few thousand steps, and the cascade and the windows
// between their values; a caller that set the request gets locate_stopped
// instead of rows.  The program makes no request: its loops then look at a
// null pointer alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>

class locate_stopped : public std::runtime_error {
 public:
  locate_stopped() : std::runtime_error("stopped") {}
};

// While it lives, the locating done on the calling thread stops once
// `requested` is set.
class stop_request_scope {
 public:
  explicit stop_request_scope(const std::atomic<bool>& requested);
  stop_request_scope(const stop_request_scope&) = delete;
  stop_request_scope& operator=(const stop_request_scope&) = delete;
  ~stop_request_scope();

 private:
  const std::atomic<bool>* outer_;
};

// Throws locate_stopped when the calling thread's request is set.
void stop_if_requested();

// The steps of an orbit between two looks at the request: well under a
// millisecond of the slowest step.
inline constexpr std::int64_t steps_between_stop_checks = 4096;
