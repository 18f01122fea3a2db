/*
 * Computes the orbit of a single r, measures it and writes both as one JSON object. The points are
 * filled in whole before they are measured, and a stop during the skipped steps or the filling
 * gives no value instead of a partial answer.
 */
#include "explore/orbit_body.h"

#include <cstdint>
#include <vector>

#include "map/orbit.h"
#include "measure/measure.h"
#include "text/result_line.h"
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

}  // namespace

std::optional<std::string> orbit_json(const sweep_options& options, std::atomic<bool>& stopped) {
  const std::string r_text = options.grid.text(0);
  // r is read back from the text that the answer echoes, so the orbit belongs to exactly the r
  // shown.
  const extended_real r = read_whole_real(r_text).value;
  std::vector<extended_real> points(static_cast<std::size_t>(options.points));
  std::optional<logistic_orbit> orbit =
      logistic_orbit::unless_stopped(r, options.x0, options.skip, stopped);
  if (!orbit || !orbit->fill_unless_stopped(points, stopped)) return std::nullopt;
  const orbit_measures measures = measure_orbit(r, points);

  // The real numbers go out as strings, because JSON has no number for inf or nan and a reader
  // could round the digits; the integers stay plain numbers.
  std::string json =
      "{\"r\": " + json_string(r_text) + ", \"x0\": " + json_string(options.x0_text) +
      ", \"skip\": " + std::to_string(options.skip) +
      ", \"period\": " + std::to_string(measures.period) +
      ", \"cycle\": " + std::to_string(measures.cycle) +
      ", \"lyapunov\": " + json_string(measures.lyapunov_text(0)) +
      ", \"multiplier\": " + json_string(measures.multiplier_text(0)) + ", \"values\": [";
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (k != 0) json += ", ";
    json += json_string(significant_text(points[k], most_significant_digits));
  }
  return json + "]}\n";
}
