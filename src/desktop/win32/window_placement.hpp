// Windows gives a window's normal place, the one it has when neither
// maximised nor minimised, in workspace coordinates (GetWindowPlacement), and
// every other place in screen coordinates (GetWindowRect, SetWindowPos). The
// saved window state holds screen coordinates only. Internal to src/desktop.
#pragma once

#include <windows.h>

namespace lv::desktop::win32 {

// The normal place of `placement` in screen coordinates. For a top-level
// window other than a tool window, Windows moves it back by how far the work
// area of the window's monitor (`monitor`) starts from that monitor's own
// top-left corner: the width of a taskbar at its left, the height of one at
// its top. A tool window has it in screen coordinates already.
RECT normal_place_on_screen(const WINDOWPLACEMENT& placement, bool tool_window, const MONITORINFO& monitor);

}  // namespace lv::desktop::win32
