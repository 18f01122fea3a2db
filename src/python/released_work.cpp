/*
 * Runs work on worker threads while the calling thread, without the GIL, wakes every 100 ms to
 * check for Python signals. Caller and workers share the stopped flag and a count of ended
 * threads, which ends the waiting loop.
 */
#include "python/released_work.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <pybind11/pybind11.h>

#include "runtime/worker_threads.h"

namespace py = pybind11;

namespace {

// How many of the threads have ended, however they ended.
class finished_count {
 public:
  void add() {
    {
      const std::lock_guard lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  }
  // True once count have ended; false when timeout passed first.
  bool wait_for(std::int32_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int32_t count_ = 0;
};

struct finish_on_exit {
  finished_count& finished;
  ~finish_on_exit() { finished.add(); }
};

}  // namespace

void run_without_gil(std::int32_t count,
                     const std::function<void(std::atomic<bool>& stopped)>& work) {
  std::atomic<bool> stopped{false};
  bool interrupted = false;
  {
    const py::gil_scoped_release released;
    finished_count finished;
    worker_threads threads(
        count,
        [&] {
          // Counts the thread even when work throws; otherwise the loop below would never see the
          // full count.
          const finish_on_exit guard{finished};
          work(stopped);
        },
        [&] { stopped = true; });
    while (!finished.wait_for(count, std::chrono::milliseconds(100))) {
      const py::gil_scoped_acquire held;
      if (PyErr_CheckSignals() != 0) {
        interrupted = true;
        stopped = true;
        break;
      }
    }
    threads.join();
  }
  // Thrown outside the block, where the GIL is held again, since error_already_set takes over the
  // pending Python error.
  if (interrupted) throw py::error_already_set();
}
