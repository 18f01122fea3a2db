/*
 * A failed affinity query is not an error: it falls through to the standard library's count, as on
 * platforms without a branch of their own.
 */
#include "sweep/processor_count.h"

#include <bit>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

std::int32_t available_processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#elif defined(_WIN32)
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0 &&
      process_mask != 0) {
    return std::popcount(static_cast<std::uint64_t>(process_mask));
  }
#endif
  const unsigned count = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when it cannot tell, and callers rely on at least 1.
  return count == 0 ? 1 : static_cast<std::int32_t>(count);
}
