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

}  // namespace lv
