// A press on the tray icon first hands the foreground to the notification
// area (the taskbar; Wine's tray window under Wine), and only then does the
// icon report the click. A window of ours that loses the focus that way is not
// told at once: the loss is held until the tray's menu gives the window the
// focus back, or the foreground moves on to any other window, ours or
// another program's. The backend holds one; main thread only. Internal to
// src/desktop.
#pragma once

#include <windows.h>

namespace lv::desktop::win32 {

// Sent to a window whose held focus loss stands after all.
inline constexpr UINT kHeldFocusLostMessage = WM_APP + 16;
// The held window's timer: windows of other programs taking the foreground
// are not announced to us, so while a loss is held the foreground is looked at.
inline constexpr UINT_PTR kForegroundPollTimer = 0x4C46;

class TrayFocus {
 public:
  TrayFocus() = default;
  TrayFocus(const TrayFocus&) = delete;
  TrayFocus& operator=(const TrayFocus&) = delete;

  // At a window's deactivation: true when its loss is held.
  bool hold(HWND window);
  // The foreground went to `now` (one of our windows, at its activation).
  void foreground_moved(HWND now);
  // The held window's kForegroundPollTimer fired.
  void poll() { foreground_moved(GetForegroundWindow()); }
  // The window whose loss is held, no longer held; null when none is.
  HWND take();

 private:
  HWND held_ = nullptr;
};

}  // namespace lv::desktop::win32
