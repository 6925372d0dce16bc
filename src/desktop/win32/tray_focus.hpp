// A press on the tray icon first hands the foreground to the notification
// area (the taskbar; Wine's tray window under Wine), and only then does the
// icon report the click. A window of ours that loses the focus that way is not
// told at once: the loss is held until the tray's menu gives the window the
// focus back, or the foreground moves on to any other window, ours or
// another program's. Main thread only. Internal to src/desktop.
#pragma once

#include <windows.h>

namespace lv::desktop::win32 {

// Sent to a window whose held focus loss stands after all.
inline constexpr UINT kHeldFocusLostMessage = WM_APP + 16;

// At a window's deactivation: true when its loss is held.
bool hold_focus_loss(HWND window);
// The foreground went to `now` (one of our windows, at its activation).
void foreground_moved(HWND now);
// The window whose loss is held, no longer held; null when none is.
HWND take_held_focus_loss();

}  // namespace lv::desktop::win32
