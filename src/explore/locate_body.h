// GET /locate: the locator's table of the cascade or of a period's windows,
// for the page's marks on the diagram.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "locate/options.h"

// The bytes logistic-map-locate writes for the same options; none once
// stopped is set, which the locating sees within a few thousand steps of an
// orbit.  Throws locate_failure for a value it cannot enclose.
std::optional<std::string> located_text(const locate_options& options, std::atomic<bool>& stopped);
