// The window-state file: one JSON object per window label.
#pragma once

#include <map>
#include <string>

#include "desktop/core.hpp"

namespace lv::desktop::detail {

using WindowStates = std::map<std::string, SavedWindowState>;

Json window_states_to_json(const WindowStates& states);
// Entries that are not well-formed are skipped; the rest are kept.
WindowStates window_states_from_json(const Json& json);

// Missing or unreadable file: no states.
WindowStates read_window_states(const std::string& path);
Status write_window_states(const std::string& path, const WindowStates& states);

}  // namespace lv::desktop::detail
