// The Windows road of the default window icon, in steps the tests reach.
#pragma once

#include <windows.h>

#include <optional>

#include "config/window_icon.hpp"

namespace lv {

inline constexpr int APP_ICON_RESOURCE_ID = 32512;

// Loads icon `resource_id` of `module` at `size` and converts it. Every system
// object is released on every path.
std::optional<RgbaImage> load_icon_resource(HMODULE module, int resource_id, IconSize size);

// The icon's colour bitmap as RGBA, its transparency from the mask when the
// colour bitmap carries no alpha at all. None for a monochrome icon (no colour
// bitmap). Does not destroy `icon`.
std::optional<RgbaImage> icon_to_rgba(HICON icon);

}  // namespace lv
