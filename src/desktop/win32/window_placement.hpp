// Windows gives a window's normal place, the one it has when neither
// maximised nor minimised, in workspace coordinates (GetWindowPlacement), and
// every other place in screen coordinates (GetWindowRect, SetWindowPos). The
// saved window state holds screen coordinates only. Internal to src/desktop.
#pragma once

#include <windows.h>

#include <optional>

#include "desktop/geometry.hpp"

namespace lv::desktop::win32 {

// The dots per inch of a monitor at scale 1.
inline constexpr UINT kDefaultDpi = 96;

// The monitor `handle` names, or none when Windows can't say what it is (the
// handle is stale after a display change, or names no monitor): the caller
// then has no monitor rather than one of no size at 0,0.
std::optional<Monitor> read_monitor(HMONITOR handle);

// The normal place of `placement` in screen coordinates. For a top-level
// window other than a tool window, Windows moves it back by how far the work
// area of the window's monitor (`monitor`) starts from that monitor's own
// top-left corner: the width of a taskbar at its left, the height of one at
// its top. A tool window has it in screen coordinates already.
RECT normal_place_on_screen(const WINDOWPLACEMENT& placement, bool tool_window, const MONITORINFO& monitor);

}  // namespace lv::desktop::win32
