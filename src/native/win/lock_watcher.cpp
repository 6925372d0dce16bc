#include "native/win/lock_watcher.hpp"

#include <wtsapi32.h>

#include <cstdio>
#include <cstring>

#include "native/lock_watcher.hpp"
#include "native/lock_watcher_thread.hpp"

namespace lv::native::win {
namespace {

// GUID_CONSOLE_DISPLAY_STATE: notifications carry the display state as a DWORD.
constexpr GUID kConsoleDisplayState = {0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};

bool is_lock_trigger(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_WTSSESSION_CHANGE) return wparam == WTS_SESSION_LOCK;
  if (message != WM_POWERBROADCAST) return false;
  if (wparam == PBT_APMSUSPEND) return true;
  if (wparam != PBT_POWERSETTINGCHANGE || lparam == 0) return false;
  const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lparam);
  if (!IsEqualGUID(setting->PowerSetting, kConsoleDisplayState)) return false;
  DWORD state = 0;
  std::memcpy(&state, setting->Data, sizeof state);
  return state == 0;  // 0: display off; 1: on; 2: dimmed
}

}  // namespace

WinStatus run_system_lock_watcher() {
  HINSTANCE module = GetModuleHandleW(nullptr);
  if (module == nullptr) return last_win32_error();

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = system_lock_window_proc;
  window_class.hInstance = module;
  window_class.lpszClassName = kLockWindowClass;
  if (RegisterClassW(&window_class) == 0) return last_win32_error();

  // Top-level (not message-only): suspend notices reach every top-level
  // window without registration. Style 0: never shown.
  HWND window = CreateWindowExW(0, kLockWindowClass, kLockWindowName, 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
  if (window == nullptr) return last_win32_error();

  if (!register_lock_notifications(window)) {
    std::fprintf(stderr, "%s\n", kOnlySleepLocks);
    std::fflush(stderr);
  }

  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return std::monostate{};
    // -1 with no window filter means the call itself is broken and would fail
    // again at once: end the watcher with its error rather than spin.
    if (got == -1) return last_win32_error();
    DispatchMessageW(&message);
  }
}

bool register_lock_notifications(const LockRegistrationCalls& calls) {
  const bool display_state = calls.register_display_state();
  for (int attempt = 1; attempt <= WTS_REGISTER_ATTEMPTS; ++attempt) {
    if (calls.register_session()) return true;
    if (attempt < WTS_REGISTER_ATTEMPTS) calls.sleep(WTS_REGISTER_RETRY_MS);
  }
  return display_state;
}

bool register_lock_notifications(HWND window) {
  return register_lock_notifications(LockRegistrationCalls{
      [window] {
        // The handle is not kept: the registration lasts as long as the process.
        HPOWERNOTIFY handle = RegisterPowerSettingNotification(window, &kConsoleDisplayState,
                                                               DEVICE_NOTIFY_WINDOW_HANDLE);
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
      },
      [window] { return WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE; },
      [](DWORD milliseconds) { Sleep(milliseconds); },
  });
}

LRESULT CALLBACK system_lock_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (is_lock_trigger(message, wparam, lparam)) emit_lock_vault();
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace lv::native::win

namespace lv::native {

void lock_watcher_thread() {
  WinStatus result = win::run_system_lock_watcher();
  if (!result.ok()) {
    std::fprintf(stderr, "%s%s\n", kLockWatcherUnavailable, windows_error_text(result.error()).c_str());
    std::fflush(stderr);
  }
}

}  // namespace lv::native
