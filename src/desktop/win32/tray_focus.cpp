#include "desktop/win32/tray_focus.hpp"

#include <array>
#include <string_view>

namespace lv::desktop::win32 {
namespace {

constexpr UINT kForegroundPollMs = 100;

bool is_notification_area(HWND window) {
  static constexpr std::array<std::wstring_view, 5> kClasses{
      L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd", L"NotifyIconOverflowWindow",
      L"TopLevelWindowForOverflowXamlIsland", L"__winex11_standalone_tray"};
  wchar_t name[64] = {};
  const HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
  if (!root || GetClassNameW(root, name, 64) == 0) return false;
  for (auto known : kClasses)
    if (known == name) return true;
  return false;
}

bool pointer_on_notification_area() {
  POINT at{};
  return GetCursorPos(&at) && is_notification_area(WindowFromPoint(at));
}

}  // namespace

bool TrayFocus::with_the_tray(HWND window) const {
  return window && (window == menu_owner_ || is_notification_area(window));
}

bool TrayFocus::moved_on(HWND now) const { return now && !with_the_tray(now); }

bool TrayFocus::hold(HWND window, HWND activated) {
  const HWND foreground = GetForegroundWindow();
  // Under Wine the press can leave the foreground with nobody for a moment
  // before the notification area takes it: the pointer on it tells.
  const bool to_the_tray = with_the_tray(activated) || with_the_tray(foreground) ||
                           (!foreground && pointer_on_notification_area());
  if (!to_the_tray) return false;
  if (held_ && held_ != window) {
    // A second window lost the focus to the tray: the first one's loss stands.
    HWND first = take();
    PostMessageW(first, kHeldFocusLostMessage, 0, 0);
  }
  held_ = window;
  SetTimer(window, kForegroundPollTimer, kForegroundPollMs, nullptr);
  return true;
}

void TrayFocus::foreground_moved(HWND now) {
  if (!held_ || !moved_on(now)) return;
  HWND lost = take();
  if (now != lost) SendMessageW(lost, kHeldFocusLostMessage, 0, 0);
}

void TrayFocus::menu_closed() {
  if (!held_) return;
  const HWND now = GetForegroundWindow();
  if (moved_on(now)) return foreground_moved(now);
  if (!IsWindowVisible(held_)) {
    take();  // the menu's item hid it
    return;
  }
  // Its activation drops the hold; should Windows refuse, the poll still
  // settles it.
  SetForegroundWindow(held_);
}

void TrayFocus::forget(HWND window) {
  if (held_ == window) take();
}

HWND TrayFocus::take() {
  HWND held = held_;
  held_ = nullptr;
  if (held) KillTimer(held, kForegroundPollTimer);
  return held;
}

}  // namespace lv::desktop::win32
