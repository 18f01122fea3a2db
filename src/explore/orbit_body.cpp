#include "explore/orbit_body.h"

#include <cstdint>
#include <vector>

#include "map/logistic_map.h"
#include "text/result_line.h"
#include "measure/attracting_cycle.h"
#include "measure/lyapunov.h"
#include "measure/measure.h"
#include "text/significant_text.h"
#include "text/whole_real.h"

namespace {

// The texts in JSON hold digits, signs, points, "e", "inf" and "nan" only,
// but x0 is echoed as given.
std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

// Steps between two looks at the stop flag: about 2 ms in the x87 format.
constexpr std::int64_t steps_between_looks = 1 << 19;

}  // namespace

std::optional<std::string> orbit_json(const sweep_options& options, std::atomic<bool>& stopped) {
  const std::string r_text = options.grid.text(0);
  const extended_real r = read_whole_real(r_text).value;
  std::vector<extended_real> points(static_cast<std::size_t>(options.points));
  const std::optional<extended_real> first =
      iterate_logistic_map_unless_stopped(r, options.x0, options.skip, stopped, steps_between_looks);
  if (!first) return std::nullopt;
  // At most 100000 points: well under a stretch of the skip.
  fill_logistic_orbit(r, *first, points);
  if (stopped) return std::nullopt;
  const attracting_cycle cycle = approached_cycle(r, points);
  // The sweep's own text: the exact mean rounded once to six digits.
  const std::string lyapunov = lyapunov_text(r, lyapunov_points(points, cycle.period), 0);

  std::string json = "{\"r\": " + json_string(r_text) +
                     ", \"x0\": " + json_string(options.x0_text) +
                     ", \"skip\": " + std::to_string(options.skip) +
                     ", \"period\": " + std::to_string(cycle.period) +
                     ", \"cycle\": " + std::to_string(cycle_length(points)) +
                     ", \"lyapunov\": " + json_string(lyapunov) +
                     ", \"multiplier\": " + json_string(significant_text(cycle.multiplier, 6)) +
                     ", \"values\": [";
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (k != 0) json += ", ";
    json += json_string(significant_text(points[k], most_significant_digits));
  }
  return json + "]}\n";
}
