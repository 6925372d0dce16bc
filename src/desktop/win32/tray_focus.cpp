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

}  // namespace

bool TrayFocus::hold(HWND window) {
  if (!is_notification_area(GetForegroundWindow())) return false;
  if (held_ && held_ != window) KillTimer(held_, kForegroundPollTimer);
  held_ = window;
  SetTimer(window, kForegroundPollTimer, kForegroundPollMs, nullptr);
  return true;
}

void TrayFocus::foreground_moved(HWND now) {
  if (!held_ || is_notification_area(now)) return;
  HWND lost = take();
  if (now != lost) SendMessageW(lost, kHeldFocusLostMessage, 0, 0);
}

HWND TrayFocus::take() {
  HWND held = held_;
  held_ = nullptr;
  if (held) KillTimer(held, kForegroundPollTimer);
  return held;
}

}  // namespace lv::desktop::win32
