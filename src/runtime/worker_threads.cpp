/*
 * Starts threads that each run the same work, keeps the first exception under a mutex, and
 * rethrows it from join once every thread has ended.
 */
#include "runtime/worker_threads.h"

#include <algorithm>
#include <utility>

#include "extended/floating_point_environment.h"

worker_threads::worker_threads(std::int32_t count, const std::function<void()>& work,
                               std::function<void()> stop)
    : stop_(std::move(stop)) {
  const auto run = [this, work] {
    establish_floating_point_environment();
    try {
      work();
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      stop_();
    }
  };
  try {
    threads_.reserve(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) threads_.emplace_back(run);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the threads already started are
    // stopped and joined here.
    stop_();
    wait_for_all();
    throw;
  }
}

// Left early, by an exception, the workers may be waiting for what will not
// come: they are stopped first.
worker_threads::~worker_threads() {
  if (std::any_of(threads_.begin(), threads_.end(),
                  [](const std::thread& t) { return t.joinable(); })) {
    stop_();
  }
  wait_for_all();
}

void worker_threads::wait_for_all() {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void worker_threads::join() {
  wait_for_all();
  // Read without the lock: every thread that could write it has been joined.
  if (failure_) std::rethrow_exception(failure_);
}
