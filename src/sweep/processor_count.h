#pragma once

#include <cstdint>

// The processors this process may run on: its affinity mask where the system
// has one (so taskset and a container's CPU set count), otherwise all the
// processors there are; at least 1.
std::int32_t available_processors();
