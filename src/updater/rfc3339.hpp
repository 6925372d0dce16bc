// RFC 3339 date-times ("2024-05-01T12:30:00Z", "2024-05-01t12:30:00.5+02:00").
#pragma once

#include <string_view>

#include "base/result.hpp"

namespace lv::updater {

// Checks the text against RFC 3339's date-time production, with real calendar
// days (leap years included), hours 00-23, minutes 00-59, seconds 00-60 and
// offsets up to 23:59. Gives the reason on failure.
Status check_rfc3339(std::string_view text);

}  // namespace lv::updater
