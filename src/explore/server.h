// The explorer's HTTP server: the page's files and the computed frames, on
// Boost.Beast.  One request a connection: its answer closes it, and a
// client that leaves before its frame is done has the frame stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "explore/frame_request.h"

// The address or port could not be had; the message says which and why.
class listen_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct server_settings {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;    // 0 for any free one
  std::int32_t threads = 1;  // the sweep's workers a frame
  frame_limits limits;
  int frames_in_flight = 32;  // frames and orbits computed or waiting; more get 503
  int frames_at_once = 2;     // frames computed at the same time
  int orbits_at_once = 2;     // orbits, one thread each, on threads of their own
  int connections = 256;      // open at once; more are closed unanswered
  // The answers written and not yet read, all of them together: one past
  // it gets 503.
  std::size_t answer_bytes = std::size_t{256} << 20;
};

class explore_server {
 public:
  // Listens at once.  Throws option_error for an address that is no IP
  // address, listen_error when it cannot be had.
  explicit explore_server(const server_settings& settings);
  ~explore_server();
  explore_server(const explore_server&) = delete;
  explore_server& operator=(const explore_server&) = delete;

  // What to print: http://127.0.0.1:PORT/
  [[nodiscard]] std::string url() const;
  [[nodiscard]] bool on_loopback() const;
  // Serves until SIGINT or SIGTERM or stop(), then stops the frames and returns.
  void run();
  // From any thread: run() returns soon.
  void stop();

  struct state;  // the sessions' view of the server

 private:
  std::unique_ptr<state> state_;
};
