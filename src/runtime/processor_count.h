#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The processors this process may run on: its affinity mask where the system
// has one (so taskset and a container's CPU set count), otherwise all the
// processors there are, and no more than its CPU quota allows; at least 1.
std::int32_t available_processors();

// The processors a CPU quota gives, rounded up: from cgroup v2's cpu.max
// ("QUOTA PERIOD", or "max" for none) of the process's own cgroup and each
// one above it, the least of them; or from cgroup v1's cpu.cfs_quota_us and
// cpu.cfs_period_us.  cgroup_root is where the cgroup file systems are
// mounted (/sys/fs/cgroup), self_cgroup the text of /proc/self/cgroup.  No
// value when no quota applies.
std::optional<std::int32_t> cpu_quota_processors(const std::string& cgroup_root,
                                                 const std::string& self_cgroup);
