// GET /orbit: the points of one r and what they measure, as JSON.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "sweep/options.h"

// options: a grid of one r, as orbit_options makes it.  {"r": text,
// "x0": text, "skip": N, "values": [x(N)..., each to 21 significant
// digits as text], "period": p, "cycle": c, "lyapunov": its six-digit
// text}, or no value once stopped is set.
std::optional<std::string> orbit_json(const sweep_options& options, std::atomic<bool>& stopped);
