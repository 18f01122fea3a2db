/*
 * Gives each thread a stop flag to poll, restoring the outer scope's on exit.
 */
#include "locate/stop_request.h"

namespace {
thread_local const std::atomic<bool>* watched = nullptr;
}  // namespace

// Only the address is kept, so `requested` must outlive the scope.
stop_request_scope::stop_request_scope(const std::atomic<bool>& requested) : outer_(watched) {
  watched = &requested;
}

stop_request_scope::~stop_request_scope() { watched = outer_; }

void stop_if_requested() {
  if (watched != nullptr && watched->load(std::memory_order_relaxed)) throw locate_stopped();
}
