// A request for a frame of the diagram or for an orbit, checked by the
// sweep's own option code: its parameters carry the sweep's option names,
// each name=value the value of --name, so a bad value gets the sweep's
// message.  Then the caps on the work one request may cause.
#pragma once

#include <cstdint>

#include "explore/query.h"
#include "locate/options.h"
#include "sweep/options.h"

struct frame_limits {
  std::int64_t cells = 4'000'000;                       // columns x rows of a frame
  std::int64_t steps = 1'000'000'000;                   // steps of the map a request
  std::int32_t orbit_points = 100'000;                  // points of an orbit
  std::int64_t measure_bytes = std::int64_t{16} << 20;  // a /measure table, reckoned
};

// The frame's size when the request names none.
inline constexpr std::string_view default_density = "1200x800";

// The sweep's options for GET /density: from, to, r-count (or its old name
// steps), x0, skip, points, density, x-from, x-to, run on threads workers.
// Throws option_error.
sweep_options density_options(const query_parameters& parameters, std::int32_t threads,
                              const frame_limits& limits);

// The sweep's options for GET /measure: from, to, r-count (or steps), x0,
// skip, points, digits, with --measure, on threads workers.  Each worker
// holds one orbit whole, so points is capped as an orbit's.  Throws
// option_error.
sweep_options measure_options(const query_parameters& parameters, std::int32_t threads,
                              const frame_limits& limits);

// The options of GET /orbit: r (required), x0, skip, points.
sweep_options orbit_options(const query_parameters& parameters, const frame_limits& limits);

// The locator's options for GET /locate: cascade, or period with from and
// to, and digits, checked by the locator's own code, whose caps (row 20,
// period 16) hold; the answer's deadline bounds the time.
locate_options locate_request(const query_parameters& parameters);
