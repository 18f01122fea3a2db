#include "runtime/processor_count.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace {

// The words of a small file, or none if it cannot be read.
std::optional<std::string> first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

// QUOTA / PERIOD processors, rounded up: a quota of 1.5 processors lets 2
// threads each make progress.  None for "max", or for numbers that make no
// quota (cgroup v1 writes -1 for none).
std::optional<std::int32_t> processors_of(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  const long long processors = (quota + period - 1) / period;
  return static_cast<std::int32_t>(std::clamp<long long>(processors, 1, 1 << 20));
}

std::optional<std::int32_t> cpu_max_processors(const std::string& path) {
  const auto line = first_line(path);
  if (!line) return std::nullopt;
  std::istringstream words(*line);
  std::string quota;
  long long period = 0;
  if (!(words >> quota >> period) || quota == "max") return std::nullopt;
  try {
    return processors_of(std::stoll(quota), period);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<long long> number_in(const std::string& path) {
  const auto line = first_line(path);
  if (!line) return std::nullopt;
  try {
    return std::stoll(*line);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::int32_t> least(std::optional<std::int32_t> a, std::optional<std::int32_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

std::optional<std::int32_t> cpu_quota_processors(const std::string& cgroup_root,
                                                 const std::string& self_cgroup) {
  std::optional<std::int32_t> found;
  std::istringstream lines(self_cgroup);
  // Lines "ID:CONTROLLERS:PATH"; "0::PATH" is cgroup v2's.
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == line.npos ? line.npos : line.find(':', first + 1);
    if (second == line.npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      // A quota set on a parent holds its children too.  Inside a cgroup
      // namespace the path is "/", the container's own cgroup at the root.
      for (;;) {
        found = least(found, cpu_max_processors(cgroup_root + path + "/cpu.max"));
        if (path.empty() || path == "/") break;
        path.erase(path.rfind('/'));
      }
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      // A container's own cgroup may be mounted at the root, whatever the
      // path says.
      for (const std::string& folder :
           {cgroup_root + "/cpu,cpuacct" + path, cgroup_root + "/cpu" + path,
            cgroup_root + "/cpu,cpuacct", cgroup_root + "/cpu"}) {
        const auto quota = number_in(folder + "/cpu.cfs_quota_us");
        const auto period = number_in(folder + "/cpu.cfs_period_us");
        if (quota && period) {
          found = least(found, processors_of(*quota, *period));
          break;
        }
      }
    }
  }
  return found;
}

std::int32_t available_processors() {
  std::int32_t count = 0;
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
  std::ifstream self("/proc/self/cgroup");
  std::ostringstream text;
  text << self.rdbuf();
  if (const auto quota = cpu_quota_processors("/sys/fs/cgroup", text.str())) {
    if (count == 0 || *quota < count) count = *quota;
  }
#elif defined(_WIN32)
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0 &&
      process_mask != 0) {
    count = std::popcount(static_cast<std::uint64_t>(process_mask));
  }
#endif
  if (count > 0) return count;
  const unsigned all = std::thread::hardware_concurrency();
  return all == 0 ? 1 : static_cast<std::int32_t>(all);
}
