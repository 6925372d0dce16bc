// Keeps a saved window usable on the monitors there are now. A file from
// another monitor layout, an older version or an editor can hold a window
// larger than any screen (a 70000-pixel window never gets its web page) or
// one placed off every screen.
#pragma once

#include <functional>
#include <optional>

#include "desktop/core.hpp"

namespace lv::desktop::detail {

// The monitor holding a point of the virtual screen (physical pixels), if any.
using MonitorAt = std::function<std::optional<Monitor>(PhysicalPoint)>;

// A state whose title bar lies on a monitor keeps its place there, moved and
// shrunk (never below the minimum size) into that monitor's work area. Any
// other state gets the built size, centred on `fallback`'s work area. With no
// monitor known at all there is nothing to measure against: `saved` as it is.
SavedWindowState fit_window_state(const SavedWindowState& saved, const BuiltSizes& built, const MonitorAt& monitor_at,
                                  const std::optional<Monitor>& fallback);

}  // namespace lv::desktop::detail
