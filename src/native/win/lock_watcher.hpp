// The Windows lock watcher: a hidden top-level window registered for session
// and display-state notifications, with its own message loop.
#pragma once

#include <windows.h>

#include <functional>

#include "base/win/windows_error.hpp"

namespace lv::native::win {

inline constexpr int WTS_REGISTER_ATTEMPTS = 10;
inline constexpr DWORD WTS_REGISTER_RETRY_MS = 500;
inline constexpr const wchar_t* kLockWindowClass = L"LarkvaultSystemLock";
inline constexpr const wchar_t* kLockWindowName = L"Larkvault";

// Module, class, window, registrations, then the message loop. Success when
// the loop ends; the Windows error of the step that failed otherwise.
WinStatus run_system_lock_watcher();

// The two registrations as calls, so their retry rule can be exercised.
struct LockRegistrationCalls {
  std::function<bool()> register_display_state;
  std::function<bool()> register_session;
  std::function<void(DWORD milliseconds)> sleep;
};
// The display-state registration once, the session registration up to ten
// times 500 ms apart. False only when both failed.
bool register_lock_notifications(const LockRegistrationCalls& calls);
bool register_lock_notifications(HWND window);

LRESULT CALLBACK system_lock_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace lv::native::win
