// Text at the Windows API's edge: the API speaks UTF-16, the program UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace lv {

// UTF-16 to UTF-8 and back, of any length; invalid sequences become U+FFFD.
std::string to_utf8(std::wstring_view text);
std::wstring to_utf16(std::string_view text);

// The system's message for a Win32 error code or HRESULT (an NTSTATUS folded
// into an HRESULT reads from ntdll's messages), without the trailing line
// break; empty when the system has none. `messages_from` names a module whose
// message table is searched too (winhttp.dll's for WinHTTP's codes).
std::string system_message(DWORD code, HMODULE messages_from = nullptr);

// A failed Win32 call's code in words: the system's message, or "error " and
// the code when the system has none. A call that failed without setting an
// error code reads "error 0": the system's words for 0 say that all went well.
std::string error_message(DWORD code);

}  // namespace lv
