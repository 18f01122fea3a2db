// Worker threads for the sweep, the explorer and the module.  Each sets the
// floating-point environment first, as the program does at start-up: the x87
// control word belongs to the thread, and a new thread's is not guaranteed
// to be the program's.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class worker_threads {
 public:
  // Starts count threads running work.  The first exception a thread lets
  // out calls stop, so that the others can end early, and join rethrows it;
  // if a thread cannot be started, stop is called, the started ones are
  // joined and the error is thrown.
  worker_threads(std::int32_t count, const std::function<void()>& work, std::function<void()> stop);
  worker_threads(const worker_threads&) = delete;
  worker_threads& operator=(const worker_threads&) = delete;
  ~worker_threads();

  // Waits for all of them; rethrows the first exception one of them let out.
  void join();

 private:
  void wait_for_all();

  std::function<void()> stop_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::exception_ptr failure_;
};
