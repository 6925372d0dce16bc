// The system's message for a Win32 error code, as UTF-8 without the trailing
// line end; the code alone when the system has no message for it.
#pragma once

#include <windows.h>

#include <string>

namespace lv::updater {

std::string system_message(DWORD code);
std::string to_utf8(const std::wstring& text);
std::wstring to_utf16(const std::string& text);

}  // namespace lv::updater
