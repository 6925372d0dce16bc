#include "desktop/win32/tray_focus.hpp"

#include <array>
#include <string_view>

namespace lv::desktop::win32 {
namespace {

constexpr UINT kForegroundPollMs = 100;

HWND g_held = nullptr;
UINT_PTR g_poll = 0;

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

HWND release() {
  HWND held = g_held;
  g_held = nullptr;
  if (g_poll) KillTimer(nullptr, g_poll);
  g_poll = 0;
  return held;
}

// Windows of other programs taking the foreground are not announced to us:
// while a loss is held, the foreground is looked at.
void CALLBACK poll_foreground(HWND, UINT, UINT_PTR, DWORD) { foreground_moved(GetForegroundWindow()); }

}  // namespace

bool hold_focus_loss(HWND window) {
  if (!is_notification_area(GetForegroundWindow())) return false;
  g_held = window;
  if (!g_poll) g_poll = SetTimer(nullptr, 0, kForegroundPollMs, &poll_foreground);
  return true;
}

void foreground_moved(HWND now) {
  if (!g_held || is_notification_area(now)) return;
  HWND lost = release();
  if (now != lost) SendMessageW(lost, kHeldFocusLostMessage, 0, 0);
}

HWND take_held_focus_loss() { return release(); }

}  // namespace lv::desktop::win32
