// How a failed Win32, COM or Windows Runtime call reads as text: the system's
// message (or the error object's description) and the 32-bit result code,
// "Access is denied. (0x80070005)", or the code alone when there is no message
// (as for a failure that left code 0, whose system words say all went well).
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <string>
#include <utility>
#include <variant>

namespace lv {

struct WindowsError {
  HRESULT code = 0;
  // The calling thread's error information taken at the failure, if it left
  // any (COM and Windows Runtime calls only). Released unread when the error
  // is dropped without being reported.
  Microsoft::WRL::ComPtr<IErrorInfo> info;
};

// A failed Win32 call: HRESULT_FROM_WIN32 of GetLastError. A call that left no
// last error still failed; its code reads as zero.
WindowsError last_win32_error();
// A Win32 error code handed back directly (the registry functions do so).
WindowsError win32_error(DWORD code);
// A failed COM or Windows Runtime call, with the calling thread's error information.
WindowsError com_error(HRESULT code);
// For a failed COM or Windows Runtime call that is not reported: releases the
// error information it left on this thread unread, so that a later failure on
// the same thread is not described with its text.
void release_error_info();

std::string windows_error_text(const WindowsError& error);

// A value or the Windows error of the call that failed.
template <class T>
class WinResult {
 public:
  WinResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
  WinResult(WindowsError error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)
  bool ok() const { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  WindowsError& error() { return std::get<1>(state_); }
  const WindowsError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, WindowsError> state_;
};

using WinStatus = WinResult<std::monostate>;

}  // namespace lv
