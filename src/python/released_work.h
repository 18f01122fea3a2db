// Work done without Python: the calling thread lets go of the GIL while the
// work runs on threads of its own, and looks for a signal (Ctrl-C) ten times
// a second; on one the work is told to stop, and once it has, the signal's
// exception (KeyboardInterrupt) is raised.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// Runs work(stopped) on count threads at once, each having set the
// floating-point environment, and returns when all have; work must end soon
// after stopped is set.  Throws pybind11::error_already_set for a signal's
// exception, and rethrows the first exception work let out.
void run_without_gil(std::int32_t count,
                     const std::function<void(std::atomic<bool>& stopped)>& work);
