/*
 * Runs the locator for a cascade if one is set, else for a period's windows, and turns the
 * exception that reports a stop into an empty result.
 */
#include "explore/locate_body.h"

#include "locate/cascade.h"
#include "locate/stop_request.h"
#include "locate/windows.h"

std::optional<std::string> located_text(const locate_options& options, std::atomic<bool>& stopped) {
  const stop_request_scope scope(stopped);
  try {
    if (options.cascade) return cascade_table(locate_cascade(*options.cascade), options.digits);
    return window_table(locate_windows(options.period, options.from, options.to), options.period,
                        options.digits);
  } catch (const locate_stopped&) {
    return std::nullopt;
  }
}
