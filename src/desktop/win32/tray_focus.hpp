// A press on the tray icon first hands the foreground to the notification
// area (the taskbar; Wine's tray window under Wine), and only then does the
// icon report the click; its menu then takes the foreground for the hidden
// window that owns it. A window of ours that loses the focus that way is not
// told at once: the loss is held while the user is busy with the tray, so a
// menu item still finds the windows as the user left them ("Search…" hides a
// shown quick window). The loss stands once the foreground goes on to any
// other window, ours or another program's (the foreground being nobody's is
// not going on); it is dropped when the window itself is activated again,
// which the tray asks for after its menu closed with the focus left on the
// tray. The backend holds one; main thread only.
// Internal to src/desktop.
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
  // `menu_owner`: the hidden window that takes the foreground for the menu.
  explicit TrayFocus(HWND menu_owner) : menu_owner_(menu_owner) {}
  TrayFocus(const TrayFocus&) = delete;
  TrayFocus& operator=(const TrayFocus&) = delete;

  // At a window's deactivation, `activated` being the window Windows names
  // as the one taking over (null when it belongs to another thread): true
  // when the loss is held.
  bool hold(HWND window, HWND activated);
  // One of our windows was activated.
  void activated(HWND window) { foreground_moved(window); }
  // The held window's kForegroundPollTimer fired.
  void poll() { foreground_moved(GetForegroundWindow()); }
  // The tray's menu closed and its item, if any, ran. A held window still
  // shown gets the focus back when the tray kept it.
  void menu_closed();
  // A window being destroyed is no longer held.
  void forget(HWND window);

 private:
  bool with_the_tray(HWND window) const;
  // The foreground went on from the tray: to a window, and not the tray's.
  bool moved_on(HWND now) const;
  void foreground_moved(HWND now);
  HWND take();

  HWND menu_owner_;
  HWND held_ = nullptr;
};

}  // namespace lv::desktop::win32
